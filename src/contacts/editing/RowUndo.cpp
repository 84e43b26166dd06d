#include "contacts/editing/RowUndo.h"

#include "contacts/editing/GridEditor.h"
#include "contacts/editing/RowWriter.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/session/EditSession.h"
#include "shared/Procedure.h"
#include "shared/Teclado.h"

#include <QAction>

using namespace Qt::StringLiterals;

RowUndo::RowUndo(FlexGrid& grid, GridEditor& editor, RowWriter& writer, EditSession& session,
                 QObject* parent)
    : QObject(parent), grid_(grid), editor_(editor), writer_(writer), session_(session) {
    // Only while the grid has the focus: the open editor keeps its own undo.
    deshacer =
        grid_.addKeyAction(this, u"Deshacer"_s, u"deshacer"_s, QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(deshacer, &QAction::triggered, this, [this] { undo(); });
    connect(&grid_, &FlexGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode == ::KeyCode::Escape && putBack()) keyCode = 0;
    });
}

void RowUndo::undo() {
    Procedure p(Handler::report(u"Deshacer"_s));
    if (editor_.editOpen()) return;
    const int row = session_.pendingRow();
    if (row <= 0 || row >= grid_.Rows()) return;
    const std::optional<EditSession::CellChange> change = session_.undo();
    if (!change || change->column >= grid_.Cols()) return;
    p.step([&] { grid_.setTextMatrix(row, change->column, change->before); });
    // The operator sees what came back.
    p.step([&] {
        if (grid_.Row() == row) grid_.setCol(change->column);
    });
    // Back to the row as it was read: nothing is pending any more (a begun record stays begun,
    // and goes when its row is left).
    if (!session_.newRecord() && !writer_.pendingRow()) p.step([&] { session_.settle(); });
}

bool RowUndo::putBack() {
    const int row = session_.pendingRow();
    if (row <= 0 || row >= grid_.Rows() || grid_.Row() != row || editor_.editOpen()) return false;
    Procedure p(Handler::report(u"Deshacer"_s));
    if (session_.newRecord() && writer_.hasText(row)) {
        // A begun record was read as nothing: its cells are emptied, and the row stays for the
        // operator to type into again or to leave (it goes then, as an untouched one does).
        p.step([&] {
            for (int c = 0; c < grid_.Cols(); ++c)
                grid_.setTextMatrix(row, c, QString());
        });
        session_.forgetChanges();
        session_.forgetFailure();
        return true;
    }
    // An existing row shows its stored texts again; an empty begun record goes.
    p.step([&] { writer_.Descartar(); });
    return true;
}
