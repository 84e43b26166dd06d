#include "contacts/access/WindowKeys.h"

#include "contacts/FrmContactos.h"
#include "contacts/clipboard/GridClipboard.h"
#include "contacts/grid/FlexGrid.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

WindowKeys::WindowKeys(FrmContactos& window, GridClipboard& clipboard, QAction& filtro,
                       QAction& htm, QAction& excel)
    : QObject(&window), window_(window) {
    // The button keeps its access key (Alt+Q); the menu shows it beside the entry.
    quitarFiltro = new QAction(u"Quitar filtro\tAlt+Q"_s, this);
    quitarFiltro->setObjectName(u"quitarFiltro"_s);
    quitarFiltro->setEnabled(false);
    connect(quitarFiltro, &QAction::triggered, this, [this] {
        if (window_.cmdQuitarFiltro->isVisibleTo(window_.FrmPlanilla))
            window_.cmdQuitarFiltro->click();
    });
    window_.cmdQuitarFiltro->installEventFilter(this);

    struct Entry {
        QAction& action;
        QString text;
        QString name;
        QKeySequence keys;
    };
    // The toolbar's functions, a block of their own in the grid's menu.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    clipboard.addToMenu(separator);
    const Entry entries[] = {{filtro, u"Filtro…"_s, u"Filtro"_s, filtroKeys()},
                             {htm, u"Exportar a HTML…"_s, u"Exportar a HTML"_s, htmlKeys()},
                             {excel, u"Exportar a Excel…"_s, u"Exportar a Excel"_s, excelKeys()}};
    for (const Entry& e : entries) {
        QAction& a = e.action;
        a.setText(e.text);
        a.setShortcut(e.keys);
        // Anywhere in the grid view (the grid, its editor, the sort selector, the find bar), and
        // not in the filter view that takes its place.
        a.setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window_.FrmPlanilla->addAction(&a);
        a.setToolTip(u"%1 (%2)"_s.arg(a.toolTip(), e.keys.toString(QKeySequence::NativeText)));
        if (QWidget* button = window_.Toolbar2->widgetForAction(&a)) {
            // In the Tab order (Space presses it); a click still leaves the focus where it was.
            button->setFocusPolicy(Qt::TabFocus);
            button->setAccessibleName(e.name);
            button->setAccessibleDescription(a.toolTip());
        }
        clipboard.addToMenu(&a);
        if (&a == &filtro) clipboard.addToMenu(quitarFiltro);
    }

    menuContextual = new QAction(u"Menú de la grilla"_s, this);
    menuContextual->setObjectName(u"menuContextual"_s);
    menuContextual->setShortcut(menuKeys());
    menuContextual->setShortcutContext(Qt::WidgetShortcut);
    window_.DataGrid1->addAction(menuContextual);
    connect(menuContextual, &QAction::triggered, this, [this] { openMenuAtCell(); });
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.cmdQuitarFiltro &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        quitarFiltro->setEnabled(event->type() == QEvent::ShowToParent);
    return QObject::eventFilter(watched, event);
}

void WindowKeys::openMenuAtCell() {
    FlexGrid& grid = *window_.DataGrid1;
    const QModelIndex cell = grid.model()->index(grid.Row() - 1, grid.Col());
    // The menu opens over the cell it acts on, brought into sight first.
    grid.scrollTo(cell);
    const QPoint at = grid.viewport()->mapTo(&grid, grid.visualRect(cell).center());
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, grid.mapToGlobal(at));
    QCoreApplication::sendEvent(&grid, &request);
}
