/*
 * Builds the rowsets that schema queries return and fills them a row at a time. tables() and
 * columns() each give an empty RowStore whose columns are fixed in name, type and order.
 * appendTable and appendColumn then add one row each, in that same order, and write an empty value
 * as Null. A provider can use matches to keep only the objects a restriction names before
 * appending them.
 */
#include "SchemaRowset.h"

#include "AdoTypes.h"

using namespace Qt::StringLiterals;

namespace ado::SchemaRowset {

namespace {

// Texts default to 128 characters of adVarWChar. Nullability and key are left at ColumnInfo's
// defaults (nullable, not a key).
ColumnInfo textColumn(const QString& name, long size = 128) {
    ColumnInfo c;
    c.name = name;
    c.type = adVarWChar;
    c.definedSize = size;
    return c;
}

ColumnInfo typedColumn(const QString& name, long type, long size) {
    ColumnInfo c;
    c.name = name;
    c.type = type;
    c.definedSize = size;
    return c;
}

} // namespace

std::shared_ptr<RowStore> tables() {
    return std::make_shared<RowStore>(std::vector<ColumnInfo>{
        textColumn(u"TABLE_CATALOG"_s), textColumn(u"TABLE_SCHEMA"_s), textColumn(u"TABLE_NAME"_s),
        textColumn(u"TABLE_TYPE"_s), textColumn(u"DESCRIPTION"_s, 255)});
}

std::shared_ptr<RowStore> columns() {
    return std::make_shared<RowStore>(std::vector<ColumnInfo>{
        textColumn(u"TABLE_CATALOG"_s), textColumn(u"TABLE_SCHEMA"_s), textColumn(u"TABLE_NAME"_s),
        textColumn(u"COLUMN_NAME"_s), typedColumn(u"ORDINAL_POSITION"_s, adInteger, 4),
        typedColumn(u"COLUMN_HASDEFAULT"_s, adBoolean, 2), textColumn(u"COLUMN_DEFAULT"_s, 255),
        typedColumn(u"IS_NULLABLE"_s, adBoolean, 2),
        typedColumn(u"DATA_TYPE"_s, adUnsignedSmallInt, 2),
        typedColumn(u"CHARACTER_MAXIMUM_LENGTH"_s, adInteger, 4),
        typedColumn(u"NUMERIC_PRECISION"_s, adUnsignedSmallInt, 2),
        typedColumn(u"NUMERIC_SCALE"_s, adSmallInt, 2), textColumn(u"DESCRIPTION"_s, 255)});
}

void appendTable(RowStore& rows, const Variant& catalog, const Variant& schema,
                 const QString& table, const QString& type, const Variant& description) {
    // The values must follow the order of tables(), because appendRow converts each one to the
    // kind of the column at its place. A value that cannot be converted raises RuntimeError 13.
    rows.appendRow({catalog, schema, Variant(table), Variant(type),
                    description.isEmpty() ? Variant::null() : description});
}

void appendColumn(RowStore& rows, const Column& c) {
    // A text type fills CHARACTER_MAXIMUM_LENGTH and leaves NUMERIC_PRECISION and NUMERIC_SCALE
    // Null. Any other type does the reverse.
    const bool text = ColumnType::isText(c.type.type);
    // COLUMN_HASDEFAULT is true only when the default is neither Null nor empty. An empty default
    // is written as Null in COLUMN_DEFAULT.
    rows.appendRow({c.catalog, c.schema, Variant(c.table), Variant(c.name), Variant(c.ordinal),
                    Variant(!c.defaultValue.isNull() && !c.defaultValue.isEmpty()),
                    c.defaultValue.isEmpty() ? Variant::null() : c.defaultValue,
                    Variant(c.nullable), Variant(c.type.type),
                    text ? Variant(c.type.definedSize) : Variant::null(),
                    text || c.precision.isEmpty() ? Variant::null() : c.precision,
                    text || c.scale.isEmpty() ? Variant::null() : c.scale,
                    c.description.isEmpty() ? Variant::null() : c.description});
}

// Only the provider's value is trimmed, not the wanted name. So " Orders" matches "orders", but
// "orders " never matches.
bool matches(const Variant& value, const QString& wanted) {
    return wanted.isEmpty() ||
           value.toDisplayString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace ado::SchemaRowset
