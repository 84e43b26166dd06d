/*
 * Implements the grid's clipboard actions and its context menu. The constructor adds the four
 * actions to the grid, sends the grid's context menu to showMenu, and filters the line editor so
 * that its paste key reaches paste. paste parses the clipboard text into rows of cells and takes
 * one of three roads: a single cell goes in at the caret of an open edit, or opens the editor with
 * it; a block goes to pasteRows. pasteRows checks each row whole in fillRow, then writes it with
 * RowWriter::GrabaRegistro, stopping at the first row that is refused or left pending. Each action
 * handler runs inside guarded.
 */
#include "contacts/clipboard/GridClipboard.h"

#include "contacts/BusyCursor.h"
#include "contacts/TaskProgress.h"
#include "contacts/cells/CellBlock.h"
#include "contacts/editing/GridEditor.h"
#include "contacts/editing/RowWriter.h"
#include "contacts/export/ExportNames.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/session/EditSession.h"
#include "contacts/text/CellRule.h"
#include "contacts/text/NumberText.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"
#include "shared/Teclado.h"
#include "startup/ModGlobal.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An error that escaped a step must not travel through Qt's event dispatch: the operator is
// told, and the grid stays as it was left.
template <class Body> void guarded(const QString& label, Body&& body) {
    // The failure handler reports the error under the action's label and returns OnFailure::Leave;
    // the body runs as the procedure's only step.
    Procedure p([&label](const RuntimeError& error) {
        prompts().reportError(error, label);
        return OnFailure::Leave;
    });
    p.step(std::forward<Body>(body));
}

// Names the field, its limit and the copied length; for example, a 60-character text for a
// 50-character field names 50 and 60.
QString tooLong(const CellRule& rule, qsizetype length) {
    return u"El campo \"%1\" admite hasta %2 caracteres y el texto copiado tiene %3."_s.arg(
        rule.name(), QString::number(rule.maxLength()), QString::number(length));
}

} // namespace

GridClipboard::GridClipboard(FlexGrid& grid, QLineEdit& editor, GridEditor& gridEditor,
                             RowWriter& writer, EditSession& session, const Teclado& teclado,
                             QWidget& window)
    : grid_(grid), editor_(editor), gridEditor_(gridEditor), writer_(writer), session_(session),
      teclado_(teclado), window_(window) {
    // Each action is added through the grid with its name and keys; "Copiar con títulos" gets an
    // empty key sequence.
    const auto action = [&](const QString& text, const QString& name, QKeySequence keys) {
        return grid_.addKeyAction(this, text, name, keys);
    };
    // Ctrl+Insert and Shift+Insert stay the grid's Insert key: they begin a record.
    copiar = action(u"Copiar"_s, u"copiar"_s, QKeySequence(Qt::CTRL | Qt::Key_C));
    copiarConTitulos = action(u"Copiar con títulos"_s, u"copiarConTitulos"_s, {});
    pegar = action(u"Pegar"_s, u"pegar"_s, QKeySequence(Qt::CTRL | Qt::Key_V));
    seleccionarTodo =
        action(u"Seleccionar todo"_s, u"seleccionarTodo"_s, QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(copiar, &QAction::triggered, this, [this] { copy(false); });
    connect(copiarConTitulos, &QAction::triggered, this, [this] { copy(true); });
    connect(pegar, &QAction::triggered, this, [this] { paste(); });
    connect(seleccionarTodo, &QAction::triggered, this, [this] { selectAll(); });

    grid_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(at); });
    // With this filter, the editor's paste key goes through paste() (see eventFilter).
    editor_.installEventFilter(this);
}

GridClipboard::~GridClipboard() = default;

QString GridClipboard::blockFormat() {
    return u"application/x-contactos-celdas"_s;
}

void GridClipboard::addToMenu(QAction* action) {
    more_.push_back(action);
}

