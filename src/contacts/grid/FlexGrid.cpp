/*
 * Implements a table view whose interface speaks in grid rows, with row 0 as the header and data
 * from row 1, and in twips for sizes, and that reports operator actions as the signals LeaveCell,
 * SelChange, KeyDown, KeyPress, Click, DblClick, GotFocus and LostFocus. The grid keeps its own
 * current cell (row_, col_) and selection end (rowSel_, colSel_) apart from Qt's selection, which
 * is switched off. Every change of current cell goes through moveCurrent, which emits LeaveCell
 * and lets the handler veto or redirect the move; every change ends in cellsChanged, which emits
 * SelChange and queues one repaint and one accessibility update. Text, tints and sorting go to
 * GridModel; event handlers run their signals inside guarded so errors are reported rather than
 * passed to Qt. Bad arguments go to raiseError with InvalidCall.
 */
#include "contacts/grid/FlexGrid.h"

#include "contacts/BusyCursor.h"
#include "contacts/cells/CellStore.h"
#include "contacts/grid/GridDelegate.h"
#include "contacts/grid/GridModel.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"
#include "shared/Teclado.h"
#include "shared/Twips.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// The suite's default column width.
constexpr int defaultColWidthTwips = 960;

// Returns true for focus changes caused by window activation or a popup, which focusInEvent and
// focusOutEvent then keep from GotFocus and LostFocus.
bool movesFocusOnly(const QFocusEvent* event) {
    // Another window coming forward (a message box, another program) is no change of focus
    // inside the window, and the suite's controls hear nothing of it.
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

} // namespace

