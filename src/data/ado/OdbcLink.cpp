/*
 * Provides the Link interface over ODBC. open builds the environment and connection handles and
 * connects with the settings' connection string, then reads what the driver can do and probes a
 * SQLite file. Every ODBC call passes through check, which turns a failure into the handle's
 * diagnostic records. raise sorts those records into a Failure (dead link, lock wait) for
 * Link::raise. Each statement comes from newStatement, which checks the SQLite file and sets the
 * command time-out. execute hands rows to an OdbcResult that reads them in steps; run binds "?"
 * parameters and can fetch a new key. Transactions switch autocommit, and the catalog calls build
 * primary keys and schema rowsets.
 */
#include "OdbcLink.h"

#include "AdoTypes.h"
#include "OdbcResult.h"
#include "OleDbCode.h"
#include "SchemaRowset.h"
#include "SqliteEngine.h"
#include "StatementParameters.h"
#include "shared/RuntimeError.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <sqlucode.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// Set before connecting and Optional, so a driver without login time-outs connects without a
// limit.
constexpr SQLUINTEGER loginTimeoutSeconds = 15; // ADO's ConnectionTimeout default

// unixODBC says IM002 for a driver missing from odbcinst.ini, and "Can't open lib" (01000) for
// a name that is not there and is not a library file either.
bool driverMissing(const std::vector<ProviderError>& records) {
    // One matching record anywhere in the list is enough; the driver manager's record need not
    // come first.
    for (const ProviderError& e : records) {
        if (e.SQLState == u"IM002"_s ||
            e.Description.contains(u"Can't open lib"_s, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether the driver gives a text asked for as SQL_C_CHAR in UTF-8. SQLite's always does.
// PostgreSQL's Unicode driver gives it in the encoding of the program's locale as it stands when
// the connection opens: UTF-8 under the operators' locales (es_AR.UTF-8), but not under "C",
// where anything beyond ASCII would be lost.
bool utf8Texts(const ProviderSettings& settings) {
    // SQLite gives true, and any dialect other than PostgreSQL gives false. PostgreSQL gives true
    // only with a driver whose name contains "Unicode" and a UTF-8 codeset.
    if (settings.dialect == Dialect::SQLite) return true;
    if (settings.dialect != Dialect::PostgreSQL ||
        !settings.driver.contains(u"Unicode"_s, Qt::CaseInsensitive))
        return false;
    // Reads the codeset of the program's locale as it stands now, which is why this runs while the
    // connection opens. Both the "UTF-8" and "UTF8" spellings are accepted, in any case.
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "UTF8") == 0);
}

// An empty value goes to the catalog functions as a null pointer, which they take as no
// restriction at all.
SQLWCHAR* restriction(const QString& value) {
    return value.isEmpty() ? nullptr : wide(value);
}

// Length 0 goes with the null pointer; otherwise SQL_NTS marks a null-terminated text.
SQLSMALLINT restrictionLength(const QString& value) {
    return value.isEmpty() ? 0 : SQLSMALLINT(SQL_NTS);
}

} // namespace

// `driver_` becomes the source of every record this link reads.
OdbcLink::OdbcLink(const ProviderSettings& settings, Errors* errors, long commandTimeout)
    : Link(settings, errors, commandTimeout), driver_(settings.driver) {}

// Resets the connection before the environment it was allocated from; the environment handle must
// outlive it.
OdbcLink::~OdbcLink() {
    // Statements go before their connection; the handles free themselves in that order.
    dbc_.reset();
    env_.reset();
}

// The order matters: environment, ODBC 3 behaviour, connection handle, login time-out, connect,
// then the capability reads. The link counts as open only once the connect succeeds.
std::unique_ptr<OdbcLink> OdbcLink::open(const ProviderSettings& settings, Errors* errors,
                                         long commandTimeout, const QString& defaultDatabase) {
    std::unique_ptr<OdbcLink> link(new OdbcLink(settings, errors, commandTimeout));
    OdbcLink& odbc = *link;
    SQLHANDLE env = SQL_NULL_HANDLE;
    // If the allocation fails, `env` stays null, so no records can be read from it.
    odbc.check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV, env);
    odbc.env_ = OdbcHandle(SQL_HANDLE_ENV, env);
    // The ODBC version has to be set on the environment before any connection handle is allocated
    // from it.
    odbc.check(
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        odbc.env_);
    SQLHANDLE dbc = SQL_NULL_HANDLE;
    odbc.check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), odbc.env_);
    odbc.dbc_ = OdbcHandle(SQL_HANDLE_DBC, dbc);
    // The login time-out is only honoured when it is set before the connect.
    odbc.check(SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                                  reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds)), 0),
               odbc.dbc_, OdbcAccept::Optional);

    if (settings.dialect == Dialect::SQLite) prepareSqliteEngine();
    // A failed connect has already put its records into Errors through raise, so the handler reads
    // them back from there to see whether the driver is missing.
    try {
        odbc.check(SQLDriverConnectW(dbc, nullptr, wide(settings.odbcString), SQL_NTS, nullptr, 0,
                                     nullptr, SQL_DRIVER_NOPROMPT),
                   odbc.dbc_);
    } catch (const RuntimeError&) {
        std::vector<ProviderError> records;
        for (long i = 0; i < errors->Count(); ++i)
            records.push_back(errors->Item(i));
        // Any other connect failure propagates unchanged.
        if (!driverMissing(records)) throw;
        // The driver manager's own words ("Can't open lib") do not say what to do about it.
        records.insert(
            records.begin(),
            ProviderError{
                u"IM002"_s, adErrUnspecified,
                u"No está instalado el controlador ODBC \"%1\" para el proveedor %2. "
                u"Instálelo, o indique el nombre del controlador instalado en la variable "
                u"de entorno %3."_s.arg(settings.driver,
                                        settings.provider.isEmpty() ? u"SQLOLEDB"_s
                                                                    : settings.provider,
                                        settings.driverVariable),
                0, settings.driver});
        // Raised again with the added record first, so its text becomes the message. The
        // connection is not marked connected yet, so this cannot count as a lost link.
        odbc.raise(std::move(records));
    }
    // Only from here on can raise ask the driver whether the link died. opened() also notes the
    // SQLite file's identity for newStatement's checks.
    odbc.dbc_.setConnected(true);
    odbc.opened();

    // The capability read is Optional: a driver that does not answer leaves both flags as they
    // were.
    SQLUINTEGER extensions = 0;
    if (odbc.check(
            SQLGetInfoW(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr),
            odbc.dbc_, OdbcAccept::Optional)) {
        odbc.getDataAnyColumn_ = (extensions & SQL_GD_ANY_COLUMN) != 0;
        odbc.getDataBound_ = (extensions & SQL_GD_BOUND) != 0;
    }
    // Decided now, because utf8Texts reads the locale as it stands while the connection opens.
    odbc.textsInUtf8_ = utf8Texts(settings);
    if (settings.dialect == Dialect::SQLite) {
        // The driver opens any file without reading it: a file that is no database, or one
        // locked by another process, would only show at the first statement. Reading the
        // catalog now makes either a connection failure, where the operator can act on it.
        OdbcHandle probe = odbc.newStatement();
        // The probe goes through newStatement and check, so an unreadable or locked file raises
        // here, while open is still running.
        odbc.check(
            SQLExecDirectW(probe.get(), wide(u"SELECT count(*) FROM sqlite_master"_s), SQL_NTS),
            probe);
        odbc.check(SQLFetch(probe.get()), probe, OdbcAccept::SuccessOrNoData);
    }
    // When the server refuses the default database, setCurrentCatalog raises and open fails with
    // it.
    if (settings.dialect == Dialect::SqlServer && !defaultDatabase.isEmpty())
        odbc.setCurrentCatalog(defaultDatabase);
    return link;
}

