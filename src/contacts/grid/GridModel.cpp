/*
 * Shows a CellStore as a flat table model. Each change to the store is wrapped in the matching
 * begin/end calls, or followed by dataChanged, so attached views repaint. Tints and notes are
 * keyed by the store's row id, not the row position, so they stay with their rows through sorts,
 * insertions and removals. A cell tint's key packs the row id into the high 32 bits and the column
 * into the low 32. load empties every tint map inside the reset.
 */
#include "contacts/grid/GridModel.h"

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : store_.rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.columnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return store_.text(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const Qt::Alignment side =
            store_.readsAsNumber(index.row(), index.column()) ? Qt::AlignRight : Qt::AlignLeft;
        // As an int: what every delegate of this Qt reads back.
        return int(side | Qt::AlignVCenter);
    }
    case NullRole:
        return store_.isNull(index.row(), index.column());
    case Qt::BackgroundRole: {
        // With no tints at all, this skips the row-id lookup for every painted cell.
        if (rowTints_.empty() && cellTints_.empty()) return {};
        const std::uint32_t id = store_.rowId(index.row());
        // Row id 7, column 3 gives the key (7 << 32) | 3. The cell tint is looked up first, so it
        // goes over its row's.
        if (const auto cell =
                cellTints_.find(std::uint64_t(id) << 32 | std::uint32_t(index.column()));
            cell != cellTints_.end())
            return cell->second;
        if (const auto row = rowTints_.find(id); row != rowTints_.end()) return row->second;
        return {};
    }
    case Qt::AccessibleDescriptionRole: {
        if (rowNotes_.empty()) return {};
        const auto note = rowNotes_.find(store_.rowId(index.row()));
        return note != rowNotes_.end() ? QVariant(note->second) : QVariant();
    }
    default:
        return {};
    }
}

void GridModel::tintChanged(int row, int firstColumn, int lastColumn) {
    Q_EMIT dataChanged(index(row, firstColumn), index(row, lastColumn),
                       {Qt::BackgroundRole, Qt::AccessibleDescriptionRole});
}

void GridModel::setRowTint(int row, const QColor& colour, const QString& note) {
    // An out-of-range row is ignored without a signal.
    if (row < 0 || row >= rowCount()) return;
    const std::uint32_t id = store_.rowId(row);
    if (colour.isValid())
        rowTints_[id] = colour;
    else
        rowTints_.erase(id);
    // A note is kept only together with a valid colour. Removing the colour, or passing an empty
    // note, drops it.
    if (colour.isValid() && !note.isEmpty())
        rowNotes_[id] = note;
    else
        rowNotes_.erase(id);
    // A row tint covers every column, so the whole row is reported.
    tintChanged(row, 0, columnCount() - 1);
}

void GridModel::clearRowTints() {
    // Notes are stored only next to a row tint, so no tints also means no notes.
    if (rowTints_.empty()) return;
    rowTints_.clear();
    rowNotes_.clear();
    // With no rows, index(-1, …) would be invalid, so no signal is sent.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::AccessibleDescriptionRole});
}

void GridModel::clearCellTints() {
    if (cellTints_.empty()) return;
    cellTints_.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole});
}

void GridModel::setCellTint(int row, int column, const QColor& colour) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    const std::uint64_t key = std::uint64_t(store_.rowId(row)) << 32 | std::uint32_t(column);
    if (colour.isValid())
        cellTints_[key] = colour;
    else
        cellTints_.erase(key);
    tintChanged(row, column, column);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= store_.columnCount()) return {};
    if (role == Qt::DisplayRole) return store_.header(section);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridModel::load(std::shared_ptr<const GridSource> source) {
    // Clearing inside the reset lets the view repaint once, with no tints, for the new content.
    beginResetModel();
    rowTints_.clear();
    rowNotes_.clear();
    cellTints_.clear();
    store_.load(std::move(source));
    endResetModel();
}

void GridModel::sourceGrew() {
    const int had = store_.rowCount();
    const int rows = store_.source() ? store_.source()->rowCount() : 0;
    // The new rows are the source's rows minus those the store has already taken. They go after
    // the store's current last row, which may differ from the source's count after insertions or
    // removals. Example: the store has 10 rows, 8 of them from the source, and the source now has
    // 12; then 4 rows come in as rows 10 to 13.
    const int added = rows - store_.sourceRowCount();
    // No new rows, or fewer than taken, means nothing to insert.
    if (added <= 0) return;
    beginInsertRows(QModelIndex(), had, had + added - 1);
    store_.sourceGrew();
    endInsertRows();
}

void GridModel::setCellText(int row, int column, const QString& text) {
    store_.setText(row, column, text);
    const QModelIndex cell = index(row, column);
    // The alignment is reported too, since new text may change from text to number and move sides.
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::TextAlignmentRole});
}

void GridModel::setHeaderText(int column, const QString& text) {
    store_.setHeader(column, text);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::insertBlankRows(int row, int count, const QStringList& cells) {
    if (count <= 0) return;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    store_.insertRows(row, count);
    // Cells beyond the column count are dropped, and empty ones are left blank.
    const int filled = std::min(int(cells.size()), store_.columnCount());
    for (int c = 0; c < filled; ++c) {
        if (!cells[c].isEmpty()) store_.setText(row, c, cells[c]);
    }
    endInsertRows();
}

void GridModel::removeDataRows(int row, int count) {
    if (count <= 0) return;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    store_.removeRows(row, count);
    endRemoveRows();
}

// An equal count changes nothing and sends no signal.
void GridModel::setColumns(int count) {
    const int now = store_.columnCount();
    if (count > now) {
        beginInsertColumns(QModelIndex(), now, count - 1);
        store_.setColumnCount(count);
        endInsertColumns();
    } else if (count < now) {
        beginRemoveColumns(QModelIndex(), count, now - 1);
        store_.setColumnCount(count);
        endRemoveColumns();
    }
}

void GridModel::sortRows(int firstColumn, int lastColumn, CellStore::SortMode mode) {
    // Persistent indexes keep their positions: a sort leaves the current cell on the same row
    // number, as the grid's Row does.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    try {
        store_.sort(firstColumn, lastColumn, mode);
    } catch (...) {
        // The order is untouched when the keys cannot be built; the view must still be told.
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        throw;
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
