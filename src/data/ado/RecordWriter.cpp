/*
 * Turns a record's pending edit into one parameterised UPDATE, INSERT or DELETE against the
 * recordset's base table and runs it on the link inside a WriteTransaction. Each write first finds
 * the one table its columns come from (commonTable, else the table the writer was given), then the
 * key columns that locate the row (keyColumns, cached per table), then builds conditions with
 * criterion. Values for the SET list and for the WHERE conditions go into the same
 * StatementParameters, in the order of their placeholders. Names are quoted for the link's dialect
 * by quoted and tableReference. Update and remove check how many rows were touched before
 * committing; insert reads back a key the database generated, in the way the link's NewKey names.
 */
#include "RecordWriter.h"

#include "AdoTypes.h"
#include "WriteTransaction.h"
#include "shared/RuntimeError.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// The source that every error raised in this file carries.
const QString recordsetSource = u"ADODB.Recordset"_s;

// Raised when a write touched no row: the row is gone, or its key or one of the compared values no
// longer matches what was read.
[[noreturn]] void raiseRowNotFound() {
    raiseError(adErrRowNotFound,
               u"No se encuentra la fila para su actualización. Algunos valores pueden haber "
               u"cambiado desde la última vez que se leyeron."_s,
               recordsetSource);
}

// Raised when a write touched more than one row; `undone` chooses whether the message says nothing
// was changed or that the running transaction must be undone.
[[noreturn]] void raiseTooManyRows(long rows, bool undone) {
    raiseError(adErrUnspecified,
               u"La información de la columna clave no es suficiente o es incorrecta: la escritura "
               u"afectaba a %1 filas. %2"_s.arg(rows)
                   .arg(undone ? u"No se modificó nada."_s
                               : u"La transacción en curso debe deshacerse."_s),
               recordsetSource);
}

// The long text and binary ADO types, which comparable() keeps out of the WHERE clause on SQL
// Server and Oracle.
bool isLongOrBinary(long type) {
    return type == adLongVarChar || type == adLongVarWChar || type == adBinary ||
           type == adVarBinary || type == adLongVarBinary;
}

} // namespace

RecordWriter::RecordWriter(Link& link, const RowStore& rows, QString table, QString schema)
    : c_(link), rows_(rows), table_(std::move(table)), schema_(std::move(schema)) {}

// Quotes an identifier for the link's dialect and doubles any closing quote inside it: on SQL
// Server a]b becomes [a]]b]; on SQLite and PostgreSQL a"b becomes "a""b".
QString RecordWriter::quoted(const QString& name) const {
    switch (c_.dialect()) {
    case Dialect::SqlServer: {
        QString n = name;
        return u'[' + n.replace(u"]"_s, u"]]"_s) + u']';
    }
    case Dialect::SQLite:
    case Dialect::PostgreSQL: {
        QString n = name;
        return u'"' + n.replace(u"\""_s, u"\"\""_s) + u'"';
    }
    case Dialect::Oracle:
        break;
    }
    // Oracle folds unquoted names to capitals, which is how the suite writes and finds them.
    return name;
}

QString RecordWriter::tableReference(const QString& table, const QString& schema) const {
    // SQLite has no owners: "dbo." in a statement's table name names nothing there.
    if (schema.isEmpty() || c_.dialect() == Dialect::SQLite) return quoted(table);
    // Each part is quoted on its own, giving [dbo].[t] on SQL Server and not [dbo.t].
    return quoted(schema) + u'.' + quoted(table);
}

// The base table the driver names for the column, else the table the writer was given; empty when
// neither is known, which commonTable refuses.
QString RecordWriter::tableOf(long column) const {
    const ColumnInfo& info = rows_.columns()[std::size_t(column)];
    return info.baseTable.isEmpty() ? table_ : info.baseTable;
}

// A base table named by the driver brings its own schema, even an empty one; only a column with no
// base table takes the writer's schema.
QString RecordWriter::schemaOf(long column) const {
    const ColumnInfo& info = rows_.columns()[std::size_t(column)];
    if (!info.baseTable.isEmpty()) return info.baseSchema;
    return schema_;
}

