#pragma once

class FlexGrid;

// Where the operator is in the grid: the current cell and the part of the grid in sight. Taken
// before something walks the current cell over the grid (an export), and given back after it.
struct GridPlace {
    int row = 1;
    int col = 0;
    int topRow = 1;
    int left = 0; // the horizontal scroll, in pixels

    static GridPlace of(const FlexGrid& grid);
    // Back to the cell (the last row or column where the grid has fewer now) with the same part
    // in sight; the cell in sight whatever happened meanwhile. A move that fails stays put.
    void restore(FlexGrid& grid) const;
};
