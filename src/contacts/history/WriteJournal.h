#pragma once

#include "contacts/history/Journal.h"

#include <QList>
#include <QString>

// What the writers of the window tell once a write of theirs is committed: the table, the key
// and each field's value before and after. One call per write, so that a writer needs no more of
// the history than this.
class WriteJournal {
public:
    virtual ~WriteJournal() = default;
    virtual void written(Journal::Kind kind, const QString& table, const QString& key,
                         const QList<Journal::Field>& fields) = 0;
};
