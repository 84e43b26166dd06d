#include "contacts/editing/GridEditor.h"

#include "contacts/editing/RowWriter.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/load/DataControl.h"
#include "contacts/session/EditSession.h"
#include "contacts/text/NumberText.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/Teclado.h"
#include "shared/Twips.h"
#include "startup/ModGlobal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

GridEditor::GridEditor(FlexGrid& grid, QLineEdit& editor, DataControl& data1, RowWriter& writer,
                       EditSession& session, const Teclado& teclado, QObject* parent)
    : QObject(parent), grid_(grid), editor_(editor), data1_(data1), writer_(writer),
      session_(session), teclado_(teclado) {
    connect(&grid_, &FlexGrid::DblClick, this, [this] { MsflexGridEdt(grid_, editor_, 32); });
    connect(&grid_, &FlexGrid::KeyPress, this, [this](int& keyAscii) {
        // Esc outside the editor opens no edit.
        if (keyAscii != ::KeyCode::Escape) MsflexGridEdt(grid_, editor_, keyAscii);
        keyAscii = 0;
    });
    connect(&grid_, &FlexGrid::KeyDown, this, [this](int& keyCode, int) {
        // Esc on the pending row is RowUndo's.
        // F2 edits the cell's present text, as a double click does.
        if (keyCode == ::KeyCode::F2) {
            MsflexGridEdt(grid_, editor_, 32);
            keyCode = 0;
            return;
        }
        MsflexKey(grid_, keyCode);
        if (keyCode == 45 || keyCode == 46) keyCode = 0;
    });
    connect(&grid_, &FlexGrid::GotFocus, this, [this] { DataGrid1_GotFocus(); });
    connect(&grid_, &FlexGrid::LeaveCell, this, [this] { DataGrid1_LeaveCell(); });
    // The editor stays on its cell when the grid scrolls under it.
    connect(grid_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
    connect(grid_.horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeEditor(); });
    connect(&editor_, &QLineEdit::textEdited, this, [this] {
        if (editor_.maxLength() > 0 && editor_.text().size() >= editor_.maxLength()) noticeLimit();
    });
    editor_.installEventFilter(this);
    grid_.installEventFilter(this);
    grid_.viewport()->installEventFilter(this);
}

namespace {
int px(const QWidget& w, int twips) {
    return Twips::toPixels(twips, w.logicalDpiX());
}
} // namespace

void GridEditor::MsflexGridEdt(FlexGrid& MsFlexGrid, QLineEdit& Edt, int KeyAscii) {
    Procedure p(Handler::passOver({ErrorNumber::InvalidCall},
                                  Handler::report(QStringLiteral("MSFLEXGRIDEDT"))));
    if (MsFlexGrid.Name().compare(QStringLiteral("datagrid1"), Qt::CaseInsensitive) == 0 &&
        MsFlexGrid.Col() == 0 && session_.state().gTieneId) {
        return;
    }
    // An edit still open (the grid took the focus without closing it) is closed first.
    if (&Edt == &editor_ && !acceptEdit()) return;
    if (&MsFlexGrid == &grid_ && !beginRowEdit(MsFlexGrid.Row())) return;
    rule_ = writer_.rule(MsFlexGrid.Col());
    original_ = MsFlexGrid.Text();
    // The editor takes no more than the field holds (a longer stored text is never cut by it).
    const int limit = rule_.maxLength();
    Edt.setMaxLength(limit > 0 ? std::max(limit, int(original_.size())) : 32767);
    p.step([&] {
        if (KeyAscii >= 0 && KeyAscii <= 32) {
            Edt.setText(original_);
            Edt.setCursorPosition(std::min(1000, int(Edt.text().size())));
        } else {
            Edt.setText(QString(QChar(char16_t(KeyAscii))));
            Edt.setCursorPosition(1);
        }
    });
    // A cell partly out of sight (below the grid's cells, under its scroll bar) is scrolled into
    // sight before the editor is laid over it, so the editor covers the cell it edits and not its
    // neighbour.
    p.step([&] {
        MsFlexGrid.scrollTo(MsFlexGrid.model()->index(MsFlexGrid.Row() - 1, MsFlexGrid.Col()));
    });
    p.step([&] {
        const int left = MsFlexGrid.Left() + MsFlexGrid.CellLeft();
        const int top = MsFlexGrid.Top() + MsFlexGrid.CellTop();
        Edt.setGeometry(px(Edt, left), px(Edt, top), px(Edt, MsFlexGrid.CellWidth()),
                        px(Edt, MsFlexGrid.CellHeight()));
    });
    p.step([&] {
        Edt.show();
        Edt.raise();
    });
    if (&Edt == &editor_) clipEditor();
    p.step([&] { Edt.setFocus(Qt::OtherFocusReason); });
}

