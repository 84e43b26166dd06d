#pragma once

#include "contacts/session/ConflictQuestions.h"

class EditSession;
class FlexGrid;

// How the grid shows the edit session: the pending row tinted while it holds texts not yet
// written, the cells a failed write was refused marked in red.
class RowMarks {
public:
    RowMarks(FlexGrid& grid, EditSession& session);
    // Tints the pending row `row` (0: none).
    void markPending(int row);

private:
    FlexGrid& grid_;
};

// The row writer's questions, put to the operator through the program's prompts.
class PromptedConflicts final : public ConflictQuestions {
public:
    FieldConflicts::Answer changedField(const QString& field, const QString& key,
                                        const QString& read, const QString& now,
                                        const QString& typed, const QStringList& others) override;
    Gone recordGone(const QString& key, int row) override;
};