// The column's name in its base table when the driver gives one, so an aliased column is written
// under its real name.
QString RecordWriter::columnName(long column) const {
    const ColumnInfo& info = rows_.columns()[std::size_t(column)];
    return info.baseColumn.isEmpty() ? info.name : info.baseColumn;
}

// Whether the read value of a column may stand in a WHERE clause. Binary types never do; long text
// is left out too, except on SQLite and PostgreSQL.
bool RecordWriter::comparable(long column) const {
    const long type = rows_.columns()[std::size_t(column)].type;
    // SQL Server cannot compare text, ntext or image with "=", nor Oracle a CLOB: such fields are
    // located by the key alone, as ADO does.
    const bool comparesLongText =
        c_.dialect() == Dialect::SQLite || c_.dialect() == Dialect::PostgreSQL;
    if (!comparesLongText && isLongOrBinary(type)) return false;
    return type != adBinary && type != adVarBinary && type != adLongVarBinary;
}

// The first column sets the table and its schema, and every later column must name the same table,
// compared without case. A column with no known table raises. An empty list gives an empty table
// and leaves `schema` as it was.
QString RecordWriter::commonTable(const std::vector<long>& columns, QString& schema) const {
    QString table;
    for (const long column : columns) {
        const QString t = tableOf(column);
        if (t.isEmpty()) {
            raiseError(
                adErrFeatureNotAvailable,
                u"No se puede actualizar el campo \"%1\": no se conoce la tabla de la que procede."_s
                    .arg(rows_.columns()[std::size_t(column)].name),
                recordsetSource);
        }
        if (table.isEmpty()) {
            table = t;
            schema = schemaOf(column);
        } else if (table.compare(t, Qt::CaseInsensitive) != 0) {
            raiseError(
                adErrFeatureNotAvailable,
                u"No se puede actualizar a la vez campos de las tablas \"%1\" y \"%2\"."_s.arg(
                    table, t),
                recordsetSource);
        }
    }
    return table;
}