void GridClipboard::tell(const QString& message, const QString& title) {
    prompts().message(message, title, Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
}

void GridClipboard::showMenu(const QPoint& at) {
    guarded(u"Menú de la grilla"_s, [&] {
        // A click closed an open edit; a refused value keeps it open, and the menu waits.
        if (gridEditor_.editOpen()) return;
        // where starts as the click position in viewport coordinates; a menu opened from the
        // keyboard replaces it with the centre of the current cell.
        QPoint where = at;
        if (QGuiApplication::mouseButtons() & Qt::RightButton) {
            // A right click outside the selection makes the clicked cell the current one, as
            // a left click does; inside it, the menu acts on the whole selection.
            const QModelIndex index = grid_.indexAt(at);
            if (index.isValid()) {
                // Model rows count from zero, while the grid's Row() counts the title row as 0,
                // hence the +1; columns match as they are.
                const int row = index.row() + 1;
                const int col = index.column();
                const bool inside = row >= std::min(grid_.Row(), grid_.RowSel()) &&
                                    row <= std::max(grid_.Row(), grid_.RowSel()) &&
                                    col >= std::min(grid_.Col(), grid_.ColSel()) &&
                                    col <= std::max(grid_.Col(), grid_.ColSel());
                if (!inside) {
                    grid_.setRow(row);
                    // If the grid did not take the new row or column, no menu is shown.
                    if (grid_.Row() != row) return;
                    grid_.setCol(col);
                    if (grid_.Col() != col) return;
                }
            }
        } else {
            // From the keyboard: at the current cell.
            where = grid_.visualRect(grid_.model()->index(grid_.Row() - 1, grid_.Col())).center();
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Pegar is enabled for the menu only when the clipboard holds text or the program's own
        // format. It is enabled again after the menu closes, so the Ctrl+V shortcut keeps working.
        pegar->setEnabled(data && (data->hasText() || data->hasFormat(blockFormat())));
        QMenu menu(&grid_);
        menu.addAction(copiar);
        menu.addAction(copiarConTitulos);
        menu.addAction(pegar);
        menu.addSeparator();
        menu.addAction(seleccionarTodo);
        // Actions from addToMenu follow the built-in ones after a separator, in the order they
        // were added.
        if (!more_.empty()) menu.addSeparator();
        for (QAction* a : more_)
            menu.addAction(a);
        menu.exec(grid_.viewport()->mapToGlobal(where));
        pegar->setEnabled(true);
    });
}

void GridClipboard::copy(bool titles) {
    guarded(u"Copiar"_s, [&] {
        if (!gridEditor_.acceptEdit()) return;
        CellBlock::Range range;
        // Row and RowSel may come in either order, so min and max give the span; the -1 turns grid
        // rows into the zero-based rows of cells().
        range.firstRow = std::min(grid_.Row(), grid_.RowSel()) - 1;
        range.lastRow = std::max(grid_.Row(), grid_.RowSel()) - 1;
        range.firstColumn = std::min(grid_.Col(), grid_.ColSel());
        range.lastColumn = std::max(grid_.Col(), grid_.ColSel());
        std::optional<CellBlock::Copy> copy;
        {
            // The busy cursor lasts only while the copy is built. The progress dialog is given a
            // one-second delay, and cancelling leaves copy empty.
            const BusyCursor wait;
            copy = CellBlock::copy(
                grid_.cells(), range, titles,
                TaskProgress::dialog(&window_, u"Copiar"_s, u"Copiando las celdas..."_s, 1s));
        }
        // Cancelled: the clipboard keeps what it held.
        if (!copy) return;
        auto* data = new QMimeData;
        // The program's own format is added only when copy->single is set; HTML is added when
        // CellBlock produced some, and plain text is always set.
        if (copy->single) data->setData(blockFormat(), copy->block().toUtf8());
        if (!copy->html.isEmpty()) data->setData(u"text/html"_s, copy->html);
        copy->html = QByteArray();
        data->setText(copy->text);
        QGuiApplication::clipboard()->setMimeData(data);
    });
}

QString GridClipboard::clipboardText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    // When the program's own format is present, it is used instead of the plain text.
    if (data->hasFormat(blockFormat())) return QString::fromUtf8(data->data(blockFormat()));
    return data->text();
}

bool GridClipboard::isKey(int column) const {
    // Column 0 is the key column only while the session state's gTieneId is set; otherwise it
    // takes pastes like any other column.
    return session_.state().gTieneId && column == 0;
}

// A number typed with either key for the decimal separator: one "," or "." becomes the
// separator, as in typing, where it stands for it. A text with several keeps them, and so does one
// that reads as two numbers ("1.234"): the check decides, and nothing is changed on the way.
QString GridClipboard::typedForm(const QString& text, int column) const {
    // Column 0 and columns whose rule is not a number pass through unchanged.
    if (column == 0 || !writer_.rule(column).isNumber()) return text;
    const QString separator = teclado_.DecimalSeparator().left(1);
    // Exactly one comma or point is needed, and a known separator; otherwise the text is left
    // alone.
    if (separator.isEmpty() || text.count(u',') + text.count(u'.') != 1) return text;
    const std::optional<QString> number = NumberText::statementForm(text);
    if (!number) return text;
    QString typed = text;
    for (QChar& c : typed) {
        if (c == u',' || c == u'.') c = separator.at(0);
    }
    // The swap is kept only if both texts give the same statement form. For example, with "," as
    // separator, "2.5" becomes "2,5" only when both read alike; otherwise the copied text goes to
    // the check as it came.
    return NumberText::statementForm(typed) == number ? typed : text;
}

void GridClipboard::paste() {
    guarded(u"Pegar"_s, [&] {
        const QString text = clipboardText();
        if (text.isEmpty()) return;
        const std::vector<QStringList> rows = CellBlock::parse(text);
        if (rows.empty()) return;
        const bool one = rows.size() == 1 && rows.front().size() == 1;
        // In an open edit, a single cell goes in at the caret. A block first accepts the edit, and
        // a refused value stops the paste.
        if (gridEditor_.editOpen()) {
            if (one) {
                pasteIntoEditor(rows.front().front());
                return;
            }
            if (!gridEditor_.acceptEdit()) return;
        }
        if (one)
            openEditorWith(rows.front().front());
        else
            pasteBlock(rows);
    });
}

void GridClipboard::pasteIntoEditor(const QString& text) {
    const CellRule rule = writer_.rule(grid_.Col());
    const QString typed = typedForm(text, grid_.Col());
    // Counts the characters left once the paste replaces the selection. For example, 10 characters
    // with 4 selected keep 6, so a 45-character paste into a 50-character field makes 51 and is
    // refused.
    const qsizetype kept = editor_.text().size() - editor_.selectedText().size();
    if (rule.maxLength() > 0 && kept + typed.size() > rule.maxLength()) {
        tell(tooLong(rule, kept + typed.size()), u"Valor no válido"_s);
        return;
    }
    editor_.insert(typed);
}

void GridClipboard::openEditorWith(const QString& text) {
    // The key column takes no typing, nor a paste.
    if (isKey(grid_.Col())) return;
    const CellRule rule = writer_.rule(grid_.Col());
    const QString typed = typedForm(text, grid_.Col());
    // The editor would cut a longer text without a word.
    if (rule.maxLength() > 0 && typed.size() > rule.maxLength()) {
        tell(tooLong(rule, typed.size()), u"Valor no válido"_s);
        return;
    }
    // The editor is opened through MsflexGridEdt; if it did not open, the text is dropped.
    gridEditor_.MsflexGridEdt(grid_, editor_, 32);
    if (!gridEditor_.editOpen()) return;
    editor_.setText(typed);
    editor_.setCursorPosition(int(typed.size()));
}

GridClipboard::Filled GridClipboard::fillRow(int row, int firstColumn, const QStringList& cells,
                                             QString& refusal, int& refusedColumn) {
    // A row that holds no record is checked as a new one; otherwise the rules see the record
    // already in it.
    const bool blank = writer_.holdsNoRecord(row);
    const CellRule::Record record = blank ? CellRule::Record::New : writer_.recordOf(row);
    struct Cell {
        int column;
        QString text;
    };
    std::vector<Cell> shown;
    bool anyText = false;
    // Every cell is checked before the row changes: a row is pasted whole or not at all.
    for (int k = 0; k < int(cells.size()); ++k) {
        const int column = firstColumn + k;
        // Key-column cells are skipped, not refused, so the other cells of a block that includes
        // the key column still go in.
        if (isKey(column)) continue;
        const CellRule rule = writer_.rule(column);
        const QString typed = typedForm(cells[k], column);
        std::optional<QString> refused;
        // The length check comes first, so a text that is too long gets the length message rather
        // than the rule's own refusal.
        if (rule.maxLength() > 0 && typed.size() > rule.maxLength())
            refused = tooLong(rule, typed.size());
        else
            refused = rule.refusal(typed, record, ModGlobal::gUtil());
        if (refused) {
            // The first refused cell's message and column go back through the out parameters;
            // later cells are not checked.
            refusal = *refused;
            refusedColumn = column;
            return Filled::Refused;
        }
        // Whitespace-only texts do not count as text for the blank-row test below.
        anyText = anyText || !typed.trimmed().isEmpty();
        shown.push_back({column, rule.displayForm(typed, record, ModGlobal::gUtil())});
    }
    // An empty line over a blank row begins no record.
    if (blank && !anyText) return Filled::Skipped;
    // If GridEditor does not let the row be edited, nothing has changed yet, and Abandoned tells
    // the caller to stop.
    if (!gridEditor_.beginRowEdit(row)) return Filled::Abandoned;
    for (const Cell& cell : shown) {
        const QString before = grid_.TextMatrix(row, cell.column);
        grid_.setTextMatrix(row, cell.column, cell.text);
        session_.changed(row, cell.column, before, cell.text);
    }
    // Each cell change is recorded with its old text, and the row is then marked pending.
    // pasteRows writes it at once with GrabaRegistro, while a single row on the asking road stays
    // pending as a typed row does.
    session_.setPending(row);
    return Filled::Yes;
}

void GridClipboard::pasteBlock(const std::vector<QStringList>& rows) {
    // A paste from the clipboard starts at the current cell and asks before writing several rows.
    pasteRows(rows, grid_.Row(), grid_.Col(), {u"Pegar"_s, true});
}

void GridClipboard::pasteRows(const std::vector<QStringList>& rows, int firstRow, int firstColumn,
                              const Road& road) {
    // The widest row sets the width, and it must fit. For example, 4 cells from column 5 in a grid
    // of 8 columns are refused, since 5 + 4 > 8.
    int width = 0;
    for (const QStringList& cells : rows)
        width = std::max(width, int(cells.size()));
    if (firstColumn + width > grid_.Cols()) {
        tell(u"El bloque copiado tiene %1 columnas y desde la columna \"%2\" la grilla tiene %3: "
             "no se pegó nada."_s.arg(width)
                 .arg(grid_.TextMatrix(0, firstColumn))
                 .arg(grid_.Cols() - firstColumn),
             u"Pegar"_s);
        return;
    }
    const int count = int(rows.size());
    QString refusal;
    int refusedColumn = -1;
    // The column is set only if the row move took effect, and the view scrolls to wherever the
    // cursor ended up.
    const auto goTo = [&](int row, int column) {
        grid_.setRow(row);
        if (grid_.Row() == row) grid_.setCol(column);
        grid_.scrollTo(grid_.model()->index(grid_.Row() - 1, grid_.Col()));
    };
    const auto select = [&](int lastRow) {
        // The pasted block is selected only while the cursor is still on its first cell.
        if (grid_.Row() != firstRow || grid_.Col() != firstColumn) return;
        grid_.setRowSel(lastRow);
        grid_.setColSel(firstColumn + width - 1);
    };

    // One row: filled as if typed, and written when the operator leaves it.
    if (count == 1 && road.ask) {
        const Filled filled = fillRow(firstRow, firstColumn, rows.front(), refusal, refusedColumn);
        if (filled == Filled::Refused) {
            tell(refusal + u"\n\nNo se pegó nada."_s, u"Valor no válido"_s);
            return;
        }
        // A Skipped row (a blank line over a blank row) is still selected; an Abandoned one is
        // not.
        if (filled != Filled::Abandoned) select(firstRow);
        return;
    }

    // Several rows, or a single row on a road that does not ask, are written one by one here; only
    // an asking road gets the confirmation.
    if (road.ask &&
        prompts().message(
            u"Se van a pegar %1 filas desde la fila %2, y cada una se grabará en la base de datos "
            "al pegarla.\n\n¿Desea continuar?"_s.arg(count)
                .arg(firstRow),
            road.title, Prompt::Buttons::YesNo, Prompt::Icon::Question) != Prompt::Yes) {
        return;
    }
    const ExportNames::Progress progress =
        TaskProgress::dialog(&window_, road.title, u"Pegando las filas..."_s, 1s);
    int done = 0;
    QString stop;
    for (; done < count; ++done) {
        // The progress callback returns false when the operator cancels; rows already written stay
        // written.
        if (!progress(done, count)) {
            stop = u"Se canceló el pegado."_s;
            break;
        }
        const int row = firstRow + done;
        // Past the last row, blank rows take the rest as new records.
        if (row >= grid_.Rows()) grid_.setRows(row + 1);
        const Filled filled =
            fillRow(row, firstColumn, rows[std::size_t(done)], refusal, refusedColumn);
        if (filled == Filled::Refused) {
            goTo(row, refusedColumn);
            stop = u"La fila %1 no se pegó:\n%2"_s.arg(row).arg(refusal);
            break;
        }
        // An abandoned row adds no reason of its own; the summary below still gives the count.
        if (filled == Filled::Abandoned) break;
        // A skipped row counts as done.
        if (filled == Filled::Skipped) continue;
        writer_.GrabaRegistro();
        // A row still pending after GrabaRegistro was not written.
        if (session_.pending()) {
            // The operator gave the row up at the error prompt: its texts stay, pending.
            goTo(row, std::clamp(writer_.refusedColumn(), 0, grid_.Cols() - 1));
            stop =
                u"La fila %1 no se grabó: lo pegado en ella sigue en la grilla, sin grabar."_s.arg(
                    row);
            break;
        }
    }
    // The progress is reported as complete whether the loop finished or stopped.
    progress(count, count);
    // Only a complete run selects the block. Otherwise the operator is told, for example "Se
    // pegaron 2 de 5 filas." with the reason, trimmed so that an empty reason leaves no trailing
    // line.
    if (done == count) {
        select(firstRow + count - 1);
        return;
    }
    tell(u"Se pegaron %1 de %2 filas.\n%3"_s.arg(done).arg(count).arg(stop).trimmed(), road.title);
}

void GridClipboard::selectAll() {
    guarded(u"Seleccionar todo"_s, [&] {
        if (!gridEditor_.acceptEdit()) return;
        // Row 1 is the first data row, since row 0 holds the titles; if the grid does not move
        // there, nothing is selected.
        grid_.setRow(1);
        if (grid_.Row() != 1) return;
        grid_.setCol(0);
        if (grid_.Col() != 0) return;
        grid_.setRowSel(grid_.Rows() - 1);
        grid_.setColSel(grid_.Cols() - 1);
    });
}

bool GridClipboard::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+V in the editor takes the same road as on the grid: the decimal rule, no silent cut.
    if (watched == &editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        paste();
        // The key press is consumed, so the line editor's own paste does not run as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
