#pragma once

#include "contacts/history/Journal.h"

#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Historial de cambios": the entries of the journal for this database and table, newest first,
// each with its fields and their values before and after; narrowed to a record (by its key) and
// to a span of days. "Deshacer este cambio" hands the chosen entry to `undo`, and the list is read
// again after it.
class HistoryDialog final : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(Journal& journal, QString database, QString table, QWidget* parent = nullptr);

    // Shows the entries of one record only (an empty key: every record).
    void setRecord(const QString& key);
    // Reads the entries again, as the filters stand.
    void refresh();

    // Undoes an entry; true when something was written (the list is read again either way).
    std::function<bool(const Journal::Entry&)> undo;

    // How an entry's kind reads in the list.
    static QString kindText(const Journal::Entry& entry);

private:
    void undoCurrent();
    void updateButton();

    Journal& journal_;
    QString database_;
    QString table_;
    QLineEdit* record_;
    QCheckBox* byDate_;
    QDateEdit* from_;
    QDateEdit* to_;
    QTreeWidget* list_;
    QLabel* count_;
    QPushButton* undoButton_;
    QList<Journal::Entry> entries_;
};
