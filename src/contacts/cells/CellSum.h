#pragma once

#include <cstdint>

class CellStore;

// The count of a block of cells, and the count, sum and decimals of the numbers among them: the
// cells of number fields that hold a value (a typed cell as the operator's number form reads
// it); Null, empty and date cells count as cells only. Rows are added a few at a time, so that a
// block of millions of cells is summed while the window answers.
class CellSum {
public:
    // The cells of display rows first..last (0-based, inclusive), columns firstColumn..lastColumn.
    void addRows(const CellStore& cells, int first, int last, int firstColumn, int lastColumn);

    std::int64_t cells() const { return cells_; }
    std::int64_t numbers() const { return numbers_; }
    double sum() const { return sum_; }
    // The most decimals a number added had (at most 4).
    int decimals() const { return decimals_; }

private:
    std::int64_t cells_ = 0;
    std::int64_t numbers_ = 0;
    double sum_ = 0;
    int decimals_ = 0;
};
