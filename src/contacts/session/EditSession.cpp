/*
 * Keeps the state of the grid row being edited. The pending row lives in `state_`. What each cell
 * holds in the database is looked up by row id and column, first in `written_` and then in the
 * loaded source. `setLoaded` clears everything tied to an older source. The last failed write is
 * reported through `failureChanged`, and `keep` passes the row to the recovery file. The undo list
 * holds the changes of a single row and is dropped whenever another row becomes pending.
 */
#include "contacts/session/EditSession.h"

#include "contacts/cells/GridSource.h"
#include "contacts/recovery/RecoveryFile.h"
#include "contacts/session/FieldConflicts.h"

void EditSession::setPending(int row, bool announce) {
    // Changes of another row cannot be undone here; forgetting them also sets `changesRow_` to 0,
    // so `canUndo` stays false until `changed` records one for the new row.
    if (row != changesRow_) forgetChanges();
    state_.gFilaPendiente = row;
    if (announce && pendingChanged) pendingChanged(row);
}

void EditSession::beginRecord(int row) {
    state_.gRegistroNuevo = true;
    setPending(row);
}

void EditSession::settle() {
    forgetFailure();
    readBefore_.clear();
    state_.gRegistroNuevo = false;
    setPending(0);
}

void EditSession::setLoaded(std::shared_ptr<const GridSource> source) {
    loaded_ = std::move(source);
    written_.clear();
    readBefore_.clear();
    newRecords_.clear();
    forgetChanges();
    // The grid was loaded anew: the refused cells' marks went with its rows.
    failure_.reset();
}

QString EditSession::storedText(const Cell& cell) const {
    const auto it = written_.find(key(cell));
    if (it != written_.end()) return it->second.text;
    // A row added in the grid (`sourceRow` -1), no loaded source, or a column past the source's
    // gives an empty text.
    if (cell.sourceRow < 0 || !loaded_ || cell.column >= loaded_->columnCount()) return {};
    return loaded_->text(cell.sourceRow, cell.column);
}

bool EditSession::storedUnchanged(const Cell& cell, const Variant& now) const {
    const auto it = written_.find(key(cell));
    if (it != written_.end()) {
        // A write remembered with its value compares by value; one remembered with text only
        // compares the text the grid would show for `now`.
        return it->second.value ? FieldConflicts::sameValue(*it->second.value, now)
                                : GridSource::displayText(now) == it->second.text;
    }
    if (cell.sourceRow >= 0 && loaded_ && cell.column < loaded_->columnCount()) {
        if (const std::optional<Variant> before = loaded_->storedValue(cell.sourceRow, cell.column))
            return FieldConflicts::sameValue(*before, now);
    }
    // No stored value is known for the loaded cell, so the texts are compared instead.
    return GridSource::displayText(now) == storedText(cell);
}

void EditSession::remember(const Cell& cell, const QString& text, std::optional<Variant> value) {
    written_[key(cell)] = Stored{text, std::move(value)};
    readBefore_.erase(key(cell));
    // Every change of the column goes, not just the newest, so no undo puts back a text over a
    // value now stored.
    std::erase_if(changes_, [&](const CellChange& c) { return c.column == cell.column; });
}

void EditSession::rememberReadBefore(const Cell& cell, const QString& read) {
    readBefore_[key(cell)] = read;
}

std::optional<QString> EditSession::readBefore(const Cell& cell) const {
    const auto it = readBefore_.find(key(cell));
    if (it == readBefore_.end()) return std::nullopt;
    return it->second;
}

void EditSession::fail(Failure failure) {
    // Listeners are told `nullptr` for the old failure before they hear of the new one.
    forgetFailure();
    failure_ = std::move(failure);
    if (failureChanged) failureChanged(&*failure_);
}

void EditSession::forgetFailure() {
    if (!failure_) return;
    failure_.reset();
    if (failureChanged) failureChanged(nullptr);
}

bool EditSession::failedUnchanged(std::uint32_t rowId, const QStringList& texts) const {
    return failure_ && failure_->rowId == rowId && failure_->texts == texts;
}

int EditSession::refusedColumn() const {
    if (!failure_) return -1;
    // With no refused cell this gives `firstChanged`, which may itself be -1.
    return failure_->refused.empty() ? failure_->firstChanged : failure_->refused.front();
}

void EditSession::keep(const std::optional<PendingRow>& row) {
    // Without a recovery file nothing is kept and nothing raises.
    if (!recovery_) return;
    if (row) {
        recovery_->save(*row);
    } else {
        recovery_->clear();
    }
}

void EditSession::changed(int row, int column, const QString& before, const QString& after) {
    // A change that leaves the text as it was is not recorded.
    if (before == after) return;
    if (row != changesRow_) {
        forgetChanges();
        changesRow_ = row;
    }
    changes_.push_back({column, before});
}

std::optional<EditSession::CellChange> EditSession::undo() {
    // `canUndo` also requires the changes to be those of the pending row.
    if (!canUndo() || changes_.empty()) return std::nullopt;
    CellChange last = std::move(changes_.back());
    changes_.pop_back();
    return last;
}

void EditSession::forgetChanges() {
    changes_.clear();
    changesRow_ = 0;
}
