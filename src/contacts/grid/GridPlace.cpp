/*
 * Saves the current cell and scroll position and puts them back. restore clamps each value to the
 * grid's present size and runs each move as its own Procedure step, so one that fails is skipped.
 */
#include "contacts/grid/GridPlace.h"

#include "contacts/grid/FlexGrid.h"
#include "shared/Procedure.h"

#include <QScrollBar>
#include <algorithm>

GridPlace GridPlace::of(const FlexGrid& grid) {
    return {grid.Row(), grid.Col(), grid.TopRow(), grid.horizontalScrollBar()->value()};
}

void GridPlace::restore(FlexGrid& grid) const {
    Procedure p(Handler::skip());
    p.step([&] { grid.setRow(std::clamp(row, 1, grid.Rows() - 1)); });
    p.step([&] { grid.setCol(std::clamp(col, 0, grid.Cols() - 1)); });
    p.step([&] { grid.setTopRow(std::clamp(topRow, 1, grid.Rows() - 1)); });
    grid.horizontalScrollBar()->setValue(left);
    // Last, so the current cell is in sight even when the restored scroll does not show it.
    grid.scrollTo(grid.model()->index(grid.Row() - 1, grid.Col()));
}
