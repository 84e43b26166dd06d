/*
 * Connects the program's link interface to a SQLite database file through the sqlite3 C API.
 * open() configures the engine, opens the file and reads the catalog. Every later call compiles
 * its text through prepare(), which takes one statement at a time from a UTF-8 buffer and moves a
 * cursor past it, and reports errors through raiseFailure(), which turns the connection's last
 * error into a provider error record. execute() runs texts of several statements and hands a last
 * statement that has columns to a SqliteResult, which shares db_ through db() and raiseFailure().
 * run() binds typed parameters to one statement, and rows() serves the catalog queries of schema()
 * and primaryKeyNames().
 */
#include "SqliteLink.h"

#include "AdoTypes.h"
#include "OleDbCode.h"
#include "SchemaRowset.h"
#include "SqliteEngine.h"
#include "SqliteResult.h"
#include "StatementParameters.h"
#include "shared/RuntimeError.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// A statement finalized when it goes.
struct Statement {
    // Null when prepare found only blanks or comments; sqlite3_finalize accepts a null pointer, so
    // the destructor needs no check.
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// Reads the value in the storage class SQLite holds for this row. Texts and blobs both fall to the
// default branch and are read as UTF-8 with their byte length, so a zero byte inside does not cut
// them short.
Variant valueOf(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER:
        return Variant(static_cast<long long>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(stmt, column));
    default:
        return Variant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column)));
    }
}

} // namespace

SqliteLink::SqliteLink(const ProviderSettings& settings, Errors* errors, long commandTimeout)
    : Link(settings, errors, commandTimeout) {}

// When open() throws after sqlite3_open_v2 has filled db_ with a failed handle, this is what
// releases it; a null db_ is accepted too.
SqliteLink::~SqliteLink() {
    // A result still being read keeps its statement: the connection then closes when the last
    // statement is finalized.
    sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteLink> SqliteLink::open(const ProviderSettings& settings, Errors* errors,
                                             long commandTimeout) {
    prepareSqliteEngine();
    // Built with new because the constructor is private, out of make_unique's reach; from here the
    // unique_ptr closes the connection if a later step throws.
    std::unique_ptr<SqliteLink> link(new SqliteLink(settings, errors, commandTimeout));
    // Read and write, never create: a missing file is a connection failure.
    const int rc = sqlite3_open_v2(QFile::encodeName(settings.databaseFile).constData(), &link->db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite leaves the handle null only when it could not allocate the connection. Otherwise
        // the handle carries the error message, which raiseFailure reads.
        if (!link->db_) throw std::bad_alloc();
        link->raiseFailure(rc);
    }
    // From here the codes returned by calls are extended codes too; raiseFailure masks them with
    // 0xff where only the primary code counts.
    sqlite3_extended_result_codes(link->db_, 1);
    // The setting is in seconds and SQLite wants milliseconds: 30 becomes 30000. A lock held
    // longer than that makes the call fail with SQLITE_BUSY.
    sqlite3_busy_timeout(link->db_, settings.lockTimeoutSeconds * 1000);
    link->opened();
    // SQLite opens any file without reading it: a file that is no database, or one locked by
    // another process, would only show at the first statement. Reading the catalog now makes
    // either a connection failure, where the operator can act on it.
    link->rows("SELECT count(*) FROM sqlite_master", {});
    return link;
}

// The connection's own extended code and message are preferred over rc, because they describe the
// failure in full. For example, a UNIQUE violation gives 2067 (SQLITE_CONSTRAINT_UNIQUE); 2067 &
// 0xff is 19, SQLITE_CONSTRAINT, so the record gets SQLState 23000 and adErrIntegrity while
// NativeError keeps 2067.
void SqliteLink::raiseFailure(int rc) const {
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    const int primary = code & 0xff;
    ProviderError e;
    e.NativeError = code;
    e.Description =
        db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Only constraint failures get 23000; every other code reports HY000, and every code other
    // than constraint or auth takes its number from oleDbCodeFor.
    e.SQLState = primary == SQLITE_CONSTRAINT ? u"23000"_s : u"HY000"_s;
    e.Number = primary == SQLITE_CONSTRAINT ? adErrIntegrity
               : primary == SQLITE_AUTH     ? adErrPermissionDenied
                                            : oleDbCodeFor(e.SQLState, code, e.Description);
    e.Source = source();
    Failure failure;
    // Tested on the primary code, so every extended busy or locked variant is marked as a lock
    // wait as well.
    failure.lockWait = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    failure.records.push_back(std::move(e));
    raise(std::move(failure));
}

// sqlite3_prepare_v2 gets the byte length from `at` to the end and compiles only the first
// statement in it, setting tail just past that statement. When only blanks or comments remain, it
// succeeds with a null statement.
sqlite3_stmt* SqliteLink::prepare(const QByteArray& sql, const char*& at) const {
    const char* end = sql.constData() + sql.size();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, at, int(end - at), &stmt, &tail);
    if (rc != SQLITE_OK) raiseFailure(rc);
    at = tail ? tail : end;
    return stmt;
}

