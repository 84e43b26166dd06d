#pragma once

#include "contacts/session/FieldConflicts.h"

#include <QString>
#include <QStringList>

// What a row write asks the operator when the database no longer holds what the row was read
// with. The window supplies it (through its prompts); a write never shows a widget itself.
class ConflictQuestions {
public:
    virtual ~ConflictQuestions() = default;

    // A field of the record `key` someone else changed since it was read: `read` what the row
    // was read with, `now` what is stored, `typed` what the operator typed, `others` the other
    // fields the write carries whatever the answer.
    virtual FieldConflicts::Answer changedField(const QString& field, const QString& key,
                                                const QString& read, const QString& now,
                                                const QString& typed,
                                                const QStringList& others) = 0;

    // What becomes of a row whose record someone deleted.
    enum class Gone { InsertAgain, Drop, Keep };
    virtual Gone recordGone(const QString& key, int row) = 0;
};
