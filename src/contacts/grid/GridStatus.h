#pragma once

#include "contacts/cells/CellSum.h"

#include <QLabel>
#include <QTimer>

class DataControl;
class FlexGrid;

// The line under the grid: the rows shown (the rows read so far while the table is read), and
// for a selection of several cells how many there are and the sum and average of the numbers
// among them, in the operator's number form. A large selection is summed a slice at a time while
// the window answers; the line says so meanwhile.
class GridStatus final : public QLabel {
    Q_OBJECT
public:
    GridStatus(FlexGrid& grid, DataControl& data1, QWidget* parent);

    // Counts again now (the tests' and the window's road; the line also counts by itself a moment
    // after the grid or the load changed).
    void recount();

private:
    void step();
    void say(bool counting);

    FlexGrid& grid_;
    DataControl& data1_;
    QTimer later_; // one count for a burst of changes
    QTimer slice_; // the next slice of a large selection
    CellSum sum_;
    int next_ = 0; // the next display row to add; past last_ when done
    int last_ = -1;
    int firstColumn_ = 0;
    int lastColumn_ = 0;
};
