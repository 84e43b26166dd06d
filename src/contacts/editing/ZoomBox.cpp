#include "contacts/editing/ZoomBox.h"

#include "contacts/clipboard/GridClipboard.h"
#include "contacts/editing/GridEditor.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/session/EditState.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ZoomBox::ZoomBox(const QString& field, const QString& text, bool readOnly, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"ZoomBox"_s);
    setWindowTitle(u"Zoom: "_s + field);
    txtZoom = new QPlainTextEdit(this);
    txtZoom->setObjectName(u"txtZoom"_s);
    txtZoom->setPlainText(text);
    txtZoom->setReadOnly(readOnly);
    txtZoom->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the box for its buttons rather than typing into the text.
    txtZoom->setTabChangesFocus(true);
    txtZoom->moveCursor(QTextCursor::End);
    auto* buttons = new QDialogButtonBox(this);
    cmdAceptar = buttons->addButton(u"&Aceptar"_s, QDialogButtonBox::AcceptRole);
    cmdCancelar =
        buttons->addButton(readOnly ? u"&Cerrar"_s : u"&Cancelar"_s, QDialogButtonBox::RejectRole);
    cmdAceptar->setVisible(!readOnly);
    // Enter writes a new line in the text; "Aceptar" is its button or Alt+A.
    cmdAceptar->setAutoDefault(false);
    cmdCancelar->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtZoom);
    layout->addWidget(buttons);
    // A long observation shows whole: some twenty lines of sixty letters.
    const QFontMetrics metrics(txtZoom->font());
    resize(metrics.horizontalAdvance(QString(60, u'n')) + 40, metrics.lineSpacing() * 20 + 60);
}

QString ZoomBox::text() const {
    return txtZoom->toPlainText();
}

GridZoom::GridZoom(FlexGrid& grid, GridEditor& editor, GridClipboard& clipboard,
                   const EditState& state, QWidget& window)
    : QObject(&window), grid_(grid), editor_(editor), clipboard_(clipboard), state_(state),
      window_(window) {
    zoom = new QAction(u"Zoom…"_s, this);
    zoom->setObjectName(u"zoom"_s);
    zoom->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F2));
    zoom->setShortcutContext(Qt::WidgetShortcut);
    zoom->setToolTip(u"Muestra la celda en un cuadro grande para leerla o escribirla"_s);
    grid_.addAction(zoom);
    connect(zoom, &QAction::triggered, this, [this] { open(); });
}

bool GridZoom::open() {
    // An open edit closes first, with a value its field takes.
    if (!editor_.acceptEdit()) return false;
    const QString before = grid_.Text();
    const bool key = state_.gTieneId && grid_.Col() == 0;
    ZoomBox box(grid_.TextMatrix(0, grid_.Col()), before, key, &window_);
    if (prompts().execDialog(box) != QDialog::Accepted || key) return false;
    const QString typed = box.text();
    if (typed == before) return false;
    // The road of typing: the editor opens on the text and closes with its checks.
    clipboard_.openEditorWith(typed);
    if (!editor_.editOpen()) return false;
    // The row becomes the pending row now, as the editor's focus would make it: the window may
    // get its focus back from the box only after the edit has closed.
    editor_.TxtEdit_GotFocus();
    if (!editor_.acceptEdit()) return false;
    try {
        grid_.SetFocus();
    } catch (const RuntimeError&) {
        // A hidden grid gets the focus when it shows again.
    }
    return true;
}