// Reads records 1, 2, … until a read fails. A message longer than 1024 units is re-read into
// length + 1 units, and the text is capped at the buffer less its terminator. Each record is
// mapped to an OLE DB code and given the driver's name as its source.
std::vector<ProviderError> OdbcLink::diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const {
    std::vector<ProviderError> records;
    if (handle == SQL_NULL_HANDLE) return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> message(1024);
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(std::size_t(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, i, state, &native, message.data(),
                                SQLSMALLINT(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break; // SQL_NO_DATA: no more records
        ProviderError e;
        e.SQLState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        e.NativeError = long(native);
        e.Description =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()),
                               std::min<qsizetype>(length, qsizetype(message.size()) - 1));
        e.Number = oleDbCodeFor(e.SQLState, e.NativeError, e.Description);
        e.Source = driver_;
        records.push_back(std::move(e));
    }
    return records;
}

// Gathers what the link layer needs to choose a message. Link::raise does the rest: filling
// Errors, flagging a lost link, and throwing.
void OdbcLink::raise(std::vector<ProviderError> records) const {
    Failure failure;
    // Drivers that keep track of their link say so when asked (psqlODBC, FreeTDS); the others
    // answer nothing, which is no.
    if (dbc_.connected()) {
        // Asked only once connected; before that a failure is a failed connect, never a dead link.
        // A driver that refuses the attribute leaves it false.
        SQLUINTEGER dead = SQL_CD_FALSE;
        const SQLRETURN rc =
            SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr);
        failure.linkGone = SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
    }
    if (!records.empty()) {
        const ProviderError& first = records.front();
        // Only the first record counts. A SQLite record with native code 5 or 6 and "locked" in
        // its text is a lock wait, and so is a PostgreSQL record with state 55P03.
        failure.lockWait =
            (dialect() == Dialect::SQLite && (first.NativeError == 5 || first.NativeError == 6) &&
             first.Description.contains(u"locked"_s, Qt::CaseInsensitive)) ||
            (dialect() == Dialect::PostgreSQL && first.SQLState == u"55P03"_s);
    }
    failure.records = std::move(records);
    Link::raise(std::move(failure));
}

