/*
 * Maps a column's type, as a driver or catalog reports it, to an ADO type code, a size and a flag
 * that marks the value as long data. classify tries the type name first, after stripping a "(n)"
 * size, " identity" and "unsigned ". It falls back to the ODBC SQL type code through fromSqlType,
 * and binary codes skip the name. ofSqlite and ofPostgres turn each engine's declared type or type
 * oid into a code, a name and a size for of. of then adds SQLite's rule that every text is long
 * data.
 */
#include "ColumnTypes.h"

#include "AdoTypes.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// The long-text sizes are the largest signed 32-bit value and, for wide texts, half of it rounded
// down.
constexpr long longTextSize = 2147483647;
constexpr long longWideTextSize = 1073741823;

// Byte sizes of the fixed-width types. A type not listed here, such as adBSTR, gets size 0, and
// none of them is long data.
ColumnType fixed(long type) {
    switch (type) {
    case adSmallInt:
        return {type, 2, false};
    case adInteger:
        return {type, 4, false};
    case adSingle:
        return {type, 4, false};
    case adDouble:
        return {type, 8, false};
    case adCurrency:
        return {type, 8, false};
    case adDate:
        return {type, 8, false};
    case adBoolean:
        return {type, 2, false};
    case adTinyInt:
    case adUnsignedTinyInt:
        return {type, 1, false};
    case adBigInt:
        return {type, 8, false};
    case adDecimal:
    case adNumeric:
        return {type, 19, false};
    case adDBDate:
        return {type, 6, false};
    case adDBTime:
        return {type, 6, false};
    case adDBTimeStamp:
        return {type, 16, false};
    case adGUID:
        return {type, 16, false};
    default:
        return {type, 0, false};
    }
}

// A text type of the given bounded size; sizes the server does not bound become long texts.
ColumnType text(long boundedType, long longType, qint64 size) {
    const bool wide = longType == adLongVarWChar;
    // A size of 0, a negative size or one over 8000 counts as unbounded. Size 50 gives {adVarChar,
    // 50, false}, while size 9000 gives adLongVarChar with the long-text size and long data.
    if (size <= 0 || size > 8000) return {longType, wide ? longWideTextSize : longTextSize, true};
    return {boundedType, long(size), false};
}

bool isBinarySqlType(int sqlType) {
    return sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

ColumnType fromSqlType(int sqlType, qint64 size) {
    switch (sqlType) {
    case SQL_CHAR:
        return text(adChar, adLongVarChar, size);
    case SQL_VARCHAR:
        return text(adVarChar, adLongVarChar, size);
    case SQL_LONGVARCHAR:
        return {adLongVarChar, longTextSize, true};
    case SQL_WCHAR:
        return text(adWChar, adLongVarWChar, size);
    case SQL_WVARCHAR:
        return text(adVarWChar, adLongVarWChar, size);
    case SQL_WLONGVARCHAR:
        return {adLongVarWChar, longWideTextSize, true};
    case SQL_INTEGER:
        return fixed(adInteger);
    case SQL_SMALLINT:
        return fixed(adSmallInt);
    case SQL_TINYINT:
        return fixed(adUnsignedTinyInt);
    case SQL_BIGINT:
        return fixed(adBigInt);
    case SQL_BIT:
        return fixed(adBoolean);
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return fixed(adNumeric);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return fixed(adDouble);
    case SQL_REAL:
        return fixed(adSingle);
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return fixed(adDBDate);
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return fixed(adDBTime);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return fixed(adDBTimeStamp);
    case SQL_GUID:
        return fixed(adGUID);
    case SQL_BINARY:
        // Binary keeps the reported size even when it is unbounded. Size 16 is read whole, while
        // size 0 or 9000 becomes long data.
        return {adBinary, long(size), size <= 0 || size > 8000};
    case SQL_VARBINARY:
        return {adVarBinary, long(size), size <= 0 || size > 8000};
    case SQL_LONGVARBINARY:
        return {adLongVarBinary, longTextSize, true};
    // An SQL type not listed is read as bounded or long text, according to its size.
    default:
        return text(adVarChar, adLongVarChar, size);
    }
}

} // namespace