bool GridEditor::beginRowEdit(int row) {
    // A pending row of another row is written before this edit replaces it.
    const int pending = session_.pendingRow();
    if (pending != 0 && pending != row && resolvePending &&
        !resolvePending(QStringLiteral("editar otra fila"))) {
        return false;
    }
    // A blank row holds no record: typing into it begins one there, as Insert does.
    if (writer_.holdsNoRecord(row)) {
        Procedure p(Handler::passOver({ErrorNumber::InvalidCall},
                                      Handler::report(QStringLiteral("MSFLEXGRIDEDT"))));
        p.step([&] { data1_.Recordset().AddNew(); });
        if (p.left()) return false;
        session_.beginRecord(row);
    }
    return true;
}

void GridEditor::EditKeyCode(FlexGrid& MsFlexGrid, QLineEdit& Edt, int KeyCode, int) {
    Procedure p(Handler::passOver({ErrorNumber::InvalidCall},
                                  Handler::report(QStringLiteral("EditKeyCode"))));
    // Enter, Up and Down close the edit: only with a value its field takes.
    const bool closes =
        KeyCode == ::KeyCode::Enter || KeyCode == ::KeyCode::Up || KeyCode == ::KeyCode::Down;
    if (closes && &Edt == &editor_ && !acceptEdit()) return;
    switch (KeyCode) {
    case ::KeyCode::Enter:
        p.step([&] { MsFlexGrid.SetFocus(); });
        p.step([&] {
            if (MsFlexGrid.Col() == MsFlexGrid.Cols() - 1) {
                if (MsFlexGrid.Row() < MsFlexGrid.Rows() - 1) {
                    MsFlexGrid.setRow(MsFlexGrid.Row() + 1);
                } else {
                    MsFlexGrid.setRows(MsFlexGrid.Rows() + 1);
                    MsFlexGrid.setRow(MsFlexGrid.Rows() - 1);
                }
                MsFlexGrid.setCol(0);
            }
        });
        break;
    case ::KeyCode::Escape:
        p.step([&] { Edt.hide(); });
        p.step([&] { MsFlexGrid.SetFocus(); });
        break;
    case ::KeyCode::Up:
        p.step([&] { MsFlexGrid.SetFocus(); });
        p.step([&] {
            if (MsFlexGrid.Row() > MsFlexGrid.FixedRows()) MsFlexGrid.setRow(MsFlexGrid.Row() - 1);
        });
        break;
    case ::KeyCode::Down:
        p.step([&] { MsFlexGrid.SetFocus(); });
        p.step([&] {
            if (MsFlexGrid.Row() < MsFlexGrid.Rows() - 1) MsFlexGrid.setRow(MsFlexGrid.Row() + 1);
        });
        break;
    default:
        break;
    }
    // The cell's foot is measured against the grid's cells, which end above its scroll bar.
    p.step([&] {
        const QRect cell = MsFlexGrid.visualRect(
            MsFlexGrid.model()->index(MsFlexGrid.Row() - 1, MsFlexGrid.Col()));
        if (cell.bottom() >= MsFlexGrid.viewport()->height())
            MsFlexGrid.setTopRow(MsFlexGrid.TopRow() + 1);
    });
}

void GridEditor::MsflexKey(FlexGrid& MsFlexGrid, int KeyCode) {
    Procedure p(Handler::report(QStringLiteral("MSFlexGrid1_KeyDown")));
    // An edit still open (the grid took the focus without closing it) is closed first.
    if ((KeyCode == ::KeyCode::Delete || KeyCode == ::KeyCode::Insert) && !acceptEdit()) return;
    if (KeyCode == ::KeyCode::Delete) {
        if (MsFlexGrid.Rows() <= 2) return;
        // Every row of the selection, after one question that says how many.
        const int first = std::min(MsFlexGrid.Row(), MsFlexGrid.RowSel());
        const int last = std::max(MsFlexGrid.Row(), MsFlexGrid.RowSel());
        const int answer = p.value<int>(
            [&] {
                if (first == last) {
                    return prompts().message(
                        QStringLiteral("Realmente desea Eliminar este Registro"),
                        QStringLiteral("Elimar Registro!!!"), Prompt::Buttons::OkCancel,
                        Prompt::Icon::Information, Prompt::Default::Second);
                }
                return prompts().message(
                    QStringLiteral("¿Realmente desea eliminar los %1 registros de las filas "
                                   "seleccionadas (%2 a %3)?")
                        .arg(last - first + 1)
                        .arg(first)
                        .arg(last),
                    QStringLiteral("Eliminar registros"), Prompt::Buttons::OkCancel,
                    Prompt::Icon::Information, Prompt::Default::Second);
            },
            Prompt::Cancel);
        if (answer != Prompt::Ok || p.left()) return;
        // Another pending row is written before the deletion reloads the grid.
        const int pending = session_.pendingRow();
        if (pending != 0 && (pending < first || pending > last) && resolvePending &&
            !resolvePending(QStringLiteral("eliminar el registro"))) {
            return;
        }
        if (first == last) {
            // The row to delete, pointed at without marking it pending.
            p.step([&] { session_.setPending(MsFlexGrid.Row(), false); });
            p.step([&] { writer_.GrabaElimina(); });
        } else {
            p.step([&] { writer_.deleteRows(first, last); });
        }
    } else if (KeyCode == ::KeyCode::Insert) {
        // A pending row (a new record too) is written before another record is begun.
        if (session_.pending() && resolvePending &&
            !resolvePending(QStringLiteral("agregar un registro")))
            return;
        p.step([&] { data1_.Recordset().AddNew(); });
        p.step([&] { session_.setNewRecord(true); });
        p.step([&] { MsFlexGrid.AddItem(QString(), MsFlexGrid.Row()); });
        p.step([&] { session_.setPending(MsFlexGrid.Row()); });
        p.step([&] { MsFlexGrid.setRows(MsFlexGrid.Rows() + 1); });
        p.step([&] { MsFlexGrid.Refresh(); });
    }
}