// True on success or success with info, and false on SQL_NO_DATA unless only Success is accepted.
// With Optional, any other failure gives false. An invalid handle always raises with a record of
// its own; any other failure raises with the handle's records.
bool OdbcLink::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                     OdbcAccept accept) const {
    switch (rc) {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
        return true;
    case SQL_NO_DATA:
        if (accept != OdbcAccept::Success) return false;
        break;
    case SQL_INVALID_HANDLE:
        raise({ProviderError{u"HY000"_s, adErrUnspecified,
                             u"Identificador ODBC no válido (error interno del programa)."_s, 0,
                             driver_}});
    default:
        if (accept == OdbcAccept::Optional) return false;
        break;
    }
    raise(diagnostics(handleType, handle));
}

bool OdbcLink::check(SQLRETURN rc, const OdbcHandle& handle, OdbcAccept accept) const {
    return check(rc, handle.type(), handle.get(), accept);
}

// The file check comes before any handle is made, so a moved SQLite file raises the lost-link
// error even for a catalog call.
OdbcHandle OdbcLink::newStatement() const {
    checkDatabaseFile();
    SQLHANDLE h = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h), dbc_);
    OdbcHandle stmt(SQL_HANDLE_STMT, h);
    // A driver without query time-outs still runs the statement, only without the limit.
    if (commandTimeout() > 0) {
        check(SQLSetStmtAttrW(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(SQLULEN(commandTimeout())), 0),
              stmt, OdbcAccept::Optional);
    }
    return stmt;
}

