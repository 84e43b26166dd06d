#include "contacts/session/RecordStatement.h"

#include <QRegularExpression>

QString RecordStatement::forKey(const QString& table, const QString& key) {
    // The key exactly as the cell holds it: a text key ' 5 ' is not the record '5'.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString literal = integer.match(key).hasMatch()
                                ? key
                                : u'\'' + QString(key).replace(u'\'', QStringLiteral("''")) + u'\'';
    return QStringLiteral("select top 1 * from ") + table + QStringLiteral(" where id = ") +
           literal;
}
