#pragma once

#include "contacts/text/FilterWords.h"

#include <QFrame>
#include <functional>
#include <optional>

class DataControl;
class DB_Dll;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The filter builder `FrmFiltro`: the operator composes a criterion from field, operator and value
// (or types it) and a sort order; "&Aceptar" turns it into one SELECT that becomes the record
// source of `data1`, and the grid is reloaded.
class FilterView final : public QFrame {
    Q_OBJECT
public:
    FilterView(DataControl& data1, DB_Dll& db, QWidget* parent);

    QGroupBox* Frame3;
    QLabel* lblFieldName;
    QLabel* lblOperator;
    QLabel* lblValue;
    QComboBox* cboField;
    QComboBox* cboOperator;
    QComboBox* cboValue;
    QPushButton* cmdAnd;
    QPushButton* cmdOr;
    QPushButton* cmdGetValues;
    QLabel* LblSql;
    QPlainTextEdit* txtCriteria;
    QGroupBox* Frame2;
    QRadioButton* OptOrden0;
    QRadioButton* OptOrden1;
    QListWidget* lstFields;
    QPushButton* cmdOK;
    QPushButton* cmdQuitar;
    QPushButton* cmdCancel;

    // Fills the field pickers from the fields of data1's current recordset. A failure ends the
    // filling where it happened and travels to the caller.
    void Cargar_Datos();
    // Builds the statement, makes it data1's record source and reloads. Failures travel.
    void AplicarFiltro();
    // Makes the whole table data1's record source again and reloads. Failures travel.
    void QuitarFiltro();
    // The field of data1's column `column` as the builder names it ("table.column"). Failures
    // travel.
    QString campo(long column);
    // Joins `condition` (which reads `words` for the operator) to the applied filter with And (or
    // makes it the filter) and reloads as "&Aceptar" does; the criterion box then holds the whole
    // filter. A condition that leaves no row is told, and the grid goes back to the rows it
    // showed. True when the filter applies.
    bool narrow(const QString& condition, const QString& words);
    // True while data1 shows a filter's statement rather than the whole table.
    bool filtered() const;
    // The condition of the filter data1 shows, as the statement holds it (its lines grouped in
    // parentheses on one line); "" without a filter.
    QString criterioAplicado() const { return filtered() ? applied_ : QString(); }
    // The filter data1 shows in the operator's words; nothing without a filter, or when the
    // operator wrote the criterion (or part of it) by hand.
    std::optional<QString> palabrasAplicadas() const;
    // The title the grid gives data1's column `column`, for the words of a condition; the field's
    // name when not set.
    std::function<QString(long column)> titulo;
    // The table the grid shows when no filter is applied.
    QString table;
    // The statement AplicarFiltro would build now.
    QString sentencia() const;

    // Asked before the grid is reloaded by "&Aceptar"; false keeps the filter view as it is
    // (the window uses it to write a pending row first).
    std::function<bool()> beforeReload;
    // Called when the view is to give way to the grid again.
    std::function<void()> closed;

    void cboField_Click();
    void cmdGetValues_Click();
    void cmdAnd_Click();
    void cmdOr_Click();
    void txtCriteria_Change();
    void cmdOK_Click();
    void cmdQuitar_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Enter presses "Aceptar" (or the button with the focus), as in a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Access keys, labels tied to their boxes, names for assistive technology.
    void nameControls();
    void appendComparison(const QString& connector);
    // The collation of the operator's language on the server, for an order of texts as the
    // grid's sorts give it; "" where the server has none (asked once).
    QString collation() const;
    // Reloads through `reload` with the busy cursor, and gives way to the grid when it worked,
    // unless `stay` then says the view stays; a failure is shown after `what` failed.
    void reloadAndClose(const std::function<void()>& reload, const QString& what,
                        const std::function<bool()>& stay = {});

    DataControl& data1_;
    DB_Dll& db_;
    QString applied_;
    // The criterion box's conditions in words, and those of the applied filter.
    FilterWords::Criterion spoken_;
    std::optional<FilterWords::Terms> appliedTerms_;
    mutable std::optional<QString> collation_;
};