std::unique_ptr<LinkResult> OdbcLink::execute(const QString& sql, long* affected,
                                              bool typeExpressions) {
    // Preset, so a statement that returns rows leaves `affected` at -1.
    if (affected) *affected = -1;
    OdbcHandle stmt = newStatement();
    // Forward-only and read-only on the driver's side whatever the recordset will allow: the
    // rows are read once, in order, and that is the statement SQLite's driver streams instead of
    // loading the whole result first.
    check(SQLSetStmtAttrW(stmt.get(), SQL_ATTR_CURSOR_TYPE,
                          reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0),
          stmt, OdbcAccept::Optional);
    check(SQLSetStmtAttrW(stmt.get(), SQL_ATTR_CONCURRENCY,
                          reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0),
          stmt, OdbcAccept::Optional);
    // SQL_NO_DATA (a searched UPDATE or DELETE that matched nothing) makes `ran` false. Columns
    // and count then stay 0, and `affected` becomes 0.
    const bool ran =
        check(SQLExecDirectW(stmt.get(), wide(sql), SQL_NTS), stmt, OdbcAccept::SuccessOrNoData);
    SQLSMALLINT columns = 0;
    if (ran) check(SQLNumResultCols(stmt.get(), &columns), stmt);
    // The result takes over the statement handle, which stays open on the link until the result
    // ends or is dropped.
    if (columns > 0) return std::make_unique<OdbcResult>(*this, std::move(stmt), typeExpressions);
    SQLLEN count = 0;
    if (ran) check(SQLRowCount(stmt.get(), &count), stmt);
    if (affected) *affected = long(count);
    return nullptr;
}

// True only for SQLite and PostgreSQL; every other dialect runs one statement at a time while a
// result is read.
bool OdbcLink::readsBesideOtherStatements() const {
    return dialect() == Dialect::SQLite || dialect() == Dialect::PostgreSQL;
}