// adGUID counts as text, so under SQLite a uniqueidentifier column also becomes long data in of.
bool ColumnType::isText(long adoType) {
    switch (adoType) {
    case adBSTR:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
    case adGUID:
        return true;
    default:
        return false;
    }
}

namespace {

ColumnType classify(int sqlType, const QString& typeName, qint64 columnSize) {
    // Binary codes are decided by the code alone, so a name such as "blob" never makes them text.
    if (isBinarySqlType(sqlType)) return fromSqlType(sqlType, columnSize);

    // The name without its size ("varchar(50)" -> "varchar") and in one case.
    QString name = typeName.trimmed().toLower();
    // "Decimal(18, 2)" with no size reported becomes "decimal(18, 2)". The part before the comma
    // gives 18 as the size, and the name is cut to "decimal".
    const qsizetype paren = name.indexOf(u'(');
    if (paren >= 0) {
        // SQLite's catalog gives "varchar(50)": the declared size is then the one in the name.
        if (columnSize <= 0) {
            bool ok = false;
            const qint64 declared =
                name.mid(paren + 1).section(u',', 0, 0).remove(u')').trimmed().toLongLong(&ok);
            // A size that does not parse, as in "varchar(max)", leaves columnSize as it came.
            if (ok) columnSize = declared;
        }
        name = name.left(paren).trimmed();
    }
    // These words are removed only after the size is cut off: "bigint identity(1,1)" becomes
    // "bigint", and "unsigned int" becomes "int".
    name.remove(u" identity"_s);
    name.remove(u"unsigned "_s);

    if (name == u"varchar"_s || name == u"varchar2"_s || name == u"character varying"_s ||
        name == u"varying character"_s)
        return text(adVarChar, adLongVarChar, columnSize);
    if (name == u"nvarchar"_s || name == u"nvarchar2"_s || name == u"national varchar"_s ||
        name == u"native character"_s)
        return text(adVarWChar, adLongVarWChar, columnSize);
    if (name == u"char"_s || name == u"character"_s) return text(adChar, adLongVarChar, columnSize);
    if (name == u"nchar"_s || name == u"national character"_s)
        return text(adWChar, adLongVarWChar, columnSize);
    if (name == u"text"_s || name == u"clob"_s || name == u"long"_s || name == u"long varchar"_s ||
        name == u"mediumtext"_s || name == u"longtext"_s)
        return {adLongVarChar, longTextSize, true};
    if (name == u"ntext"_s || name == u"nclob"_s) return {adLongVarWChar, longWideTextSize, true};
    if (name == u"int"_s || name == u"integer"_s || name == u"mediumint"_s) return fixed(adInteger);
    if (name == u"smallint"_s || name == u"int2"_s) return fixed(adSmallInt);
    if (name == u"tinyint"_s) return fixed(adUnsignedTinyInt);
    if (name == u"bigint"_s || name == u"big int"_s || name == u"int8"_s) return fixed(adBigInt);
    if (name == u"bit"_s || name == u"boolean"_s || name == u"bool"_s) return fixed(adBoolean);
    if (name == u"money"_s || name == u"smallmoney"_s || name == u"currency"_s)
        return fixed(adCurrency);
    if (name == u"decimal"_s || name == u"numeric"_s || name == u"number"_s)
        return fixed(adNumeric);
    if (name == u"float"_s || name == u"double"_s || name == u"double precision"_s)
        return fixed(adDouble);
    if (name == u"real"_s) return fixed(adSingle);
    if (name == u"datetime"_s || name == u"smalldatetime"_s || name == u"datetime2"_s ||
        name == u"timestamp"_s)
        return fixed(adDBTimeStamp);
    // Oracle's DATE holds a time of day too; its driver says so through the SQL type.
    if (name == u"date"_s) {
        return fixed(sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TIMESTAMP ? adDBTimeStamp
                                                                               : adDBDate);
    }
    if (name == u"time"_s) return fixed(adDBTime);
    if (name == u"uniqueidentifier"_s) return fixed(adGUID);
    // Any other name, such as "xml", falls back to the SQL type code with the size found above.
    return fromSqlType(sqlType, columnSize);
}

} // namespace

