#pragma once

#include "contacts/history/Journal.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DataControl;
class DB_Dll;
class FlexGrid;
class GridClipboard;
class JournalRecorder;
class QAction;
class QToolBar;
class QWidget;
class RowWriter;
struct EditState;

// The window's history of saved changes: keeps every write of the row writer in the operator's
// journal, shows it ("Historial de cambios": the toolbar button, Ctrl+H, and the grid's context
// menu for the current record), and undoes an entry: an update by writing the earlier values back
// through the row writer, a new record by deleting it, a deleted record by inserting it again.
class ChangeHistory final : public QObject {
    Q_OBJECT
public:
    // What the history needs of the window it serves.
    struct Window {
        QWidget& widget;
        QToolBar& toolbar;
        FlexGrid& grid;
        DataControl& data;
        DB_Dll& db;
        RowWriter& writer;
        GridClipboard& clipboard;
        const EditState& state;
        // Writes the pending row first; false when it stays pending (see resolvePendingRow).
        std::function<bool(const QString& what)> resolvePending;
    };
    explicit ChangeHistory(Window window);
    ~ChangeHistory() override;

    // Begins the journal of this run, once the connection is known: the journal file of the
    // operator's data folder, its limits from the settings. The writes are journaled from then on.
    void begin(const QString& journalPath, const QString& connectionString,
               const QString& operatorName, Journal::Limits limits);

    // Shows the history; with `currentRecord`, the entries of the grid's current record only.
    void show(bool currentRecord = false);
    // Undoes an entry; true when it was written.
    bool undo(const Journal::Entry& entry);

    QAction* showAction() const { return showAll_; }

private:
    bool undoUpdate(const Journal::Entry& entry);
    bool undoInsert(const Journal::Entry& entry);
    bool undoDelete(const Journal::Entry& entry);
    int rowOf(const QString& key);
    void tell(const QString& text) const;

    Window w_;
    std::unique_ptr<JournalRecorder> recorder_;
    QAction* showAll_;
    QAction* showRecord_;
};
