/*
 * Recounts when the selection changes or the load reports progress, through a zero-interval
 * single-shot timer, so a burst of signals gives one count. recount fixes the selection rectangle
 * in model rows. step adds up to sliceCells cells per call and restarts slice_ until it is done.
 * say rewrites the line after each slice.
 */
#include "contacts/grid/GridStatus.h"

#include "contacts/cells/CellStore.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/load/DataControl.h"
#include "contacts/text/NumberText.h"

#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Cells added per slice: a few milliseconds of work.
constexpr std::int64_t sliceCells = 200000;

} // namespace

GridStatus::GridStatus(FlexGrid& grid, DataControl& data1, QWidget* parent)
    : QLabel(parent), grid_(grid), data1_(data1) {
    setObjectName(u"lblEstado"_s);
    setTextFormat(Qt::PlainText);
    // Starting it again before it fires only delays the one timeout, which merges many signals.
    later_.setSingleShot(true);
    later_.setInterval(0);
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, [this] { recount(); });
    connect(&slice_, &QTimer::timeout, this, [this] { step(); });
    connect(&grid_, &FlexGrid::SelChange, &later_, qOverload<>(&QTimer::start));
    connect(&data1_, &DataControl::refreshed, &later_, qOverload<>(&QTimer::start));
    connect(&data1_, &DataControl::rowsRead, &later_, qOverload<>(&QTimer::start));
    connect(&data1_, &DataControl::loadEnded, &later_, qOverload<>(&QTimer::start));
    recount();
}

void GridStatus::recount() {
    // A count under way is dropped and starts over from the new selection.
    later_.stop();
    slice_.stop();
    sum_ = CellSum();
    const int top = std::min(grid_.Row(), grid_.RowSel());
    const int bottom = std::max(grid_.Row(), grid_.RowSel());
    firstColumn_ = std::min(grid_.Col(), grid_.ColSel());
    lastColumn_ = std::max(grid_.Col(), grid_.ColSel());
    const bool several = top != bottom || firstColumn_ != lastColumn_;
    next_ = top - 1;
    // A single cell sets last_ below next_: Row 3 = RowSel 3 gives next_ 2 and last_ 1. Nothing is
    // summed, so the line shows no selection part.
    last_ = several ? bottom - 1 : next_ - 1;
    step();
}

void GridStatus::step() {
    const CellStore& cells = grid_.cells();
    // Rows or columns may have been removed between slices, so the range is clamped each time.
    last_ = std::min(last_, cells.rowCount() - 1);
    lastColumn_ = std::min(lastColumn_, cells.columnCount() - 1);
    if (next_ <= last_) {
        const int rows =
            int(std::max<std::int64_t>(1, sliceCells / (lastColumn_ - firstColumn_ + 1)));
        const int until = std::min(last_, next_ + rows - 1);
        sum_.addRows(cells, next_, until, firstColumn_, lastColumn_);
        next_ = until + 1;
    }
    const bool counting = next_ <= last_;
    say(counting);
    if (counting) slice_.start();
}

void GridStatus::say(bool counting) {
    const QLocale locale;
    const auto count = [&](std::int64_t n, const QString& one, const QString& many) {
        return n == 1 ? one : many.arg(locale.toString(qlonglong(n)));
    };
    // The rows the grid shows, or read so far; a grid without rows shows one blank row.
    const qlonglong rows = data1_.Loading() ? qlonglong(data1_.RowsRead()) : grid_.Rows() - 1;
    QString text = data1_.Loading() ? u"Leyendo… %1 filas"_s.arg(locale.toString(rows))
                                    : count(rows, u"1 fila"_s, u"%1 filas"_s);
    if (sum_.cells() > 0) {
        text += u"   Selección: "_s + count(sum_.cells(), u"1 celda"_s, u"%1 celdas"_s);
        if (counting) {
            text += u", sumando…"_s;
        } else if (sum_.numbers() > 0) {
            const int decimals = sum_.decimals();
            text += u", %1: suma %2, promedio %3"_s.arg(
                count(sum_.numbers(), u"1 número"_s, u"%1 números"_s),
                NumberText::written(sum_.sum(), decimals, locale),
                NumberText::written(sum_.sum() / double(sum_.numbers()), std::max(decimals, 2),
                                    locale));
        }
    }
    setText(text);
}