// The driver keeps pointers to each buffer and indicator until the statement executes. Both outer
// vectors are therefore sized once, before the first bind, and must live in the caller until
// SQLExecute has run.
void OdbcLink::bind(const OdbcHandle& stmt, const StatementParameters& params,
                    std::vector<std::vector<char>>& buffers,
                    std::vector<SQLLEN>& indicators) const {
    const std::vector<StatementParameters::Value>& values = params.values();
    buffers.resize(values.size());
    indicators.resize(values.size());
    const auto putText = [](std::vector<char>& data, SQLLEN& indicator, const QString& text) {
        // Copies the UTF-16 units plus a zero terminator; the indicator holds the byte length
        // without it. The column size is the length in characters, at least 1: "Pérez" gives a
        // 12-byte buffer, indicator 10 and size 5, and an empty text gives size 1.
        const std::size_t bytes = std::size_t(text.size()) * sizeof(char16_t);
        data.assign(bytes + sizeof(char16_t), 0);
        std::memcpy(data.data(), text.utf16(), bytes);
        indicator = SQLLEN(bytes);
        return std::max<SQLULEN>(1, SQLULEN(text.size()));
    };
    // Copies the bytes together with QByteArray's terminating null; the indicator leaves that null
    // out.
    const auto putBytes = [](std::vector<char>& data, SQLLEN& indicator, const QByteArray& text) {
        data.assign(text.constData(), text.constData() + text.size() + 1);
        indicator = SQLLEN(text.size());
    };
    // Raw bytes of a fixed-size value, such as a 64-bit integer, a double, a byte or a timestamp
    // struct.
    const auto putValue = [](std::vector<char>& data, SQLLEN& indicator, const auto& value) {
        data.resize(sizeof value);
        std::memcpy(data.data(), &value, sizeof value);
        indicator = SQLLEN(sizeof value);
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const StatementParameters::Value& v = values[i];
        std::vector<char>& data = buffers[i];
        SQLLEN& indicator = indicators[i];
        // Text is the default, and a Boolean keeps the size of 1.
        SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, digits = 0;
        SQLULEN size = 1;
        switch (v.kind) {
        case RowStore::CellKind::Text:
            size = putText(data, indicator, v.text);
            // Binary text goes as VARBINARY. Longer than 4000 characters (5000, say) it goes as a
            // long Unicode text, and otherwise as WVARCHAR.
            sqlType = v.binary ? SQL_VARBINARY : (size > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
            break;
        case RowStore::CellKind::Integer:
            putValue(data, indicator, SQLBIGINT(v.integer));
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            // 19 decimal digits, the most a signed 64-bit value has.
            size = 19;
            break;
        case RowStore::CellKind::Double:
            if (dialect() == Dialect::PostgreSQL) {
                // psqlODBC writes a double with 17 digits and leaves its type to the server,
                // which takes it as the column's.
                putBytes(data, indicator, StatementParameters::doubleText(v.real));
                cType = SQL_C_CHAR;
                sqlType = SQL_DOUBLE;
                size = 17;
                break;
            }
            putValue(data, indicator, v.real);
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            // Fifteen significant digits as the column size of a double.
            size = 15;
            break;
        case RowStore::CellKind::Currency:
            // The exact amount as a decimal text: a double would round some amounts on the way.
            putBytes(data, indicator, StatementParameters::currencyText(v.integer));
            cType = SQL_C_CHAR;
            sqlType = SQL_DECIMAL;
            size = 19;
            digits = 4;
            break;
        case RowStore::CellKind::Boolean:
            // Any non-zero value becomes 1, and zero stays 0.
            putValue(data, indicator, static_cast<unsigned char>(v.integer != 0));
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            break;
        case RowStore::CellKind::Date:
            // On SQLite a null date becomes an empty text, which the null indicator below then
            // overrides.
            if (dialect() == Dialect::SQLite) {
                // SQLite keeps its dates as texts, compared as texts.
                size =
                    putText(data, indicator,
                            v.null ? QString() : StatementParameters::dateText(v.adoType, v.date));
                break;
            }
            // A null date leaves the struct all zeros; only the indicator says it is null.
            SQL_TIMESTAMP_STRUCT ts = {};
            if (!v.null) {
                ts.year = SQLSMALLINT(v.date.date().year());
                ts.month = SQLUSMALLINT(v.date.date().month());
                ts.day = SQLUSMALLINT(v.date.date().day());
                ts.hour = SQLUSMALLINT(v.date.time().hour());
                ts.minute = SQLUSMALLINT(v.date.time().minute());
                ts.second = SQLUSMALLINT(v.date.time().second());
                // Milliseconds become nanoseconds, so 250 ms gives 250000000.
                ts.fraction = SQLUINTEGER(v.date.time().msec()) * 1000000u;
            }
            putValue(data, indicator, ts);
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 23;
            digits = 3;
            break;
        }
        // Null overrides the length a helper set, while the buffer stays bound as it is.
        if (v.null) indicator = SQL_NULL_DATA;
        // ODBC numbers parameters from 1, so value i binds to marker i + 1.
        check(SQLBindParameter(stmt.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                               size, digits, data.data(), SQLLEN(data.size()), &indicator),
              stmt);
    }
}

// Prepares the statement, binds the parameters into buffers local to this call, and executes.
// SQL_NO_DATA leaves the count at 0.
long OdbcLink::run(const QString& sql, const StatementParameters& params, Variant* firstValue) {
    OdbcHandle stmt = newStatement();
    check(SQLPrepareW(stmt.get(), wide(sql), SQL_NTS), stmt);
    std::vector<std::vector<char>> buffers;
    std::vector<SQLLEN> indicators;
    bind(stmt, params, buffers, indicators);
    SQLLEN count = 0;
    if (check(SQLExecute(stmt.get()), stmt, OdbcAccept::SuccessOrNoData))
        check(SQLRowCount(stmt.get(), &count), stmt);
    // Without `firstValue`, any result the statement returns is left unread.
    if (!firstValue) return long(count);
    // The key comes as the statement's result (INSERT ... RETURNING) or, on SQL Server, as the
    // result of the query that follows the INSERT in its batch (SCOPE_IDENTITY only sees its own
    // batch), after the INSERT's count.
    do {
        // In a do-while, `continue` jumps to the condition. A result with no columns (the INSERT's
        // count) therefore moves on only under ScopeIdentity. For "INSERT …; SELECT
        // SCOPE_IDENTITY()", the first result has 0 columns, SQLMoreResults advances, and the
        // second gives the key.
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(stmt.get(), &columns), stmt);
        if (columns == 0) continue;
        if (check(SQLFetch(stmt.get()), stmt, OdbcAccept::SuccessOrNoData)) {
            SQLBIGINT key = 0;
            SQLLEN indicator = 0;
            // Read as a 64-bit integer. A null key, or no row at all, leaves `firstValue` as it
            // was.
            check(SQLGetData(stmt.get(), 1, SQL_C_SBIGINT, &key, sizeof key, &indicator), stmt);
            if (indicator != SQL_NULL_DATA) *firstValue = Variant(static_cast<long long>(key));
        }
        break;
    } while (newKey() == NewKey::ScopeIdentity &&
             check(SQLMoreResults(stmt.get()), stmt, OdbcAccept::SuccessOrNoData));
    return long(count);
}

