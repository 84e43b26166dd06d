/*
 * Shows the edit session on the grid and puts the row writer's conflict questions to the operator.
 * RowMarks hooks the session's failureChanged callback when built, so a reported failure tints its
 * refused cells and a cleared one removes every cell tint, while markPending keeps a separate row
 * tint. PromptedConflicts turns prompt answers into the writer's answer values.
 */
#include "contacts/editing/RowMarks.h"

#include "contacts/editing/RowWriter.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/session/EditSession.h"
#include "shared/Prompts.h"

#include <QColor>

// Assigning failureChanged replaces any callback set before, and the lambda captures this, so
// RowMarks must outlive the session's calls to it.
RowMarks::RowMarks(FlexGrid& grid, EditSession& session) : grid_(grid) {
    session.failureChanged = [this](const EditSession::Failure* failure) {
        if (!failure) {
            grid_.clearCellTints();
            return;
        }
        // Only the refused columns of the failed row are tinted; tints from an earlier failure are
        // not cleared here.
        for (int c : failure->refused)
            grid_.setCellTint(failure->row, c, QColor(255, 170, 170));
    };
}

void RowMarks::markPending(int row) {
    // Clearing first keeps at most one row tinted; row 0 or a row past the grid leaves none.
    grid_.clearRowTints();
    if (row > 0 && row < grid_.Rows())
        grid_.setRowTint(row, QColor(255, 236, 179), QStringLiteral("sin grabar"));
}

FieldConflicts::Answer PromptedConflicts::changedField(const QString& field, const QString& key,
                                                       const QString& read, const QString& now,
                                                       const QString& typed,
                                                       const QStringList& others) {
    const int answer = prompts().message(
        FieldConflicts::question(field, key, read, now, typed, others),
        QStringLiteral("Registro modificado"), Prompt::Buttons::YesNo, Prompt::Icon::Question);
    // Any answer other than Yes keeps the stored value.
    return answer == Prompt::Yes ? FieldConflicts::Answer::Replace : FieldConflicts::Answer::Keep;
}

ConflictQuestions::Gone PromptedConflicts::recordGone(const QString& key, int row) {
    const int answer = prompts().choice(
        QStringLiteral(
            "El registro %1 ya no está en la base de datos: otro operador lo eliminó.\n\n"
            "«Insertar de nuevo» lo graba como un registro nuevo con los valores de la "
            "fila %2 (la base de datos le da una clave nueva).\n«Descartar» quita la "
            "fila de la grilla; lo que escribió en ella no se graba.\n«Cancelar» la deja "
            "como está, sin grabar.")
            .arg(key)
            .arg(row),
        QStringLiteral("Registro eliminado"), RowWriter::goneChoices(), Prompt::Icon::Exclamation,
        2);
    // Choice 0 inserts the record again, 1 drops the row, and any other index keeps it as it is.
    return answer == 0 ? Gone::InsertAgain : answer == 1 ? Gone::Drop : Gone::Keep;
}
