#pragma once

#include <QDialog>
#include <QObject>

class FlexGrid;
class GridClipboard;
class GridEditor;
class QAction;
class QPlainTextEdit;
class QPushButton;
struct EditState;

// A box large enough to read and write a long text: the current cell's text on several lines.
// "Aceptar" puts the text into the cell by the road of typing (the editor opens on it and closes
// with the same checks, so a value the field refuses keeps the editor open and says why); Esc and
// "Cancelar" leave the cell as it was. The key column's box only shows its text.
class ZoomBox final : public QDialog {
    Q_OBJECT
public:
    ZoomBox(const QString& field, const QString& text, bool readOnly, QWidget* parent);

    QString text() const;

    QPlainTextEdit* txtZoom;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
};

// The grid's "Zoom…" (Shift+F2, and the context menu): the box over the current cell.
class GridZoom final : public QObject {
    Q_OBJECT
public:
    GridZoom(FlexGrid& grid, GridEditor& editor, GridClipboard& clipboard, const EditState& state,
             QWidget& window);

    QAction* zoom;

    // Shows the box for the current cell; true when its text went into the cell.
    bool open();

private:
    FlexGrid& grid_;
    GridEditor& editor_;
    GridClipboard& clipboard_;
    const EditState& state_;
    QWidget& window_;
};
