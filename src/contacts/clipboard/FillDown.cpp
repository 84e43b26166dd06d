/*
 * Registers Ctrl+D on the grid and, when triggered, copies the top cell of a one-column selection
 * into the cells below it. It does this by handing GridClipboard::pasteRows one single-cell row
 * per lower cell, on a road that asks no confirmation. The moves and the paste run as steps of a
 * Procedure built with Handler::report.
 */
#include "contacts/clipboard/FillDown.h"

#include "contacts/clipboard/GridClipboard.h"
#include "contacts/editing/GridEditor.h"
#include "contacts/grid/FlexGrid.h"
#include "shared/Procedure.h"

#include <QAction>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

FillDown::FillDown(FlexGrid& grid, GridEditor& editor, GridClipboard& clipboard, QObject* parent)
    : QObject(parent), grid_(grid), editor_(editor), clipboard_(clipboard) {
    rellenar = grid_.addKeyAction(this, u"Rellenar hacia abajo"_s, u"rellenar"_s,
                                  QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(rellenar, &QAction::triggered, this, [this] { fill(); });
}

bool FillDown::fill() {
    Procedure p(Handler::report(u"Rellenar hacia abajo"_s));
    // An open edit is accepted first; if its value is refused, nothing is filled.
    if (!editor_.acceptEdit()) return false;
    const int column = grid_.Col();
    const int top = std::min(grid_.Row(), grid_.RowSel());
    const int bottom = std::max(grid_.Row(), grid_.RowSel());
    // The selection must be one column over at least two rows below the title row. For example,
    // rows 3 to 7 of column 2 fill rows 4 to 7 with row 3's text.
    if (column != grid_.ColSel() || top == bottom || top < 1) return false;
    const QString text = grid_.TextMatrix(top, column);
    // Holds bottom - top rows, each a single cell with the top text.
    const std::vector<QStringList> rows(std::size_t(bottom - top), QStringList{text});
    // Filled from the top cell, which the selection keeps as its current one.
    p.step([&] {
        grid_.setRow(top);
        grid_.setRowSel(bottom);
    });
    p.step([&] {
        clipboard_.pasteRows(rows, top + 1, column, {u"Rellenar hacia abajo"_s, false});
    });
    p.step([&] {
        // The selection is set again only if the paste left the cursor on the top cell; after a
        // stop, the cursor stays where pasteRows put it.
        if (grid_.Row() == top && grid_.Col() == column) grid_.setRowSel(bottom);
    });
    return !p.left();
}
