#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class FlexGrid;
class QAction;
class QPoint;

// The grid's columns as the operator leaves them: hidden and shown from the header's context
// menu, moved by dragging their headers, sized by dragging their edges. Kept in the operator's
// settings file (INI, 0600) under a key of the database, the table and the operator, by column
// name, and given back at the next start; a column the table no longer has is passed over.
// "Restablecer columnas" brings every column back, in the table's order, at the widths the window
// gave them at the load. The key column is never hidden. Exports and copies are not changed by
// any of it: they write the table's columns in the table's order.
class ColumnLayout final : public QObject {
    Q_OBJECT
public:
    explicit ColumnLayout(FlexGrid& grid, QObject* parent = nullptr);

    // The settings key for a database (its connection string, the password left out), a table
    // and the operator who logs in.
    static QString keyFor(const QString& connectionString, const QString& table);
    // Starts keeping the columns in `settingsPath` under `key`: the grid's widths now are the
    // columns' own (for "Restablecer columnas"), and what the file holds is given to the grid.
    // `keyColumn` is the column never hidden (-1: none).
    void keep(const QString& settingsPath, const QString& key, int keyColumn);
    // Gives the grid the columns as last kept (after a reload, which shows every column again).
    void apply();
    // Writes the columns to the file now, when a change waits; false when it cannot be written.
    bool save();
    // Every column shown, in the table's order, at its own width; the file forgets the columns.
    void reset();
    // Hides or shows a column (never the key column, nor the last one shown).
    void setShown(int column, bool shown);

    QAction* restablecer;

private:
    struct Column {
        QString name;
        int width = 0; // twips
        bool hidden = false;
    };
    void showMenu(const QPoint& at);
    // The grid's columns as the header shows them now, into kept_.
    void capture();
    void changed();

    FlexGrid& grid_;
    QString path_;
    QString key_;
    int keyColumn_ = -1;
    std::vector<int> ownWidths_;   // twips, by column, at the load
    std::vector<Column> kept_;     // in the shown order
    QMap<QString, int> lastWidth_; // a hidden column's width before it was hidden
    QTimer saveLater_;
    bool applying_ = false;
    bool pending_ = false;
};
