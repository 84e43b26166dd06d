/*
 * Gathers a statement's parameter values, each converted once from a Variant into the cell kind of
 * its column, and gives the text forms that links bind for dates and currency amounts. add() is
 * called once per parameter in order, and SqliteLink::run binds values() in that order, numbering
 * from 1.
 */
#include "StatementParameters.h"

#include "AdoTypes.h"
#include "shared/RuntimeError.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ado {

// A date column keeps only the date and a time column only the time; every other type gets both,
// with milliseconds only when they are not zero.
QString StatementParameters::dateText(long adoType, const QDateTime& value) {
    switch (adoType) {
    case adDBDate:
        return value.date().toString(u"yyyy-MM-dd"_s);
    case adDBTime:
        return value.time().toString(u"HH:mm:ss"_s);
    default: {
        QString text = value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        if (value.time().msec() != 0)
            text += u'.' + QString::number(value.time().msec()).rightJustified(3, u'0');
        return text;
    }
    }
}

// The magnitude is negated as unsigned, so even the int64 minimum works. For example, -123450
// gives "-12.3450" and 5 gives "0.0005".
QByteArray StatementParameters::currencyText(std::int64_t scaled) {
    const std::uint64_t magnitude =
        scaled < 0 ? std::uint64_t(0) - std::uint64_t(scaled) : std::uint64_t(scaled);
    return (scaled < 0 ? QByteArray("-") : QByteArray()) + QByteArray::number(magnitude / 10000) +
           '.' + QByteArray::number(magnitude % 10000).rightJustified(4, '0');
}

QByteArray StatementParameters::doubleText(double value) {
    // This is the shortest text that reads back as the same double.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void StatementParameters::add(const ColumnInfo& column, const Variant& value) {
    Value v;
    v.adoType = column.type;
    v.kind = RowStore::kindOf(column.type);
    // Both Null and Empty values count as null.
    v.null = value.isNull() || value.isEmpty();
    switch (v.kind) {
    case RowStore::CellKind::Text:
        v.binary =
            column.type == adBinary || column.type == adVarBinary || column.type == adLongVarBinary;
        if (!v.null) v.text = value.toString();
        // SQL Server keeps the character of code 0 inside a text; SQLite cuts the text there
        // (through its ODBC driver) and other servers refuse it. A text is never stored cut
        // without a word.
        if (!v.binary && dialect_ != Dialect::SqlServer && v.text.contains(QChar(0))) {
            raiseError(adErrFieldValue,
                       u"El valor del campo \"%1\" contiene el carácter de código 0, que esta base "
                       u"de datos no puede guardar en un texto. Quítelo del valor y vuelva a "
                       u"grabar."_s.arg(column.name),
                       u"ADODB.Recordset"_s);
        }
        break;
    case RowStore::CellKind::Integer:
        if (!v.null) v.integer = value.toInt64();
        break;
    case RowStore::CellKind::Double:
        if (!v.null) v.real = value.toDouble();
        break;
    case RowStore::CellKind::Currency:
        if (!v.null) v.integer = value.toCurrency().scaled;
        break;
    case RowStore::CellKind::Boolean:
        // A null value is stored as 0 here, but the null flag still makes the link bind it as
        // Null.
        v.integer = !v.null && value.toBool() ? 1 : 0;
        break;
    case RowStore::CellKind::Date:
        if (!v.null) v.date = value.toDateTime();
        break;
    }
    values_.push_back(std::move(v));
}

} // namespace ado