// Only the first statement of `sql` is run; the cursor that prepare moves is not used again.
// Parameters bind as texts in order, the first to ?1.
std::vector<std::vector<Variant>> SqliteLink::rows(const char* sql,
                                                   const std::vector<QString>& params) {
    checkDatabaseFile();
    const QByteArray text(sql);
    const char* at = text.constData();
    Statement stmt{prepare(text, at)};
    for (std::size_t i = 0; i < params.size(); ++i) {
        const QByteArray value = params[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `value` is
        // destroyed at the end of each pass.
        sqlite3_bind_text(stmt.handle, int(i + 1), value.constData(), int(value.size()),
                          SQLITE_TRANSIENT);
    }
    std::vector<std::vector<Variant>> found;
    for (;;) {
        const int rc = sqlite3_step(stmt.handle);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) raiseFailure(rc);
        std::vector<Variant>& row = found.emplace_back();
        for (int c = 0; c < sqlite3_column_count(stmt.handle); ++c)
            row.push_back(valueOf(stmt.handle, c));
    }
    return found;
}

void SqliteLink::exec(const char* sql) {
    rows(sql, {});
}

namespace {

// Whether nothing but blanks, comments and semicolons is left of a text.
bool nothingLeft(const char* at, const char* end) {
    while (at < end) {
        if (*at == ';' || std::isspace(static_cast<unsigned char>(*at))) {
            ++at;
        } else if (end - at >= 2 && at[0] == '-' && at[1] == '-') {
            // The newline that ends the comment is left for the blank branch to consume.
            while (at < end && *at != '\n')
                ++at;
        } else if (end - at >= 2 && at[0] == '/' && at[1] == '*') {
            const char* close = std::search(at + 2, end, "*/", "*/" + 2);
            at = close == end ? end : close + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<LinkResult> SqliteLink::execute(const QString& sql, long* affected,
                                                bool typeExpressions) {
    checkDatabaseFile();
    // -1 stays when the result has rows, meaning there is no count; the other paths overwrite it.
    if (affected) *affected = -1;
    const QByteArray text = sql.toUtf8();
    const char* at = text.constData();
    const char* end = text.constData() + text.size();
    // The connection's running total counts changes from every statement in the text: an INSERT of
    // 3 rows followed by an UPDATE of 2 reports 5.
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db_);
    // A text of several statements runs them in order, each before the next is compiled (it may
    // need what the one before made); the last one's rows are the result.
    Statement current{prepare(text, at)};
    // Every statement followed by more text is stepped to the end and its rows are dropped. The
    // loop stops at the last statement, or at the first null handle.
    while (current.handle && !nothingLeft(at, end)) {
        for (int rc = sqlite3_step(current.handle); rc != SQLITE_DONE;
             rc = sqlite3_step(current.handle)) {
            if (rc != SQLITE_ROW) raiseFailure(rc);
        }
        // The next statement is prepared before the current one is finalized. If prepare throws,
        // current still holds the old handle and its destructor finalizes it.
        sqlite3_finalize(std::exchange(current.handle, prepare(text, at)));
    }
    // Reached only when the text held no statement at all, which reports 0 changes.
    if (!current.handle) {
        if (affected) *affected = long(sqlite3_total_changes64(db_) - changesBefore);
        return nullptr;
    }
    // Any statement with columns becomes a result, even one that yields no rows. The handle is
    // taken out of current so that only the result finalizes it.
    if (sqlite3_column_count(current.handle) > 0) {
        sqlite3_stmt* stmt = std::exchange(current.handle, nullptr);
        return std::make_unique<SqliteResult>(*this, stmt, typeExpressions);
    }
    for (int rc = sqlite3_step(current.handle); rc != SQLITE_DONE;
         rc = sqlite3_step(current.handle)) {
        if (rc != SQLITE_ROW) raiseFailure(rc);
    }
    if (affected) *affected = long(sqlite3_total_changes64(db_) - changesBefore);
    return nullptr;
}

// Binds the parameters in the order of params.values(), numbering them from 1, to the first
// statement of `sql` only. It returns SQLite's count of rows changed by the most recently
// completed insert, update or delete.
long SqliteLink::run(const QString& sql, const StatementParameters& params, Variant* firstValue) {
    checkDatabaseFile();
    const QByteArray text = sql.toUtf8();
    const char* at = text.constData();
    Statement stmt{prepare(text, at)};
    // An empty statement binds nothing and changes nothing.
    if (!stmt.handle) return 0;
    int number = 0;
    for (const StatementParameters::Value& v : params.values()) {
        ++number;
        int rc = SQLITE_OK;
        if (v.null) {
            rc = sqlite3_bind_null(stmt.handle, number);
        } else {
            switch (v.kind) {
            case RowStore::CellKind::Text: {
                const QByteArray value = v.text.toUtf8();
                rc = sqlite3_bind_text(stmt.handle, number, value.constData(), int(value.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            case RowStore::CellKind::Integer:
            case RowStore::CellKind::Boolean:
                // Booleans arrive as 0 or 1 in `integer`, as StatementParameters::add stores them.
                rc = sqlite3_bind_int64(stmt.handle, number, v.integer);
                break;
            case RowStore::CellKind::Double:
                rc = sqlite3_bind_double(stmt.handle, number, v.real);
                break;
            case RowStore::CellKind::Currency: {
                // The exact amount, as a decimal text the column's affinity makes a number of.
                const QByteArray value = StatementParameters::currencyText(v.integer);
                rc = sqlite3_bind_text(stmt.handle, number, value.constData(), int(value.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            case RowStore::CellKind::Date: {
                // SQLite keeps its dates as texts, compared as texts.
                const QByteArray value = StatementParameters::dateText(v.adoType, v.date).toUtf8();
                rc = sqlite3_bind_text(stmt.handle, number, value.constData(), int(value.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) raiseFailure(rc);
    }
    bool first = true;
    for (;;) {
        const int rc = sqlite3_step(stmt.handle);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) raiseFailure(rc);
        // Only the first row's first column is taken, and only when it is not Null; otherwise
        // *firstValue keeps what it held.
        if (first && firstValue) {
            const Variant value = valueOf(stmt.handle, 0);
            if (!value.isNull()) *firstValue = value;
        }
        first = false;
    }
    return long(sqlite3_changes64(db_));
}

void SqliteLink::beginTransaction() {
    exec("BEGIN");
}

void SqliteLink::commitTransaction() {
    exec("COMMIT");
}

void SqliteLink::rollBackTransaction() {
    // SQLite may have ended the transaction itself on an error (a full disk, a busy rollback):
    // then there is nothing left to roll back.
    if (sqlite3_get_autocommit(db_)) return;
    exec("ROLLBACK");
}

// SQLite leaves autocommit mode exactly while a transaction is open.
bool SqliteLink::transactionOpen() const {
    return !sqlite3_get_autocommit(db_);
}

// The schema argument is not used. Rows with pk > 0 are the key's columns, and pk is their place
// in the key: with PRIMARY KEY(b, a), b comes first.
QStringList SqliteLink::primaryKeyNames(const QString& table, const QString&) {
    QStringList names;
    for (const std::vector<Variant>& row :
         rows("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk", {table}))
        names << row[0].toDisplayString();
    return names;
}

std::shared_ptr<RowStore> SqliteLink::schema(const SchemaRequest& request) {
    // Names are compared as SQLite compares them, without regard to case; the rows are checked
    // again the same way on every provider.
    if (request.queryType == adSchemaTables) {
        // The ESCAPE makes the underscore literal, so only names that start with "sqlite_" are
        // left out; upper() turns the types into TABLE and VIEW.
        auto result = SchemaRowset::tables();
        for (const std::vector<Variant>& row :
             rows("SELECT name, upper(type) FROM sqlite_master WHERE type IN ('table', 'view') "
                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                  {})) {
            if (!SchemaRowset::matches(row[0], request.table) ||
                !SchemaRowset::matches(row[1], request.tableType))
                continue;
            SchemaRowset::appendTable(*result, Variant::null(), Variant::null(),
                                      row[0].toDisplayString(), row[1].toDisplayString());
        }
        return result;
    }
    auto result = SchemaRowset::columns();
    // With a table name, the SQL selects it by name without regard to case and does not exclude
    // internal tables. Without one, every table and view except the internal ones is listed.
    const char* const sql =
        request.table.isEmpty()
            ? "SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value "
              "FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
              "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
              "ORDER BY m.name, p.cid"
            : "SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value "
              "FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
              "WHERE m.type IN ('table', 'view') AND m.name = ?1 COLLATE NOCASE "
              "ORDER BY m.name, p.cid";
    // The parameter list is given only to the query that has ?1.
    const std::vector<QString> table =
        request.table.isEmpty() ? std::vector<QString>{} : std::vector<QString>{request.table};
    for (const std::vector<Variant>& row : rows(sql, table)) {
        if (!SchemaRowset::matches(row[0], request.table) ||
            !SchemaRowset::matches(row[2], request.column))
            continue;
        SchemaRowset::Column c;
        c.catalog = Variant::null();
        c.schema = Variant::null();
        c.table = row[0].toDisplayString();
        c.name = row[2].toDisplayString();
        // cid counts from 0 and the ordinal from 1: cid 0 becomes ordinal 1.
        c.ordinal = long(row[1].toInt64()) + 1;
        c.defaultValue = row[5];
        // The notnull flag is 0 for a column that accepts Null.
        c.nullable = row[4].toInt64() == 0;
        c.type = ColumnType::ofSqlite(row[3].toDisplayString());
        c.precision = Variant(c.type.definedSize);
        c.scale = Variant::null();
        SchemaRowset::appendColumn(*result, c);
    }
    return result;
}

} // namespace ado
