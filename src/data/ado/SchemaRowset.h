#pragma once

#include "ColumnTypes.h"
#include "RowStore.h"
#include "shared/Variant.h"

#include <QString>
#include <memory>

namespace ado {

// The rowsets of Connection::OpenSchema, the same on every provider:
//   adSchemaTables:  TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE", "VIEW"...),
//                    DESCRIPTION
//   adSchemaColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
//                    COLUMN_HASDEFAULT, COLUMN_DEFAULT, IS_NULLABLE, DATA_TYPE (the ADO type),
//                    CHARACTER_MAXIMUM_LENGTH (texts), NUMERIC_PRECISION and NUMERIC_SCALE (the
//                    rest), DESCRIPTION
namespace SchemaRowset {

// An empty rowset of the tables, or of the columns.
std::shared_ptr<RowStore> tables();
std::shared_ptr<RowStore> columns();

void appendTable(RowStore& rows, const Variant& catalog, const Variant& schema,
                 const QString& table, const QString& type, const Variant& description = {});

// One column of a table as a provider describes it.
struct Column {
    Variant catalog;
    Variant schema;
    QString table;
    QString name;
    long ordinal = 0;
    Variant defaultValue; // Null: no default
    bool nullable = true;
    ColumnType type;
    Variant precision; // digits of a number (Null when the provider does not say)
    Variant scale;     // its decimals
    Variant description;
};
void appendColumn(RowStore& rows, const Column& column);

// Whether a name the provider gave is the one asked for: restrictions name objects exactly and
// without regard to case (an empty restriction restricts nothing).
bool matches(const Variant& value, const QString& wanted);

} // namespace SchemaRowset

} // namespace ado
