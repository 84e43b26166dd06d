/*
 * Keeps, per grid column, the operator's answer to a field conflict together with the stored value
 * its question showed. answer records that pair, and answered returns the answer only while
 * sameValue still finds the stored value unchanged. question builds the Spanish prompt for one
 * field.
 */
#include "contacts/session/FieldConflicts.h"

#include <QDateTime>

std::optional<FieldConflicts::Answer> FieldConflicts::answered(int column,
                                                               const Variant& now) const {
    const auto it = given_.find(column);
    // A stored value that moved since the question was shown voids the old answer, so the caller
    // gets nothing and must ask again.
    if (it == given_.end() || !sameValue(it->second.shown, now)) return std::nullopt;
    return it->second.answer;
}

void FieldConflicts::answer(int column, const Variant& shown, Answer answer) {
    // A second answer for the same column replaces the first, shown value and all.
    given_[column] = Given{shown, answer};
}

QString FieldConflicts::question(const QString& field, const QString& key, const QString& read,
                                 const QString& now, const QString& typed,
                                 const QStringList& others) {
    QString text = QStringLiteral("Otro usuario modificó el campo %1 del registro %2 desde que se "
                                  "leyó.\nValor leído: %3\nValor actual: %4\nSu valor: %5\n\n"
                                  "¿Desea reemplazarlo con su valor?\n")
                       .arg(field, key.trimmed(), read, now, typed);
    // With no other changed fields, No only keeps this field; otherwise the others are listed,
    // joined by comma and blank, so the operator knows they are written anyway.
    if (others.isEmpty()) {
        text += QStringLiteral("Si responde No, el campo %1 conserva el valor actual.").arg(field);
    } else {
        text += QStringLiteral("Si responde No, solo el campo %1 conserva el valor actual: sus "
                               "cambios en %2 se graban igual.")
                    .arg(field, others.join(QStringLiteral(", ")));
    }
    return text;
}

bool FieldConflicts::sameValue(const Variant& a, const Variant& b) {
    using T = Variant::Type;
    if (a.type() == T::Date && b.type() == T::Date) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        // Compared by the date and time parts rather than as QDateTime values, so the same day and
        // clock time match even when the two were built with different time specs.
        return x.date() == y.date() && x.time() == y.time();
    }
    const auto number = [](const Variant& v) {
        return v.type() == T::Integer || v.type() == T::Double || v.type() == T::Currency;
    };
    // Only mixed numeric types go through double: an Integer 5 and a Double 5.0 match, while two
    // values of one type fall to the final ==.
    if (number(a) && number(b) && a.type() != b.type()) return a.toDouble() == b.toDouble();
    const auto nothing = [](const Variant& v) { return v.isEmpty() || v.isNull(); };
    // Null and Empty count as one "no value": Null against Empty matches, and either against a
    // real value does not.
    if (nothing(a) || nothing(b)) return nothing(a) && nothing(b);
    return a == b;
}
