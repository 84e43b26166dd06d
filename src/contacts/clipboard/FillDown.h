#pragma once

#include <QObject>

class FlexGrid;
class GridClipboard;
class GridEditor;
class QAction;

// "Rellenar hacia abajo" (Ctrl+D): with cells of one column selected over several rows, the top
// cell's text goes into the others by the road of a paste of several rows, each row checked and
// written on its own (the row rules, the conflict check), and a refused row stays pending. Any
// other selection, or the key column, fills nothing.
class FillDown final : public QObject {
    Q_OBJECT
public:
    FillDown(FlexGrid& grid, GridEditor& editor, GridClipboard& clipboard,
             QObject* parent = nullptr);

    QAction* rellenar; // Ctrl+D

    // False when the selection is not of one column over several rows (nothing was filled).
    bool fill();

private:
    FlexGrid& grid_;
    GridEditor& editor_;
    GridClipboard& clipboard_;
};
