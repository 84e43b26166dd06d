/*
 * Reads a prepared SQLite statement's rows into a RowStore. The constructor describes each column
 * by its declared type and, for a column taken straight from a table, by its base table, its
 * nullability and whether it is the table's integer key. It also fixes the cell kind and ADO type
 * that appendCell uses for every value. read() steps up to maxRows rows per call after checking
 * that the link still exists, and at the last row finish() finalizes the statement, retypes
 * expression columns if asked and squeezes the store.
 */
#include "SqliteResult.h"

#include "AdoTypes.h"
#include "CellText.h"
#include "ColumnTypes.h"
#include "FetchProgress.h"
#include "LostLink.h"
#include "SqliteLink.h"
#include "shared/RuntimeError.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// 24 × 60 × 60 × 1000 milliseconds.
constexpr std::int64_t msPerDay = 86400000;

bool isBinary(long type) {
    return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

// A double cut to its integer part, as a number column reads a decimal; false beyond 64 bits.
bool truncated(double value, std::int64_t& out) {
    // ±9.2e18 lies just inside the int64 range (about ±9.223e18), so the cast cannot overflow;
    // 1e19 fails and becomes Null. trunc cuts toward zero, so -2.7 gives -2.
    if (!std::isfinite(value) || value <= -9.2e18 || value >= 9.2e18) return false;
    out = std::int64_t(std::trunc(value));
    return true;
}

// A text as a number column reads it: an integer, or a decimal cut to its integer part.
bool integerOfText(const char* text, std::size_t length, std::int64_t& out) {
    // The integer reading comes first so that long texts stay exact: "9007199254740993" is kept as
    // written, where a double would give ...992. Only "12.9" and the like go through the double,
    // giving 12.
    double d = 0;
    return CellText::integer(text, length, out) ||
           (CellText::real(text, length, d) && truncated(d, out));
}

} // namespace

SqliteResult::SqliteResult(const SqliteLink& link, sqlite3_stmt* stmt, bool typeExpressions)
    : link_(link), alive_(link.alive()), stmt_(stmt), typeExpressions_(typeExpressions) {
    const int n = sqlite3_column_count(stmt_);
    std::vector<ColumnInfo> columns(std::size_t(std::max(n, 0)));
    // Keys counted once per table: SQLite numbers a row itself only through the one column of
    // a key declared "integer primary key" (the rowid's other name).
    QHash<QString, int> keyColumns;
    for (int i = 0; i < n; ++i) {
        ColumnInfo& info = columns[std::size_t(i)];
        info.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
        const char* declared = sqlite3_column_decltype(stmt_, i);
        const ColumnType type =
            ColumnType::ofSqlite(declared ? QString::fromUtf8(declared) : QString());
        info.type = type.type;
        info.definedSize = type.definedSize;
        const char* table = sqlite3_column_table_name(stmt_, i);
        const char* origin = sqlite3_column_origin_name(stmt_, i);
        // A column computed by an expression has no table or origin, so it keeps only its name and
        // declared type.
        if (!table || !origin) continue;
        info.baseTable = QString::fromUtf8(table);
        info.baseColumn = QString::fromUtf8(origin);
        const char* dataType = nullptr;
        const char* collation = nullptr;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(link_.db(), sqlite3_column_database_name(stmt_, i), table,
                                          origin, &dataType, &collation, &notNull, &primaryKey,
                                          &autoIncrement) != SQLITE_OK)
            continue;
        info.nullable = notNull == 0;
        info.nullableFromTable = true;
        // Only an INTEGER key column can be the rowid. With PRIMARY KEY(a, b) the key count is 2
        // and neither column counts as auto-increment; "id INTEGER PRIMARY KEY" counts 1 and does.
        if (primaryKey && dataType && qstricmp(dataType, "INTEGER") == 0) {
            auto counted = keyColumns.find(info.baseTable);
            if (counted == keyColumns.end()) {
                // The cache runs the key query once per table, not once per column. The const_cast
                // is needed because primaryKeyNames runs a query on the same connection while this
                // statement is prepared but not yet stepped.
                counted = keyColumns.insert(
                    info.baseTable,
                    int(const_cast<SqliteLink&>(link_).primaryKeyNames(info.baseTable, {}).size()));
            }
            info.autoIncrement = *counted == 1;
        }
    }
    // Copied out before the columns move into the store, because appendCell reads both vectors for
    // every cell.
    for (const ColumnInfo& c : columns) {
        kinds_.push_back(RowStore::kindOf(c.type));
        types_.push_back(c.type);
    }
    store_ = std::make_shared<RowStore>(std::move(columns));
}

SqliteResult::~SqliteResult() {
    // Also when the link is gone: its connection waits for this statement to close.
    sqlite3_finalize(stmt_);
}