// With autocommit off, the driver opens a transaction with the next statement and holds it until
// SQLEndTran.
void OdbcLink::beginTransaction() {
    check(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          dbc_);
}

void OdbcLink::commitTransaction() {
    // When the commit fails, check raises before autocommit is turned back on, so the transaction
    // stays open for the caller to roll back.
    check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT), dbc_);
    check(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          dbc_);
}

void OdbcLink::rollBackTransaction() {
    // Autocommit comes back on only after a successful rollback.
    check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK), dbc_);
    check(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          dbc_);
}

QStringList OdbcLink::primaryKeyNames(const QString& table, const QString& schema) {
    QStringList names;
    OdbcHandle stmt = newStatement();
    // The schema is left out for SQLite.
    const QString schemaArg = dialect() == Dialect::SQLite ? QString() : schema;
    // Optional: a driver that refuses the call gives an empty list, as for a table without a
    // primary key.
    const bool answered = check(SQLPrimaryKeysW(stmt.get(), nullptr, 0, restriction(schemaArg),
                                                restrictionLength(schemaArg), wide(table), SQL_NTS),
                                stmt, OdbcAccept::Optional);
    if (!answered) return names;
    // COLUMN_NAME is the fourth column, KEY_SEQ the fifth.
    std::vector<std::pair<long, QString>> named;
    for (;;) {
        if (!check(SQLFetch(stmt.get()), stmt, OdbcAccept::SuccessOrNoData)) break;
        SQLWCHAR name[256] = {};
        SQLLEN nameLength = 0;
        SQLINTEGER sequence = 0;
        SQLLEN sequenceLength = 0;
        // Names longer than the 256-unit buffer come back truncated.
        check(SQLGetData(stmt.get(), 4, SQL_C_WCHAR, name, sizeof name, &nameLength), stmt);
        check(SQLGetData(stmt.get(), 5, SQL_C_SLONG, &sequence, sizeof sequence, &sequenceLength),
              stmt);
        // A row without a column name is skipped.
        if (nameLength == SQL_NULL_DATA) continue;
        // Bytes become UTF-16 units, capped at 255. A negative length (SQL_NO_TOTAL) becomes 0
        // through the max below.
        const qsizetype length = std::min<qsizetype>(nameLength / qsizetype(sizeof(SQLWCHAR)), 255);
        named.emplace_back(long(sequence),
                           QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                              std::max<qsizetype>(length, 0)));
    }
    // Ordered by KEY_SEQ because drivers list the rows in their own order. For a key on (b, a)
    // with b second, a comes first.
    std::sort(named.begin(), named.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : named)
        names << entry.second;
    return names;
}

