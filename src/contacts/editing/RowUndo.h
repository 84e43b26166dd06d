#pragma once

#include <QObject>

class EditSession;
class FlexGrid;
class GridEditor;
class QAction;
class RowWriter;

// Undo before writing, on the grid: "Deshacer" (Ctrl+Z) puts back the last cell change of the
// pending row, one at a time back to the row as it was read, and Esc out of the editor puts the
// whole pending row back at once, asking nothing (a record begun in the grid is emptied; Esc on
// it once empty takes its row away). Neither writes anything. The changes are the edit
// session's; a written row has none, so Ctrl+Z never reaches a saved change. In an open edit
// Ctrl+Z stays the editor's own.
class RowUndo final : public QObject {
    Q_OBJECT
public:
    RowUndo(FlexGrid& grid, GridEditor& editor, RowWriter& writer, EditSession& session,
            QObject* parent = nullptr);

    QAction* deshacer; // Ctrl+Z

    // The last cell change of the pending row undone; nothing when there is none.
    void undo();
    // Esc on the pending row: true when the key was taken for it.
    bool putBack();

private:
    FlexGrid& grid_;
    GridEditor& editor_;
    RowWriter& writer_;
    EditSession& session_;
};