// Chooses first by the column's kind and then by the storage class of this one value; a value that
// the kind cannot read becomes Null, except in a Boolean column.
void SqliteResult::appendCell(int i) {
    RowStore& store = *store_;
    const long column = i;
    const int stored = sqlite3_column_type(stmt_, i);
    if (stored == SQLITE_NULL) {
        store.appendNull(column);
        return;
    }
    const auto text = [&] {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        // A null text pointer becomes "" so that callers always get a valid pointer. The byte
        // count is read after the text, so it measures the converted form.
        return std::pair{t ? t : "", std::size_t(sqlite3_column_bytes(stmt_, i))};
    };
    switch (kinds_[std::size_t(i)]) {
    case RowStore::CellKind::Text: {
        // Blobs in binary columns become uppercase hex: bytes 0x0A 0xFF give "0AFF". A blob in any
        // other text column is read as text.
        if (stored == SQLITE_BLOB && isBinary(types_[std::size_t(i)])) {
            // Binary values as their hex digits, as the ODBC drivers give them.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            const QByteArray hex =
                QByteArray::fromRawData(bytes, sqlite3_column_bytes(stmt_, i)).toHex().toUpper();
            store.appendUtf8(column, hex.constData(), std::size_t(hex.size()));
            return;
        }
        const auto [t, length] = text();
        store.appendUtf8(column, t, length);
        return;
    }
    case RowStore::CellKind::Integer: {
        std::int64_t v = 0;
        bool ok = true;
        if (stored == SQLITE_INTEGER) {
            v = sqlite3_column_int64(stmt_, i);
        } else if (stored == SQLITE_FLOAT) {
            // 3.9 gives 3; text such as "abc" fails in integerOfText and becomes Null.
            ok = truncated(sqlite3_column_double(stmt_, i), v);
        } else {
            const auto [t, length] = text();
            ok = integerOfText(t, length, v);
        }
        if (ok) {
            store.appendInteger(column, v);
        } else {
            store.appendNull(column);
        }
        return;
    }
    case RowStore::CellKind::Boolean: {
        // Whatever is no number reads as false, as a bit column reads it.
        bool value = false;
        if (stored == SQLITE_INTEGER) {
            value = sqlite3_column_int64(stmt_, i) != 0;
        } else if (stored == SQLITE_FLOAT) {
            value = sqlite3_column_double(stmt_, i) != 0.0;
        } else {
            const auto [t, length] = text();
            double d = 0;
            // "0.0" reads as false, "2" as true and "abc" as false.
            value = CellText::real(t, length, d) && d != 0.0;
        }
        store.appendInteger(column, value ? 1 : 0);
        return;
    }
    case RowStore::CellKind::Double: {
        double v = 0;
        if (stored == SQLITE_INTEGER) {
            store.appendDouble(column, double(sqlite3_column_int64(stmt_, i)));
        } else if (stored == SQLITE_FLOAT) {
            store.appendDouble(column, sqlite3_column_double(stmt_, i));
        } else if (const auto [t, length] = text(); CellText::real(t, length, v)) {
            store.appendDouble(column, v);
        } else {
            store.appendNull(column);
        }
        return;
    }
    case RowStore::CellKind::Currency: {
        std::int64_t scaled = 0;
        if (stored == SQLITE_INTEGER) {
            const std::int64_t units = sqlite3_column_int64(stmt_, i);
            // Amounts are scaled by 10000 (5 becomes 50000), so any integer beyond about ±9.22e14
            // would overflow and becomes Null instead.
            if (units > std::numeric_limits<std::int64_t>::max() / 10000 ||
                units < std::numeric_limits<std::int64_t>::min() / 10000) {
                store.appendNull(column);
            } else {
                store.appendInteger(column, units * 10000);
            }
            return;
        }
        // A decimal as SQLite writes it, read exactly (a double would round some amounts).
        const auto [t, length] = text();
        // A value stored as a float also arrives here, as the text SQLite renders for it.
        if (CellText::currency(t, length, scaled)) {
            store.appendInteger(column, scaled);
        } else {
            store.appendNull(column);
        }
        return;
    }
    case RowStore::CellKind::Date: {
        std::int64_t encoded = 0;
        bool ok = false;
        if (stored == SQLITE_TEXT) {
            const auto [t, length] = text();
            // A time column parses only a time of day; other date columns parse a date and time.
            ok = types_[std::size_t(i)] == adDBTime ? CellText::timeOfDay(t, length, encoded)
                                                    : CellText::dateTime(t, length, encoded);
        } else if (stored != SQLITE_BLOB && types_[std::size_t(i)] != adDBTime) {
            // A number in a date column is a Julian day, as SQLite's julianday() gives it.
            const double day = sqlite3_column_double(stmt_, i);
            // Julian days begin at noon, so adding 0.5 counts from midnight: day 2451544.5 gives
            // 2451545 × 86400000 = 211813488000000 milliseconds. Numbers outside the range, and
            // any number in a time column, become Null.
            ok = day >= 1721425.5 && day < 5373484.5;
            if (ok) encoded = std::llround((day + 0.5) * double(msPerDay));
        }
        if (ok) {
            store.appendInteger(column, encoded);
        } else {
            store.appendNull(column);
        }
        return;
    }
    }
}

bool SqliteResult::read(long maxRows) {
    if (ended_) return true;
    // This is checked before stepping, so a statement whose link object is gone is never stepped.
    if (alive_.expired()) {
        raiseError(adErrInvalidConnection,
                   LostLink::message(u"La conexión con la que se leían las filas ya no existe."_s),
                   u"SQLite"_s);
    }
    const int n = int(store_->columnCount());
    // A maxRows of 0 or less reads nothing and returns false.
    for (long taken = 0; taken < maxRows; ++taken) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            finish();
            return true;
        }
        if (rc != SQLITE_ROW) link_.raiseFailure(rc);
        for (int i = 0; i < n; ++i)
            appendCell(i);
        store_->endRow();
        // Progress is reported every 4096 rows: at 4096, 8192 and so on.
        if ((store_->rowCount() & 4095) == 0) reportFetchProgress(long(store_->rowCount()));
    }
    return false;
}

void SqliteResult::finish() {
    // Later calls to read() return true at once, and the null stmt_ makes the destructor's
    // finalize do nothing.
    ended_ = true;
    // The read lock goes with the statement, at once: a writer waits for nothing more.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    // SQLite types an expression column (count(*), max(id)...) by its values, and declares none.
    if (typeExpressions_) store_->retypeExpressions();
    store_->squeeze();
}

} // namespace ado