// RuntimeError is reported as it is; any other std::exception is wrapped as error 51 with its
// what() text; a failure while reporting is swallowed so nothing leaves the handler.
template <class Body> void FlexGrid::guarded(Body&& body) {
    // An error that a handler let escape must not travel through Qt's event dispatch: the
    // operator is told, and the grid stays as it was left.
    try {
        body();
    } catch (const RuntimeError& error) {
        try {
            prompts().reportError(error, Name());
        } catch (...) {
        }
    } catch (const std::exception& error) {
        try {
            prompts().reportError(RuntimeError(51, QString::fromLocal8Bit(error.what()), Name()),
                                  Name());
        } catch (...) {
        }
    }
}

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<GridModel>()),
      delegate_(std::make_unique<GridDelegate>(*this)) {
    setObjectName(QStringLiteral("DataGrid1"));
    setModel(model_.get());
    setItemDelegate(delegate_.get());
    // The grid edits nothing itself and keeps its own current cell and selection; Qt's would
    // move by themselves (and scroll) behind the grid's back.
    setEditTriggers(NoEditTriggers);
    // NoSelection keeps Qt from drawing or moving a selection; the grid's own selection lives in
    // rowSel_ and colSel_.
    setSelectionMode(NoSelection);
    // Tab and Shift+Tab move between the grid's own cells (see keyPressEvent), never out of it.
    setTabKeyNavigation(true);
    setAutoScroll(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Per-item vertical scrolling makes the scroll bar value a row index, which setTopRow relies
    // on when it sets row - 1.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    QFont arial = font();
    arial.setFamilies({QStringLiteral("Arial")});
    setFont(arial);

    // Uniform rows and no row header: the view places a million rows by arithmetic.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    applyRowHeight();

    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    // 960 twips converted at the widget's horizontal logical DPI.
    header->setDefaultSectionSize(toPixelsX(defaultColWidthTwips));
    connect(header, &QHeaderView::sectionPressed, this, &FlexGrid::headerPressed);
    connect(header, &QHeaderView::sectionEntered, this, &FlexGrid::headerEntered);

    // Two columns and one blank data row: Rows() is then 2, the least setRows allows.
    model_->setColumns(2);
    model_->insertBlankRows(0, 1);
}

FlexGrid::~FlexGrid() {
    // model_ is destroyed after this body but before the QTableView base, so the view is detached
    // from it while it still exists.
    setModel(nullptr);
}

const CellStore& FlexGrid::cells() const {
    return model_->store();
}

void FlexGrid::load(std::shared_ptr<const GridSource> source) {
    // Widths are kept in pixels before the load and given back by position to the columns that
    // still exist after it.
    std::vector<int> widths;
    for (int c = 0; c < Cols(); ++c)
        widths.push_back(columnWidth(c));
    model_->load(std::move(source));
    // At least one column and one data row always remain, so row_ 1 and col_ 0 are valid.
    if (model_->columnCount() == 0) model_->setColumns(1);
    if (model_->rowCount() == 0) model_->insertBlankRows(0, 1);
    for (int c = 0; c < std::min(Cols(), int(widths.size())); ++c)
        setColumnWidth(c, widths[std::size_t(c)]);
    // The current cell is reset directly, without LeaveCell.
    row_ = rowSel_ = 1;
    col_ = colSel_ = 0;
    scrollToTop();
    horizontalScrollBar()->setValue(0);
    cellsChanged();
}

void FlexGrid::sourceGrew() {
    model_->sourceGrew();
}

QString FlexGrid::Name() const {
    return objectName();
}

void FlexGrid::setName(const QString& name) {
    setObjectName(name);
}

int FlexGrid::Rows() const {
    // Model rows plus the header row.
    return model_->rowCount() + 1;
}

void FlexGrid::setRows(int rows) {
    // Fewer than 2 would leave no data row.
    if (rows < 2) raiseError(ErrorNumber::InvalidCall, Name());
    const int now = Rows();
    if (rows > now)
        model_->insertBlankRows(now - 1, rows - now);
    else if (rows < now)
        model_->removeDataRows(rows - 1, now - rows);
    clampCell();
    cellsChanged();
}

int FlexGrid::Cols() const {
    return model_->columnCount();
}

void FlexGrid::setCols(int cols) {
    if (cols < 1) raiseError(ErrorNumber::InvalidCall, Name());
    model_->setColumns(cols);
    clampCell();
    cellsChanged();
}

void FlexGrid::setRow(int row) {
    checkRow(row, 1);
    moveCurrent(row, col_, Scroll::No);
}

void FlexGrid::setCol(int col) {
    checkCol(col);
    moveCurrent(row_, col, Scroll::No);
}

void FlexGrid::setRowSel(int row) {
    checkRow(row, 1);
    setSelectionEnd(row, colSel_);
}

void FlexGrid::setColSel(int col) {
    checkCol(col);
    setSelectionEnd(rowSel_, col);
}

int FlexGrid::TopRow() const {
    const int top = rowAt(0);
    // rowAt gives -1 when no row lies at the top of the viewport.
    return top < 0 ? 1 : top + 1;
}

void FlexGrid::setTopRow(int row) {
    checkRow(row, 1);
    // The scroll range may still be the one before the last change of rows.
    updateGeometries();
    // Works because vertical scrolling is per item: the value is the zero-based top row.
    verticalScrollBar()->setValue(row - 1);
}

QString FlexGrid::Text() const {
    return model_->store().text(row_ - 1, col_);
}

void FlexGrid::setText(const QString& text) {
    model_->setCellText(row_ - 1, col_, text);
}

QString FlexGrid::TextMatrix(int row, int col) const {
    checkRow(row, 0);
    checkCol(col);
    // Row 0 reads the header text; other rows are 1-based data.
    return row == 0 ? model_->store().header(col) : model_->store().text(row - 1, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    checkRow(row, 0);
    checkCol(col);
    if (row == 0)
        model_->setHeaderText(col, text);
    else
        model_->setCellText(row - 1, col, text);
}

bool FlexGrid::isCellWritten(int row, int col) const {
    checkRow(row, 1);
    checkCol(col);
    return model_->store().isWritten(row - 1, col);
}

int FlexGrid::ColWidth(int col) const {
    checkCol(col);
    return toTwipsX(columnWidth(col));
}

void FlexGrid::setColWidth(int col, int twips) {
    checkCol(col);
    // -1 is the platform's "default width".
    if (twips < -1) raiseError(ErrorNumber::InvalidCall, Name());
    // Pixels are derived from twips at the horizontal logical DPI.
    setColumnWidth(col, twips == -1 ? horizontalHeader()->defaultSectionSize() : toPixelsX(twips));
}

QRect FlexGrid::currentCellRect() const {
    QRect cell = visualRect(model_->index(row_ - 1, col_));
    // visualRect is in the viewport's coordinates; the grid's own corner lies before the frame
    // and the header.
    return cell.translated(viewport()->geometry().topLeft());
}

int FlexGrid::CellLeft() const {
    return toTwipsX(currentCellRect().left());
}
int FlexGrid::CellTop() const {
    return toTwipsY(currentCellRect().top());
}
int FlexGrid::CellWidth() const {
    return toTwipsX(currentCellRect().width());
}
int FlexGrid::CellHeight() const {
    return toTwipsY(currentCellRect().height());
}

int FlexGrid::Left() const {
    return toTwipsX(x());
}
void FlexGrid::setLeft(int twips) {
    move(toPixelsX(twips), y());
}
int FlexGrid::Top() const {
    return toTwipsY(y());
}
void FlexGrid::setTop(int twips) {
    move(x(), toPixelsY(twips));
}
int FlexGrid::Width() const {
    return toTwipsX(width());
}

void FlexGrid::setWidth(int twips) {
    if (twips < 0) raiseError(ErrorNumber::InvalidCall, Name());
    resize(toPixelsX(twips), height());
}

int FlexGrid::Height() const {
    return toTwipsY(height());
}

void FlexGrid::setHeight(int twips) {
    if (twips < 0) raiseError(ErrorNumber::InvalidCall, Name());
    resize(width(), toPixelsY(twips));
}

void FlexGrid::AddItem(const QString& item, std::optional<int> index) {
    // Without an index the row is appended after the last data row; the tab-separated parts of
    // item fill the new row's cells.
    const int at = index.value_or(Rows());
    if (at < 1 || at > Rows()) raiseError(ErrorNumber::InvalidCall, Name());
    model_->insertBlankRows(at - 1, 1, item.split(u'\t'));
    cellsChanged();
}

void FlexGrid::RemoveItem(int row) {
    checkRow(row, 1);
    // At least one data row must remain.
    if (Rows() <= 2) raiseError(ErrorNumber::InvalidCall, Name());
    model_->removeDataRows(row - 1, 1);
    // Current cell, selection end and a pending LeaveCell target below the removed row each move
    // up one, so they stay on the same data.
    if (row < row_) --row_;
    if (row < rowSel_) --rowSel_;
    if (inLeaveCell_ && row < leaveTarget_) --leaveTarget_;
    clampCell();
    cellsChanged();
}

void FlexGrid::Refresh() {
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void FlexGrid::SetFocus() {
    if (!isVisible() || !isEnabled()) raiseError(ErrorNumber::InvalidCall, Name());
    setFocus(Qt::OtherFocusReason);
}

void FlexGrid::Sort(int mode) {
    // Modes 1 to 6 become CellStore::SortMode; 0 is accepted and does nothing.
    if (mode < 0 || mode > 6) raiseError(ErrorNumber::InvalidCall, Name());
    if (mode == 0) return;
    // A million rows take a moment: the operator sees the hourglass meanwhile.
    const BusyCursor busy;
    // Sorts on the span of columns between the current column and the selection end, whichever way
    // round they lie.
    model_->sortRows(std::min(col_, colSel_), std::max(col_, colSel_), CellStore::SortMode(mode));
    cellsChanged();
}

// Returns false when a LeaveCell handler kept the cell elsewhere. A move made from inside a
// LeaveCell handler skips the emission, is applied at once and marks the outer move overruled, so
// the handler's target wins. A move to the same cell emits nothing but still collapses the
// selection.
bool FlexGrid::moveCurrent(int row, int col, Scroll scroll) {
    if (inLeaveCell_) {
        leaveOverruled_ = true;
    } else if (row != row_ || col != col_) {
        inLeaveCell_ = true;
        leaveTarget_ = row;
        leaveOverruled_ = false;
        {
            // Clears inLeaveCell_ even if a handler throws out of LeaveCell.
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{inLeaveCell_};
            Q_EMIT LeaveCell();
        }
        // The cell stays where the handler left it; the repaint and SelChange still run, and the
        // view scrolls to that cell if asked.
        if (leaveOverruled_) {
            leaveOverruled_ = false;
            cellsChanged();
            if (scroll == Scroll::ToCell) scrollTo(model_->index(row_ - 1, col_));
            return false;
        }
        // The handler may have changed the grid under the move (rows removed, a reload).
        row = std::clamp(leaveTarget_, 1, Rows() - 1);
        col = std::clamp(col, 0, Cols() - 1);
    }
    row_ = rowSel_ = row;
    col_ = colSel_ = col;
    cellsChanged();
    if (scroll == Scroll::ToCell) scrollTo(model_->index(row - 1, col));
    return true;
}

void FlexGrid::keepCell() {
    // Outside LeaveCell this does nothing.
    if (inLeaveCell_) leaveOverruled_ = true;
}

void FlexGrid::setSelectionEnd(int row, int col) {
    rowSel_ = row;
    colSel_ = col;
    cellsChanged();
}

void FlexGrid::headerPressed(int col) {
    // Shift-click on a header stretches the selection to that column instead of moving the current
    // cell.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        headerEntered(col);
        return;
    }
    // A header click selects the whole column, ready for a sort by it.
    guarded([&] {
        moveCurrent(1, col, Scroll::No);
        // Unless a LeaveCell handler kept the current cell elsewhere.
        if (row_ == 1 && col_ == col) setSelectionEnd(Rows() - 1, col);
    });
}

void FlexGrid::headerEntered(int col) {
    // Qt may report a section outside the model's columns, which is ignored.
    if (col < 0 || col >= Cols()) return;
    setSelectionEnd(Rows() - 1, col);
}

void FlexGrid::cellsChanged() {
    queueAccessibleCell();
    Q_EMIT SelChange();
    // The writers move the current cell over every cell of a million rows: one repaint request
    // until the grid paints, not one per move.
    if (repaintQueued_) return;
    repaintQueued_ = true;
    viewport()->update();
}

void FlexGrid::queueAccessibleCell() {
    if (accessQueued_) return;
    accessQueued_ = true;
    // Queued, so the accessible current index follows the grid once per event loop pass rather
    // than per move.
    QMetaObject::invokeMethod(
        this, [this] { syncAccessibleCell(); }, Qt::QueuedConnection);
}

void FlexGrid::syncAccessibleCell() {
    accessQueued_ = false;
    const QModelIndex cell = model_->index(row_ - 1, col_);
    // setCurrentIndex with NoUpdate moves Qt's current index for accessibility without selecting
    // anything; skipped when it is already there.
    if (!cell.isValid() || !selectionModel() || cell == currentIndex()) return;
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
}

void FlexGrid::paintEvent(QPaintEvent* event) {
    repaintQueued_ = false;
    QTableView::paintEvent(event);
}

void FlexGrid::clampCell() {
    row_ = std::min(row_, Rows() - 1);
    rowSel_ = std::min(rowSel_, Rows() - 1);
    col_ = std::min(col_, Cols() - 1);
    colSel_ = std::min(colSel_, Cols() - 1);
}

void FlexGrid::applyRowHeight() {
    // Row height follows the font: its line height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

int FlexGrid::pageRows() const {
    // At least one row, even for a viewport smaller than a row.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

bool FlexGrid::navigate(int keyCode, Qt::KeyboardModifiers modifiers) {
    const bool extend = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    // With Shift the selection end moves and the current cell stays.
    int row = extend ? rowSel_ : row_;
    int col = extend ? colSel_ : col_;
    const int lastRow = Rows() - 1;
    switch (keyCode) {
    case KeyCode::Up:
        row = std::max(1, row - 1);
        break;
    case KeyCode::Down:
        row = std::min(lastRow, row + 1);
        break;
    case KeyCode::Left:
        // Hidden columns are skipped in visual order; at the edge shownColumn returns the column
        // unchanged.
        col = shownColumn(col, -1);
        break;
    case KeyCode::Right:
        col = shownColumn(col, 1);
        break;
    case KeyCode::PageUp:
        row = std::max(1, row - pageRows());
        break;
    case KeyCode::PageDown:
        row = std::min(lastRow, row + pageRows());
        break;
    case KeyCode::Home:
        if (control) row = 1;
        col = firstShownColumn();
        break;
    case KeyCode::End:
        if (control) row = lastRow;
        col = lastShownColumn();
        break;
    default:
        // Keys that are not navigation keys are left to the caller.
        return false;
    }
    if (extend) {
        setSelectionEnd(row, col);
        // Extending scrolls to the moving end directly, with no LeaveCell.
        scrollTo(model_->index(row - 1, col));
    } else {
        moveCurrent(row, col, Scroll::ToCell);
    }
    return true;
}

void FlexGrid::tabMove(bool backwards) {
    int row = row_;
    int col = shownColumn(col_, backwards ? -1 : 1);
    // At the last shown column Tab wraps to the next row's first shown column; at the grid's last
    // cell it stays, and moveCurrent sees no move.
    if (col == col_ && !backwards && row < Rows() - 1) {
        ++row;
        col = firstShownColumn();
    } else if (col == col_ && backwards && row > 1) {
        --row;
        col = lastShownColumn();
    }
    moveCurrent(row, col, Scroll::ToCell);
}

int FlexGrid::shownColumn(int col, int steps) const {
    const QHeaderView* header = horizontalHeader();
    const int direction = steps < 0 ? -1 : 1;
    int found = col;
    // Walks visual positions from col's, skipping hidden sections and counting shown ones; e.g.
    // visual order A, B(hidden), C and steps 1 from A gives C; at an edge the last shown column
    // found is returned.
    for (int left = std::abs(steps), at = header->visualIndex(col) + direction;
         left > 0 && at >= 0 && at < header->count(); at += direction) {
        const int logical = header->logicalIndex(at);
        if (header->isSectionHidden(logical)) continue;
        found = logical;
        --left;
    }
    return found;
}

int FlexGrid::firstShownColumn() const {
    const QHeaderView* header = horizontalHeader();
    for (int at = 0; at < header->count(); ++at) {
        if (!header->isSectionHidden(header->logicalIndex(at))) return header->logicalIndex(at);
    }
    // Falls back to 0 when every section is hidden.
    return 0;
}

int FlexGrid::lastShownColumn() const {
    const QHeaderView* header = horizontalHeader();
    for (int at = header->count() - 1; at >= 0; --at) {
        if (!header->isSectionHidden(header->logicalIndex(at))) return header->logicalIndex(at);
    }
    return Cols() - 1;
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // Accepted first, so the key never reaches the parent, even when guarded reports an error.
    event->accept();
    guarded([&] {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        const bool backwards = event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        if (tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            tabMove(backwards);
            return;
        }
        // Past the view's own Tab, which would move between cells again.
        if (tab && (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
            // QWidget's version skips QTableView's, which with tab key navigation on would move
            // between cells.
            QWidget::focusNextPrevChild(!backwards);
            return;
        }
        // Bits 1 Shift, 2 Ctrl, 4 Alt; Ctrl+Shift gives 3.
        const int shift = (modifiers & Qt::ShiftModifier ? 1 : 0) |
                          (modifiers & Qt::ControlModifier ? 2 : 0) |
                          (modifiers & Qt::AltModifier ? 4 : 0);
        const int pressed = KeyCode::fromQtKey(event->key());
        int keyCode = pressed;
        if (keyCode != 0) Q_EMIT KeyDown(keyCode, shift);
        // When the code is 0 after KeyDown for a key that had one, neither KeyPress nor navigation
        // follows.
        if (pressed != 0 && keyCode == 0) return;
        // Typed characters, Enter, Esc and Backspace included; Delete is a key, not a character.
        for (const QChar c : event->text()) {
            // DEL (127) and surrogate halves are not sent, so characters outside the basic plane
            // produce no KeyPress.
            if (c.unicode() == 127 || c.isSurrogate()) continue;
            int keyAscii = c.unicode();
            Q_EMIT KeyPress(keyAscii);
        }
        // Navigation runs after KeyDown and KeyPress, so handlers see the key before the cell
        // moves.
        if (keyCode != 0) navigate(keyCode, modifiers);
    });
}

void FlexGrid::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    guarded([&] {
        // Composed input sends one KeyPress per committed character.
        for (const QChar c : event->commitString()) {
            if (c.isSurrogate()) continue;
            int keyAscii = c.unicode();
            Q_EMIT KeyPress(keyAscii);
        }
    });
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Set before the cell check, so a left press anywhere on the grid ends in Click on its
    // release.
    dragging_ = true;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    bool reached = true;
    guarded([&] {
        if (event->modifiers() & Qt::ShiftModifier)
            setSelectionEnd(index.row() + 1, index.column());
        // No scrolling under the mouse: a cell half in sight stays put, so the second press of
        // a double click lands on the same cell (the editor scrolls a covered cell itself).
        else
            reached = moveCurrent(index.row() + 1, index.column(), Scroll::No);
    });
    // 0 when a LeaveCell handler kept the cell elsewhere, so the following double click fires no
    // DblClick.
    pressedRow_ = reached ? row_ : 0;
    pressedCol_ = col_;
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Move events without the left button or after focus was lost change nothing.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    // Dragging stretches the selection; the current cell stays where the press put it.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) setSelectionEnd(index.row() + 1, index.column());
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    guarded([&] { Q_EMIT Click(); });
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // The presses chose the cell: the double click acts on the current cell, and no Click
    // follows its release.
    dragging_ = false;
    // A double click outside any cell does nothing.
    if (!indexAt(event->position().toPoint()).isValid()) return;
    // The cell the operator pressed is the current one, wherever rows went since (a row removed
    // above it moves it up): never a neighbour that came under the pointer.
    if (pressedRow_ != row_ || pressedCol_ != col_) return;
    guarded([&] { Q_EMIT DblClick(); });
}

void FlexGrid::focusInEvent(QFocusEvent* event) {
    // Entering the grid names the current cell, not the view's first one.
    syncAccessibleCell();
    QTableView::focusInEvent(event);
    if (movesFocusOnly(event)) return;
    guarded([&] { Q_EMIT GotFocus(); });
}

void FlexGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Losing focus ends a drag, so no Click follows a release that comes later.
    dragging_ = false;
    if (movesFocusOnly(event)) return;
    guarded([&] { Q_EMIT LostFocus(); });
}

void FlexGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Keeps row height matched to a new font.
    if (event->type() == QEvent::FontChange) applyRowHeight();
}

void FlexGrid::checkRow(int row, int first) const {
    // first is 0 where the header row is allowed, 1 for data rows.
    if (row < first || row > Rows() - 1) raiseError(ErrorNumber::InvalidCall, Name());
}

void FlexGrid::checkCol(int col) const {
    if (col < 0 || col > Cols() - 1) raiseError(ErrorNumber::InvalidCall, Name());
}

int FlexGrid::toTwipsX(int pixels) const {
    // Rounded to the nearest whole twip.
    return int(std::lround(Twips::fromPixels(pixels, logicalDpiX())));
}

int FlexGrid::toTwipsY(int pixels) const {
    return int(std::lround(Twips::fromPixels(pixels, logicalDpiY())));
}

int FlexGrid::toPixelsX(int twips) const {
    return Twips::toPixels(twips, logicalDpiX());
}

int FlexGrid::toPixelsY(int twips) const {
    return Twips::toPixels(twips, logicalDpiY());
}

void FlexGrid::setRowTint(int row, const QColor& colour, const QString& note) {
    // Rows outside the data are ignored; the column is passed on unchecked.
    if (row >= 1 && row < Rows()) model_->setRowTint(row - 1, colour, note);
}

void FlexGrid::setCellTint(int row, int col, const QColor& colour) {
    if (row >= 1 && row < Rows()) model_->setCellTint(row - 1, col, colour);
}

void FlexGrid::clearRowTints() {
    model_->clearRowTints();
}

void FlexGrid::clearCellTints() {
    model_->clearCellTints();
}

QAction* FlexGrid::addKeyAction(QObject* owner, const QString& text, const QString& name,
                                const QKeySequence& keys) {
    auto* a = new QAction(text, owner);
    a->setObjectName(name);
    a->setShortcut(keys);
    // The shortcut works only while the grid has focus.
    a->setShortcutContext(Qt::WidgetShortcut);
    addAction(a);
    return a;
}