// ofSqlite("INTEGER") classifies the name as adInteger. An empty declared type falls to
// SQL_VARCHAR with size 255, giving adVarChar 255, which of then marks as long data.
ColumnType ColumnType::ofSqlite(const QString& declared) {
    const QString name = declared.trimmed();
    // Any declared type that holds "blob", in any case, is binary with size 0, which fromSqlType
    // makes long data.
    if (name.contains(u"blob"_s, Qt::CaseInsensitive))
        return of(SQL_BINARY, name, 0, Dialect::SQLite);
    // An expression has no declared type: the driver calls it varchar(255). A declared size is
    // read from the name.
    return of(SQL_VARCHAR, name, name.contains(u'(') ? 0 : 255, Dialect::SQLite);
}

// With no modifier typmod is -1, so length is 0. A varchar(20) has typmod 24, giving 20.
ColumnType ColumnType::ofPostgres(unsigned oid, int typmod) {
    // The type's length or precision from its modifier (which carries a 4-byte header).
    const qint64 length = typmod >= 4 ? qint64(typmod - 4) : 0;
    const auto of = [](int sqlType, const char16_t* name, qint64 size) {
        return ColumnType::of(sqlType, QString::fromUtf16(name), size, Dialect::PostgreSQL);
    };
    switch (oid) {
    case 16: // bool
        return of(SQL_BIT, u"boolean", 1);
    case 17: // bytea
        return of(SQL_LONGVARBINARY, u"bytea", 0);
    case 18: // "char", one byte
        return of(SQL_CHAR, u"char", 1);
    case 19: // name
        return of(SQL_VARCHAR, u"name", 63);
    case 20:
        return of(SQL_BIGINT, u"bigint", 19);
    case 21:
        return of(SQL_SMALLINT, u"smallint", 5);
    case 23:
    case 26: // oid
        return of(SQL_INTEGER, u"integer", 10);
    case 700:
        return of(SQL_REAL, u"real", 7);
    case 701:
        return of(SQL_DOUBLE, u"double precision", 15);
    case 790: // money
        return of(SQL_DECIMAL, u"money", 19);
    case 1042: // bpchar
        return of(SQL_CHAR, u"char", length > 0 ? length : 1);
    case 1043: // varchar; without a length, a text of any length
        // Length 0 reaches text() through classify, which makes the column a long text.
        return of(SQL_VARCHAR, u"varchar", length);
    case 1082:
        return of(SQL_TYPE_DATE, u"date", 10);
    case 1083: // time
    case 1266: // timetz
        return of(SQL_TYPE_TIME, u"time", 8);
    case 1114: // timestamp
    case 1184: // timestamptz
        // Both carry the plain timestamp name, so classify gives adDBTimeStamp either way.
        return of(SQL_TYPE_TIMESTAMP, u"timestamp", 26);
    case 1700: // numeric
        // numeric(10,2) gives length (10 << 16) + 2, whose upper half is the precision 10. With no
        // modifier the size is 28.
        return of(SQL_NUMERIC, u"numeric", length > 0 ? (length >> 16) & 0xffff : 28);
    case 2950: // uuid
        return of(SQL_GUID, u"uniqueidentifier", 36);
    default: // text, json, xml, intervals, arrays, enums...: their text
        // Under the name "text" with size 0, classify gives adLongVarChar with long data.
        return of(SQL_LONGVARCHAR, u"text", 0);
    }
}

ColumnType ColumnType::of(int sqlType, const QString& typeName, qint64 columnSize,
                          Dialect dialect) {
    // classify may replace the reported size with one read from the name. After that, SQLite texts
    // get long data whatever their size.
    ColumnType t = classify(sqlType, typeName, columnSize);
    // SQLite keeps texts of any length whatever the declared size: the size is a hint there, not a
    // bound, so its texts are read in pieces rather than into buffers of the declared size.
    if (dialect == Dialect::SQLite && isText(t.type)) t.longData = true;
    return t;
}

} // namespace ado
