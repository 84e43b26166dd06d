#pragma once

#include "contacts/session/EditState.h"
#include "contacts/session/PendingRow.h"
#include "shared/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class GridSource;
class RecoveryFile;

// The row being edited, and everything known about it until it is written: which grid row it is
// (the one place that decides `gFilaPendiente`), whether it is a record begun in the grid, what
// its cells held when they were loaded or last written, the last failed write and its refused
// cells, and the recovery file that keeps it outside the program meanwhile. The editor, the
// clipboard's paste and the row writer change the pending row only through it; whoever shows
// the row (its tint, the refused cells) listens to it.
class EditSession {
public:
    EditSession() = default;
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    const EditState& state() const { return state_; }
    int pendingRow() const { return state_.gFilaPendiente; }
    bool newRecord() const { return state_.gRegistroNuevo; }
    bool pending() const { return state_.gFilaPendiente != 0; }

    void setTable(const QString& table) { state_.RecordSource = table; }
    void setHasId(bool hasId) { state_.gTieneId = hasId; }

    // Makes `row` the pending row (an existing record unless a record was begun there), and tells
    // it unless `announce` is false (a row only pointed at, for a deletion).
    void setPending(int row, bool announce = true);
    // A record begun in the grid at `row` is the pending row.
    void beginRecord(int row);
    // The pending row holds a record begun in the grid (or no longer: it was written).
    void setNewRecord(bool newRecord) { state_.gRegistroNuevo = newRecord; }
    // Nothing is pending any more: the row was written, dropped or put back. The failure and the
    // values read before a kept row go with it.
    void settle();

    // Told whenever the pending row changes (0: none).
    std::function<void(int row)> pendingChanged;

    // A cell of the grid as the session knows it: the grid row's id (stable across sorts and
    // inserted rows) and its row in the loaded source (-1: none, a row added in the grid).
    struct Cell {
        std::uint32_t rowId = 0;
        int sourceRow = -1;
        int column = 0;
    };

    // The rows the grid was loaded with. Forgets what was written since and any failed write.
    void setLoaded(std::shared_ptr<const GridSource> source);
    // What the cell is known to hold in the database: the text written by this window, else the
    // loaded one.
    QString storedText(const Cell& cell) const;
    // True when `now`, what the database holds, is what the cell held when it was loaded or last
    // written (by value where the value is known).
    bool storedUnchanged(const Cell& cell, const Variant& now) const;
    // What is stored now for a cell (a write of this window, a kept row examined).
    void remember(const Cell& cell, const QString& text,
                  std::optional<Variant> value = std::nullopt);
    // A field someone changed while a kept row waited, with the text the earlier run read: the
    // write asks about it whatever it finds.
    void rememberReadBefore(const Cell& cell, const QString& read);
    std::optional<QString> readBefore(const Cell& cell) const;
    // Grid rows (by id) that were blank and now hold a record written from the grid.
    void markWrittenRecord(std::uint32_t rowId) { newRecords_.insert(rowId); }
    bool writtenRecord(std::uint32_t rowId) const { return newRecords_.contains(rowId); }

    // The last failed write of the pending row: the row, the texts it showed then, the cells the
    // database refused and the first cell that was to be written.
    struct Failure {
        int row = 0; // the grid row when the write failed
        std::uint32_t rowId = 0;
        QStringList texts;
        std::vector<int> refused;
        int firstChanged = -1;
    };
    void fail(Failure failure);
    void forgetFailure();
    const std::optional<Failure>& failure() const { return failure_; }
    // True while the row `rowId` shows `texts`, what it showed when its write failed.
    bool failedUnchanged(std::uint32_t rowId, const QStringList& texts) const;
    // The cell to go back to after a failed write: the first refused cell, else the first cell
    // that was to be written; -1 when no write failed.
    int refusedColumn() const;
    // Told when a failure is recorded (its refused cells) or forgotten (nothing).
    std::function<void(const Failure* failure)> failureChanged;

    // The file that keeps the pending row outside the program (none: not kept).
    void setRecovery(RecoveryFile* file) { recovery_ = file; }
    RecoveryFile* recovery() const { return recovery_; }
    // Keeps `row` in the recovery file, or empties the file when there is no row to keep.
    // Raises RuntimeError when the file cannot be written.
    void keep(const std::optional<PendingRow>& row);

    // The operator's changes of the pending row's cells, newest last, each with the text the cell
    // showed before it: undone one by one, they lead back to the row as it was read. They go
    // when the row is written, dropped or put back, and a cell written meanwhile (part of a
    // failed write) loses its own, so that no undo reaches a written value.
    struct CellChange {
        int column = 0;
        QString before;
    };
    // A cell of `row` went from `before` to `after`; a change of another row than the one the
    // kept changes are of starts them anew.
    void changed(int row, int column, const QString& before, const QString& after);
    // The last change of the pending row, taken off; nothing when there is none.
    std::optional<CellChange> undo();
    bool canUndo() const { return changesRow_ != 0 && changesRow_ == pendingRow(); }
    void forgetChanges();

private:
    static std::uint64_t key(const Cell& cell) {
        return std::uint64_t(cell.rowId) << 16 | std::uint32_t(cell.column);
    }

    EditState state_;
    std::shared_ptr<const GridSource> loaded_;
    struct Stored {
        QString text;
        std::optional<Variant> value;
    };
    std::unordered_map<std::uint64_t, Stored> written_;
    std::unordered_map<std::uint64_t, QString> readBefore_;
    std::unordered_set<std::uint32_t> newRecords_;
    std::optional<Failure> failure_;
    RecoveryFile* recovery_ = nullptr;
    int changesRow_ = 0; // the grid row the changes are of
    std::vector<CellChange> changes_;
};
