#pragma once

#include <QKeySequence>
#include <QObject>

class FrmContactos;
class GridClipboard;
class QAction;

// Every function of the grid view from the keyboard: the toolbar's buttons with their keys (shown
// in their tips and in the grid's context menu, which offers the same actions), the toolbar in
// the Tab order, "Quitar filtro" in the menu while a filter is applied, and Shift+F10 opening the
// context menu at the current cell (the Menu key does it through the platform).
class WindowKeys final : public QObject {
    Q_OBJECT
public:
    // The keys, chosen clear of the grid's own (F2, F3, Ctrl+F, Ctrl+C, Ctrl+V, Ctrl+A, Insert,
    // Delete) and of the window's access keys (Alt+O, Alt+Q, Alt+D, Alt+R).
    static QKeySequence filtroKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F); }
    static QKeySequence htmlKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H); }
    static QKeySequence excelKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E); }
    static QKeySequence menuKeys() { return QKeySequence(Qt::SHIFT | Qt::Key_F10); }

    // `filtro`, `htm` and `excel` are the toolbar's actions.
    WindowKeys(FrmContactos& window, GridClipboard& clipboard, QAction& filtro, QAction& htm,
               QAction& excel);

    // "Quitar filtro" for the context menu: the strip's button, by its access key.
    QAction* quitarFiltro;
    // Shift+F10 on the grid.
    QAction* menuContextual;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenuAtCell();

    FrmContactos& window_;
};