bool GridEditor::editOpen() const {
    // Its own flag, not isVisible(): an edit stays open while the grid view is hidden.
    return !editor_.isHidden();
}

bool GridEditor::acceptEdit() {
    if (!editOpen()) return true;
    if (const std::optional<QString> refusal = editRefusal()) {
        refuseEdit(*refusal);
        return false;
    }
    const QString typed = editor_.text();
    const QString before = grid_.Text();
    grid_.setText(typed == original_ ? typed
                                     : rule_.displayForm(typed, writer_.recordOf(grid_.Row()),
                                                         ModGlobal::gUtil()));
    session_.changed(grid_.Row(), grid_.Col(), before, grid_.Text());
    editor_.hide();
    return true;
}

std::optional<QString> GridEditor::editRefusal() const {
    if (!editOpen() || editor_.text() == original_) return std::nullopt;
    return rule_.refusal(editor_.text(), writer_.recordOf(grid_.Row()), ModGlobal::gUtil());
}

void GridEditor::dropEdit() {
    if (!editOpen()) return;
    EditKeyCode(grid_, editor_, ::KeyCode::Escape, 0);
}

void GridEditor::refuseEdit(const QString& message) {
    // Said with the way out: the operator may not know that Esc puts the cell back.
    const QString text =
        message.endsWith(u'.')
            ? message.chopped(1) + QStringLiteral(", o pulse Esc para dejar el valor anterior.")
            : message + QStringLiteral("\nPulse Esc para dejar el valor anterior.");
    prompts().message(text, QStringLiteral("Valor no válido"), Prompt::Buttons::Ok,
                      Prompt::Icon::Exclamation);
    editor_.setFocus(Qt::OtherFocusReason);
    editor_.selectAll();
}

void GridEditor::noticeLimit() {
    QToolTip::showText(editor_.mapToGlobal(QPoint(0, editor_.height())),
                       QStringLiteral("El campo \"%1\" admite hasta %2 caracteres.")
                           .arg(rule_.name())
                           .arg(editor_.maxLength()),
                       &editor_);
}

void GridEditor::placeEditor() {
    if (!editOpen()) return;
    Procedure p(Handler::skip());
    p.step([&] {
        const int left = grid_.Left() + grid_.CellLeft();
        const int top = grid_.Top() + grid_.CellTop();
        editor_.setGeometry(px(editor_, left), px(editor_, top), px(editor_, grid_.CellWidth()),
                            px(editor_, grid_.CellHeight()));
    });
    clipEditor();
}

// The editor shows only where its cell is in sight: scrolled away, it does not float over the
// header or the controls above the grid (the edit stays open).
void GridEditor::clipEditor() {
    if (!editor_.parentWidget()) return;
    const QRect cells(grid_.viewport()->mapTo(editor_.parentWidget(), QPoint()),
                      grid_.viewport()->size());
    const QRect shown = editor_.geometry() & cells;
    if (shown == editor_.geometry())
        editor_.clearMask();
    else if (shown.isEmpty())
        editor_.setMask(QRegion(-1, -1, 1, 1)); // an empty region would mean no mask at all
    else
        editor_.setMask(shown.translated(-editor_.pos()));
}

void GridEditor::DataGrid1_GotFocus() {
    // A click closes the edit when it reaches a cell (see eventFilter): the click may yet be
    // refused and must then not move the current cell.
    if (focusByMouse_) return;
    acceptEdit();
}

