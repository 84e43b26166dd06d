#pragma once

#include "shared/Variant.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

// The operator's answers about the fields of one row write that someone else changed since the
// row was read: each field is asked about on its own, and "No" keeps the other's value for that
// field only. An answer holds for the stored value its question showed: a field changed again
// while a question was open is asked about again, with the new value.
class FieldConflicts {
public:
    enum class Answer { Replace, Keep };

    // The answer given for `column` when its question showed the stored value `now`; nothing when
    // it was not asked, or was asked about another value.
    std::optional<Answer> answered(int column, const Variant& now) const;
    void answer(int column, const Variant& shown, Answer answer);

    // The question about one field of the record `key`: what was read, what is stored now, what
    // the operator typed, and the other fields the write carries whatever the answer.
    static QString question(const QString& field, const QString& key, const QString& read,
                            const QString& now, const QString& typed, const QStringList& others);

    // Two values read from the same field: dates by their day and time (however each was made),
    // numbers by number, Null and Empty alike, the rest as they are.
    static bool sameValue(const Variant& a, const Variant& b);

private:
    struct Given {
        Variant shown;
        Answer answer;
    };
    std::map<int, Given> given_;
};
