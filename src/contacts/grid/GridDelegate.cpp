/*
 * Paints each cell from the grid's own Row/Col and RowSel/ColSel instead of the view's selection
 * model. initStyleOption marks the cells inside the rectangle spanned by those two corners as
 * selected, leaving out the current cell, and shows the grey italic mark in an empty Null cell.
 * paint lets the base class draw, then frames the current cell. Model row r is grid row r + 1,
 * because the header is not a model row.
 */
#include "contacts/grid/GridDelegate.h"

#include "contacts/grid/FlexGrid.h"
#include "contacts/grid/GridModel.h"

#include <QPainter>
#include <algorithm>

GridDelegate::GridDelegate(const FlexGrid& grid) : grid_(grid) {}

bool GridDelegate::isCurrent(const QModelIndex& index) const {
    // The +1 turns a model row into a grid row: model row 0 is grid row 1.
    return index.row() + 1 == grid_.Row() && index.column() == grid_.Col();
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const int row = index.row() + 1;
    const int col = index.column();
    // The two corners may come in either order, so min/max build the rectangle: Row 5 with RowSel
    // 2 covers rows 2 to 5.
    const bool inSelection = row >= std::min(grid_.Row(), grid_.RowSel()) &&
                             row <= std::max(grid_.Row(), grid_.RowSel()) &&
                             col >= std::min(grid_.Col(), grid_.ColSel()) &&
                             col <= std::max(grid_.Col(), grid_.ColSel());
    // As the suite's grid shows it: the current cell is framed, not highlighted.
    option->state.setFlag(QStyle::State_Selected, inSelection && !isCurrent(index));
    // No style focus rectangle: the frame drawn in paint is the only mark of the current cell.
    option->state.setFlag(QStyle::State_HasFocus, false);
    // Null is drawn apart from an empty text, and only drawn: the cell's text stays "", so copies
    // and exports never hold the mark.
    if (option->text.isEmpty() && index.data(GridModel::NullRole).toBool()) {
        option->text = nullMark();
        option->font.setItalic(true);
        option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
        option->features |= QStyleOptionViewItem::HasDisplay;
    }
}

QString GridDelegate::nullMark() {
    return QStringLiteral("(nulo)");
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Drawn after the base paint, so the frame lies over the background and text.
    if (!isCurrent(index)) return;
    painter->save();
    QPen pen(option.palette.color(QPalette::Active, QPalette::Highlight));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Insetting by one pixel keeps the 2-pixel pen, centred on the path, inside the cell's
    // rectangle.
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
}