std::shared_ptr<RowStore> OdbcLink::schema(const SchemaRequest& request) {
    OdbcHandle stmt = newStatement();
    // ODBC's arguments are patterns ("_" matches any character): the rows are checked again.
    const QString& catalog = request.catalog;
    const QString& schemaName = request.schema;
    const QString& table = request.table;
    if (request.queryType == adSchemaTables) {
        const QString& type = request.tableType;
        // Rows come back as TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE and REMARKS, which are
        // columns 0 to 4 of the store.
        check(SQLTablesW(stmt.get(), (restriction(catalog)), restrictionLength(catalog),
                         (restriction(schemaName)), restrictionLength(schemaName),
                         (restriction(table)), restrictionLength(table), (restriction(type)),
                         restrictionLength(type)),
              stmt);
        // Reads until read reports the end, so the store holds every row before the filter below
        // runs.
        OdbcResult found(*this, std::move(stmt), false);
        while (!found.read(std::numeric_limits<long>::max())) {
        }
        const RowStore& rows = *found.store();
        auto result = SchemaRowset::tables();
        for (long r = 0; r < rows.rowCount(); ++r) {
            // Only the table name is checked again against the exact request; the schema and type
            // restrictions are left to the driver.
            if (!SchemaRowset::matches(rows.value(r, 2), table)) continue;
            SchemaRowset::appendTable(*result, rows.value(r, 0), rows.value(r, 1),
                                      rows.value(r, 2).toDisplayString(),
                                      rows.value(r, 3).toDisplayString(), rows.value(r, 4));
        }
        return result;
    }
    const QString& column = request.column;
    // Columns are read the same way as tables: everything first, then filtered on the exact table
    // and column names.
    check(SQLColumnsW(stmt.get(), (restriction(catalog)), restrictionLength(catalog),
                      (restriction(schemaName)), restrictionLength(schemaName),
                      (restriction(table)), restrictionLength(table), (restriction(column)),
                      restrictionLength(column)),
          stmt);
    OdbcResult found(*this, std::move(stmt), false);
    while (!found.read(std::numeric_limits<long>::max())) {
    }
    const RowStore& rows = *found.store();
    auto result = SchemaRowset::columns();
    for (long r = 0; r < rows.rowCount(); ++r) {
        if (!SchemaRowset::matches(rows.value(r, 2), table) ||
            !SchemaRowset::matches(rows.value(r, 3), column))
            continue;
        // Zero-based positions of SQLColumns' result: 4 is DATA_TYPE, 5 TYPE_NAME, 6 COLUMN_SIZE,
        // 8 DECIMAL_DIGITS, 10 NULLABLE, 11 REMARKS, 12 COLUMN_DEF and 16 ORDINAL_POSITION.
        const Variant sqlType = rows.value(r, 4);
        const Variant size = rows.value(r, 6);
        const Variant nullable = rows.value(r, 10);
        SchemaRowset::Column c;
        c.catalog = rows.value(r, 0);
        c.schema = rows.value(r, 1);
        c.table = rows.value(r, 2).toDisplayString();
        c.name = rows.value(r, 3).toDisplayString();
        c.ordinal = long(rows.value(r, 16).isNull() ? 0 : rows.value(r, 16).toInt64());
        c.defaultValue = rows.value(r, 12);
        // Only an explicit SQL_NO_NULLS makes a column not nullable; an unknown answer or a
        // missing value counts as nullable.
        c.nullable = nullable.isNull() || nullable.toInt64() != SQL_NO_NULLS;
        c.type = ColumnType::of(int(sqlType.isNull() ? 0 : sqlType.toInt64()),
                                rows.value(r, 5).toDisplayString(),
                                size.isNull() ? 0 : size.toInt64(), dialect());
        c.precision = size;
        c.scale = rows.value(r, 8);
        c.description = rows.value(r, 11);
        SchemaRowset::appendColumn(*result, c);
    }
    return result;
}

// Outside SQL Server the answer is empty, and so is a driver's refusal.
QString OdbcLink::currentCatalog() const {
    if (dialect() != Dialect::SqlServer) return {};
    SQLWCHAR name[256] = {};
    SQLINTEGER bytes = 0;
    if (!check(SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &bytes),
               dbc_, OdbcAccept::Optional))
        return {};
    // Bytes become UTF-16 units, kept within 0 to 255: 10 bytes gives 5 characters.
    const qsizetype length = std::clamp<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 0, 255);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
}

void OdbcLink::setCurrentCatalog(const QString& name) {
    // Does nothing outside SQL Server or for an empty name. A refusal by the server raises.
    if (dialect() != Dialect::SqlServer || name.isEmpty()) return;
    check(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, wide(name), SQL_NTS), dbc_);
}

} // namespace ado
