/*
 * Sums a block of grid cells: every cell counts, but only columns whose source field holds numbers
 * feed the number count, sum and decimals. A cell still showing its loaded value is read from the
 * source, by its number when the source gives one, else by parsing its text; a written cell or a
 * blank row's cell is parsed from the text the store shows.
 */
#include "contacts/cells/CellSum.h"

#include "contacts/cells/CellStore.h"
#include "contacts/text/NumberText.h"
#include "data/ado/RowStore.h"

#include <algorithm>
#include <vector>

namespace {

// True when the column's field holds numbers (not dates, which also sort as numbers).
bool numberColumn(const GridSource& source, int column) {
    // Columns past the source's, such as added blank columns, never count as number columns, so
    // numbers typed there are not summed.
    if (column >= source.columnCount()) return false;
    if (const ado::RowStore* rows = source.rowStore()) {
        using Kind = ado::RowStore::CellKind;
        const Kind kind = rows->kind(column);
        return kind == Kind::Integer || kind == Kind::Double || kind == Kind::Currency;
    }
    return source.holdsNumbers(column);
}

} // namespace

void CellSum::addRows(const CellStore& cells, int first, int last, int firstColumn,
                      int lastColumn) {
    if (first > last || firstColumn > lastColumn) return;
    // Every cell of the block counts, number or not: rows 2..4 by columns 1..3 add 3 × 3 = 9.
    cells_ += std::int64_t(last - first + 1) * (lastColumn - firstColumn + 1);
    const GridSource* source = cells.source().get();
    std::vector<int> columns;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        if (source && numberColumn(*source, c)) columns.push_back(c);
    }
    const auto add = [this](double value) {
        ++numbers_;
        sum_ += value;
        decimals_ = std::max(decimals_, NumberText::decimalsOf(value));
    };
    QString text;
    for (int r = first; r <= last; ++r) {
        for (const int c : columns) {
            const int shown = cells.shownSourceRow(r, c);
            if (shown >= 0) {
                double number = 0;
                // A Null adds nothing; a cell of Text kind adds only when its text parses in the
                // operator's number form.
                if (!source->isNull(shown, c) &&
                    source->sortKind(shown, c, number) == GridSource::Kind::Number) {
                    add(number);
                } else if (!source->isNull(shown, c)) {
                    text.clear();
                    source->appendText(shown, c, text);
                    if (const auto form = NumberText::statementForm(text)) add(form->toDouble());
                }
                continue;
            }
            // A typed cell (or a blank row's): its text as a typed number is read.
            text.clear();
            cells.appendText(r, c, text);
            if (text.trimmed().isEmpty()) continue;
            if (const auto form = NumberText::statementForm(text)) add(form->toDouble());
        }
    }
}