// Back to the cell the database refused, in the row whose write failed.
void GridEditor::backToRefusedCell() {
    const int row = session_.pendingRow();
    if (row <= 0 || row >= grid_.Rows()) return;
    const int col = std::clamp(writer_.refusedColumn(), 0, grid_.Cols() - 1);
    Procedure p(Handler::skip());
    p.step([&] { grid_.setRow(row); });
    p.step([&] { grid_.setCol(col); });
    p.step([&] { grid_.scrollTo(grid_.model()->index(row - 1, col)); });
}

void GridEditor::DataGrid1_LeaveCell() {
    if (editOpen() && !acceptEdit()) {
        grid_.keepCell();
        return;
    }
    // The pending row is written as soon as a move leaves it, not at the next move: meanwhile
    // other users would read the old values, and a conflict would have longer to arise.
    const int pending = session_.pendingRow();
    if (pending == 0 || pending == grid_.leaveRow() || suspendWrites) return;
    // A row whose write failed is tried again once the operator changed it; until then leaving
    // it asks nothing (close, reload and export still try it).
    if (writer_.failedUnchanged()) return;
    writer_.GrabaRegistro();
    if (session_.pending()) backToRefusedCell();
}

void GridEditor::TxtEdit_GotFocus() {
    session_.setPending(grid_.Row());
}

bool GridEditor::TxtEdit_KeyDown(int keyCode, int shift) {
    if (!teclado_.IsEditKey(keyCode)) return false;
    EditKeyCode(grid_, editor_, keyCode, shift);
    return true;
}

int GridEditor::TxtEdit_KeyPress(int keyAscii) {
    // The decimal separator is typed with either key in number and currency cells only: texts,
    // dates and the rest take "." and "," as they come.
    if (grid_.Col() <= 0 || !rule_.isNumber() || (keyAscii != u',' && keyAscii != u'.'))
        return keyAscii;
    const QString separator = teclado_.DecimalSeparator().left(1);
    if (separator.isEmpty()) return keyAscii;
    // The text as it will be once the key replaces the selection.
    QString text = editor_.text();
    qsizetype caret = editor_.cursorPosition();
    if (editor_.hasSelectedText()) {
        caret = editor_.selectionStart();
        text.remove(caret, editor_.selectedText().size());
    }
    if (!text.trimmed().contains(separator)) return separator.at(0).unicode();
    // A separator typed after "1,234" (three digits after the only one): the earlier one was
    // the thousands separator, as in "1.234,50", and the screen says so at once. Any other
    // second separator is dropped.
    const QString group = QLocale().groupSeparator();
    const qsizetype at = text.indexOf(separator);
    const QString after = text.mid(at + 1);
    if (group.size() == 1 && group != separator && caret == text.size() &&
        text.count(separator) == 1 && after.size() == 3 &&
        std::all_of(after.begin(), after.end(), [](QChar c) { return c.isDigit(); })) {
        QString regrouped = text;
        regrouped[at] = group.at(0);
        if (NumberText::statementForm(regrouped + separator)) {
            editor_.setText(regrouped);
            return separator.at(0).unicode();
        }
    }
    return 0;
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &grid_) {
        if (event->type() == QEvent::FocusIn)
            focusByMouse_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        return QObject::eventFilter(watched, event);
    }
    if (watched == grid_.viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click on the grid closes an open edit first; a refused value keeps the edit open
            // and the click goes nowhere.
            if (editOpen() && !acceptEdit()) {
                swallowRelease_ = true;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (swallowRelease_) {
                swallowRelease_ = false;
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched != &editor_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        TxtEdit_GotFocus();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = KeyCode::fromQtKey(key->key());
        int shift = 0;
        if (key->modifiers() & Qt::ShiftModifier) shift |= 1;
        if (key->modifiers() & Qt::ControlModifier) shift |= 2;
        if (key->modifiers() & Qt::AltModifier) shift |= 4;
        if (code != 0 && TxtEdit_KeyDown(code, shift)) return true;
        // Tab and Shift+Tab close the edit, as Enter does, and go on to the next cell (the one
        // before) of the grid.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (acceptEdit()) {
                Procedure p(Handler::skip());
                p.step([&] { grid_.SetFocus(); });
                p.step([&] {
                    grid_.tabMove(key->key() == Qt::Key_Backtab ||
                                  (key->modifiers() & Qt::ShiftModifier));
                });
            }
            return true;
        }
        if (key->text().size() == 1 && key->text().at(0).isPrint()) {
            const int typed = key->text().at(0).unicode();
            const int kept = TxtEdit_KeyPress(typed);
            if (kept == 0) return true;
            if (editor_.maxLength() > 0 && editor_.text().size() >= editor_.maxLength() &&
                !editor_.hasSelectedText()) {
                noticeLimit();
                return true;
            }
            if (kept != typed) {
                editor_.insert(QString(QChar(char16_t(kept))));
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
