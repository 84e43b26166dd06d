#pragma once

#include "contacts/history/WriteJournal.h"
#include "contacts/session/EditSession.h"
#include "contacts/session/FieldConflicts.h"
#include "contacts/session/PendingRow.h"
#include "contacts/text/CellRule.h"
#include "shared/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado {
class Recordset;
}
class ConflictQuestions;
class DataControl;
class DB_Dll;
class FlexGrid;
class GridSource;

// Carries the grid's edits into the database: `GrabaRegistro` writes the pending row (an existing
// record by its key, only the cells the operator changed; a new record through data1's own
// recordset), `GrabaElimina` deletes the record of the pending row and reloads the grid. Failures
// go to the shared error prompt; a write that fails keeps the row pending, with its texts, and
// its refused cells marked. A field someone else changed since the row was read is asked about
// on its own, and a record someone deleted is offered to be inserted again or dropped. A record
// begun in the grid that holds nothing is never written: it is dropped when its row is left.
// The pending row and what is known of it are the edit session's; the questions go to the
// operator through `questions`, which the window supplies.
class RowWriter {
public:
    RowWriter(FlexGrid& grid, DataControl& data1, DB_Dll& db, EditSession& session,
              ConflictQuestions& questions);
    ~RowWriter();

    // The rows the grid was loaded with, to tell the operator's changes (and other users') apart.
    // Forgets the records written since and any failed write.
    void setLoadedSource(std::shared_ptr<const GridSource> source);

    void GrabaRegistro();
    // Deletes the record of the pending row and reloads the grid.
    void GrabaElimina();
    // Deletes the records of the grid rows `first` to `last` one by one, each as GrabaElimina
    // does (a failure asked about for that record: "Omitir" goes on with the next), then reloads
    // the grid once. The current cell goes back near where it was: to the row that followed the
    // deleted ones.
    void deleteRows(int first, int last);
    // Drops the pending row's unsaved texts at the operator's request: an existing row shows
    // its stored texts again, a begun record is removed.
    void Descartar();

    // The statement that reads the record of a key: the key as a number when it is one, else as
    // a quoted text literal, blanks kept.
    static QString sentenciaRegistro(const QString& table, const QString& key);

    // What the field of a grid column takes (no rule for a column beyond the recordset's fields).
    CellRule rule(int column) const;
    // Whose cell a row holds: the record begun in the grid and pending, or an existing one.
    CellRule::Record recordOf(int row) const;
    // True for a row that shows no record: a blank row added to the grid (at the bottom, by
    // Enter or Insert) that no write has turned into one.
    bool holdsNoRecord(int row) const;
    // True when a row has a cell with more than blanks in it.
    bool hasText(int row) const;

    // After a write that failed: true while the pending row shows what it showed then, so that
    // leaving it again does not ask again.
    bool failedUnchanged() const;
    // The cell to go back to after a failed write: the first refused cell, else the first cell
    // that was to be written; -1 when no write failed.
    int refusedColumn() const;

    // The pending row as it stands, with `editText` in column `editColumn` when an edit is open
    // there; nothing when no row is pending or it holds no change.
    std::optional<PendingRow> pendingRow(int editColumn = -1, const QString& editText = {}) const;
    // A row kept by an earlier run, as it stands against this window and the database now.
    struct KeptRow {
        PendingRow row;    // as it was kept
        bool gone = false; // its record is no longer in the database
        int gridRow = 0;   // the grid row of its record (an existing record)
        // The values to write: the kept column, its grid column, what the database holds now
        // (an existing record), and whether someone changed it since the earlier run read it.
        struct Change {
            int keptColumn;
            int gridColumn;
            QString now;
            std::optional<Variant> value;
            bool changedMeanwhile;
        };
        std::vector<Change> changes;
    };
    // Checks a kept row against this window and the database: its table must be this window's,
    // and its key column must hold its key, so that it never writes another record; an existing
    // record is read again by its key, and only values that differ from what it holds now are
    // changes. Raises RuntimeError with the reason, in Spanish, when the row is refused or its
    // record could not be read.
    KeptRow examineKept(const PendingRow& kept);
    // Makes an examined kept row the pending row again: the grid row of its record shows the
    // typed texts, and what the database held at the examination stands for what is stored, so
    // that the write asks about a value changed since, and about each value someone changed
    // while the row was kept; a begun record gets a new row at the bottom. Returns the grid row,
    // or 0 when there is none.
    int restorePending(const KeptRow& kept);

    // The buttons offered for a row whose record someone deleted: "Insertar de nuevo",
    // "Descartar", "Cancelar".
    static QStringList goneChoices();

    // Told of every committed update, new record and deletion (not owned; may be null).
    void setJournal(WriteJournal* journal) { journal_ = journal; }

private:
    enum class Outcome { Written, Failed };
    Outcome writeExisting(int row, std::vector<int>& refused, std::vector<int>& changed);
    Outcome writeNew(int row, std::vector<int>& refused);
    FieldConflicts::Answer askConflict(int row, int column, const QString& field,
                                       const QString& now, const std::vector<int>& changed,
                                       const std::vector<int>& refused) const;
    Outcome recordGone(int row, std::vector<int>& refused);
    void dropNew(int row);
    void removeRow(int row);
    // Makes the row of `key` current again, in column `col`, once the grid was reloaded.
    void goBackTo(const QString& key, int col);
    void fail(int row, std::vector<int> refused, int firstChanged);
    QStringList rowTexts(int row) const;
    // A cell of the grid as the session knows it.
    EditSession::Cell cell(int row, int column) const;
    QString storedText(int row, int column) const;

    FlexGrid& grid_;
    DataControl& data1_;
    DB_Dll& db_;
    EditSession& session_;
    const EditState& state_;
    ConflictQuestions& questions_;
    std::unique_ptr<ado::Recordset> registro_;
    std::unique_ptr<ado::Recordset> elimina_;
    WriteJournal* journal_ = nullptr;
};