std::vector<long> RecordWriter::keyColumns(const QString& table, const QString& schema,
                                           bool required) {
    // The keys of one table are cached: a later call for the same table, in any case, gives the
    // stored list and does not ask the link again.
    if (!keysTable_.isEmpty() && keysTable_.compare(table, Qt::CaseInsensitive) == 0) return keys_;
    std::vector<long> keys;
    const auto& columns = rows_.columns();
    // The recordset column of `table` whose base name matches `name`, ignoring case and
    // surrounding spaces; -1 when there is none.
    auto columnOf = [&](const QString& name) -> long {
        for (long i = 0; i < long(columns.size()); ++i) {
            if (tableOf(i).compare(table, Qt::CaseInsensitive) == 0 &&
                columnName(i).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };

    // Every column of the primary key must be in the recordset; when one is missing the partial
    // key is dropped, and the "id" column below is tried instead.
    for (const QString& name : c_.primaryKeyNames(table, schema)) {
        const long column = columnOf(name);
        if (column < 0) {
            keys.clear();
            break;
        }
        keys.push_back(column);
    }
    if (keys.empty()) {
        const long id = columnOf(u"id"_s);
        if (id >= 0) keys.push_back(id);
    }
    if (keys.empty() && required) {
        raiseError(
            adErrUnspecified,
            u"Falta información de la columna clave de la tabla \"%1\": el conjunto de registros "
            u"no incluye su clave primaria ni un campo \"id\", y no se puede localizar la fila "
            u"que se quiere escribir."_s.arg(table),
            recordsetSource);
    }
    // The result is cached even when it is empty.
    keysTable_ = table;
    keys_ = keys;
    return keys;
}

// Builds one condition from a column's value as read, adding that value to `params` when the
// condition uses a placeholder, so conditions must be built in the order their text is joined. For
// an original 7 in column "id" on SQL Server it gives [id] = ? and adds 7; for a Null it gives
// [id] IS NULL and adds nothing.
QString RecordWriter::criterion(long column, const Variant& original,
                                StatementParameters& params) const {
    const ColumnInfo& info = rows_.columns()[std::size_t(column)];
    const QString name = quoted(columnName(column));
    // SQLite keeps dates as texts that may be written in several forms ("2020-01-31",
    // "2020-01-31 00:00:00", with a "T"): compared as points in time, they are the same date.
    const bool sqliteDate =
        c_.dialect() == Dialect::SQLite && RowStore::kindOf(info.type) == RowStore::CellKind::Date;
    if (original.isNull()) {
        // A text the driver could not read as a date was shown as Null; it is still that row.
        return sqliteDate ? u"(%1 IS NULL OR julianday(%1) IS NULL)"_s.arg(name)
                          : name + u" IS NULL"_s;
    }
    params.add(info, original);
    if (sqliteDate) return u"julianday(%1) = julianday(?)"_s.arg(name);
    // A numeric was read as the double nearest to it, which is what PostgreSQL's own cast gives:
    // compared as doubles, the row is found whatever the numeric's precision.
    if (c_.dialect() == Dialect::PostgreSQL &&
        RowStore::kindOf(info.type) == RowStore::CellKind::Double)
        return name + u" = CAST(? AS double precision)"_s;
    return name + u" = ?"_s;
}

// Assignments add their values to `params` before any condition, matching SET ... WHERE in the
// statement's text. The row is located by its key's read values and, unless `byKeyOnly`, by the
// read values of each changed, comparable field that is not part of the key. Changing "name" in
// the row with id 4 gives UPDATE [t] SET [name] = ? WHERE [id] = ? AND [name] = ?, so if someone
// else has changed "name" since it was read, no row is touched.
void RecordWriter::update(long row, const std::vector<Variant>& values,
                          const std::vector<bool>& changed, bool byKeyOnly) {
    std::vector<long> columns;
    for (long i = 0; i < long(changed.size()); ++i) {
        if (changed[std::size_t(i)]) columns.push_back(i);
    }
    // Nothing was changed: no statement runs and no transaction is opened.
    if (columns.empty()) return;
    QString schema;
    const QString table = commonTable(columns, schema);
    const std::vector<long> keys = keyColumns(table, schema);

    StatementParameters params(c_.dialect());
    QStringList assignments;
    for (const long column : columns) {
        assignments << quoted(columnName(column)) + u" = ?"_s;
        params.add(rows_.columns()[std::size_t(column)], values[std::size_t(column)]);
    }
    QStringList conditions;
    for (const long key : keys)
        conditions << criterion(key, rows_.value(row, key), params);
    for (const long column : byKeyOnly ? std::vector<long>() : columns) {
        if (std::find(keys.begin(), keys.end(), column) != keys.end() || !comparable(column))
            continue;
        conditions << criterion(column, rows_.value(row, column), params);
    }
    const QString sql = u"UPDATE "_s + tableReference(table, schema) + u" SET "_s +
                        assignments.join(u", "_s) + u" WHERE "_s + conditions.join(u" AND "_s);
    // The count is checked before the commit, so a write that touched no row or several rows
    // raises and is never committed here.
    WriteTransaction transaction(c_);
    const long touched = c_.run(sql, params);
    if (touched == 0) raiseRowNotFound();
    if (touched > 1) raiseTooManyRows(touched, transaction.owned());
    transaction.commit();
}

// Only the `set` columns are written. A record with none set still needs a table: the first column
// with a known table gives it, and when no column has one, commonTable({0}) raises the same error
// an update would.
RecordWriter::GeneratedKey RecordWriter::insert(const std::vector<Variant>& values,
                                                const std::vector<bool>& set) {
    std::vector<long> columns;
    for (long i = 0; i < long(set.size()); ++i) {
        if (set[std::size_t(i)]) columns.push_back(i);
    }
    QString schema;
    QString table;
    if (!columns.empty()) {
        table = commonTable(columns, schema);
    } else {
        for (long i = 0; i < rows_.columnCount() && table.isEmpty(); ++i) {
            table = tableOf(i);
            schema = schemaOf(i);
        }
        if (table.isEmpty()) commonTable({0}, schema);
    }
    // The key is not required here: a table without one still takes the record, but no generated
    // key can be given back.
    const std::vector<long> keys = keyColumns(table, schema, false);
    const bool singleIntegerKey =
        keys.size() == 1 &&
        RowStore::kindOf(rows_.columns()[std::size_t(keys[0])].type) == RowStore::CellKind::Integer;
    // A field counts as given Null when it was not set, or was set to Null or Empty.
    const auto givenNull = [&](long column) {
        const Variant& v = values[std::size_t(column)];
        return !set[std::size_t(column)] || v.isNull() || v.isEmpty();
    };
    // A Null key (or identity column) is the database's to fill: leaving it out of the INSERT
    // lets SQLite number the row, PostgreSQL take its default (the identity or sequence) and
    // keeps SQL Server from refusing an identity value.
    const bool keyFromDatabase = singleIntegerKey && givenNull(keys[0]);

    StatementParameters params(c_.dialect());
    QStringList names, marks;
    for (const long column : columns) {
        const ColumnInfo& info = rows_.columns()[std::size_t(column)];
        const bool isKey = std::find(keys.begin(), keys.end(), column) != keys.end();
        // An auto-increment column, or a key the database fills, is left out when it is given
        // Null; a value given for it is written.
        if (givenNull(column) && (info.autoIncrement || (isKey && keyFromDatabase))) continue;
        names << quoted(columnName(column));
        marks << u"?"_s;
        params.add(info, values[std::size_t(column)]);
    }
    QString sql = u"INSERT INTO "_s + tableReference(table, schema);
    // When every column was left out, the statement is INSERT INTO t DEFAULT VALUES.
    sql += names.isEmpty()
               ? u" DEFAULT VALUES"_s
               : u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
    // On SQL Server the key is read in the INSERT's own batch, so SCOPE_IDENTITY gives this
    // insert's identity and not another session's.
    if (keyFromDatabase && c_.newKey() == NewKey::ScopeIdentity)
        sql += u"; SELECT CAST(SCOPE_IDENTITY() AS bigint)"_s;
    if (keyFromDatabase && c_.newKey() == NewKey::Returning)
        sql += u" RETURNING "_s + quoted(columnName(keys[0]));

    WriteTransaction transaction(c_);
    Variant key;
    // A place for the key is passed whenever the database fills the key and the key is not read by
    // rowid: the INSERT itself returns it through SCOPE_IDENTITY or RETURNING.
    c_.run(sql, params, keyFromDatabase && c_.newKey() != NewKey::Rowid ? &key : nullptr);
    if (keyFromDatabase && c_.newKey() == NewKey::Rowid) {
        // The key of the row just inserted, read from the row itself: last_insert_rowid() is the
        // key only when the key column is the table's rowid ("integer primary key").
        const QString keySql = u"SELECT "_s + quoted(columnName(keys[0])) + u" FROM "_s +
                               tableReference(table, schema) +
                               u" WHERE rowid = last_insert_rowid()"_s;
        try {
            c_.run(keySql, StatementParameters(c_.dialect()), &key);
        } catch (const RuntimeError&) {
            // A view (written through its trigger) has no rowid to say it: the record keeps a
            // Null key, as it does where the database gave none.
        }
    }
    // The commit comes after the key is read, so the rowid query runs in the same transaction as
    // the insert.
    transaction.commit();
    GeneratedKey generated;
    // An Empty key means the database gave none, and the caller gets column -1.
    if (keyFromDatabase && !key.isEmpty()) {
        generated.column = keys[0];
        generated.value = key;
    }
    return generated;
}

// Deletes by key alone, on the first known table among the columns, as an insert with no set field
// finds it. A row that is gone, or whose key has changed, raises adErrRowNotFound; a key that
// matches several rows raises before the commit.
void RecordWriter::remove(long row) {
    QString schema;
    QString table;
    for (long i = 0; i < rows_.columnCount() && table.isEmpty(); ++i) {
        table = tableOf(i);
        schema = schemaOf(i);
    }
    if (table.isEmpty()) commonTable({0}, schema);
    const std::vector<long> keys = keyColumns(table, schema);
    StatementParameters params(c_.dialect());
    QStringList conditions;
    for (const long key : keys)
        conditions << criterion(key, rows_.value(row, key), params);
    const QString sql = u"DELETE FROM "_s + tableReference(table, schema) + u" WHERE "_s +
                        conditions.join(u" AND "_s);
    WriteTransaction transaction(c_);
    const long touched = c_.run(sql, params);
    if (touched == 0) raiseRowNotFound();
    if (touched > 1) raiseTooManyRows(touched, transaction.owned());
    transaction.commit();
}

} // namespace ado
