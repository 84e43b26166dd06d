/*
 * Connects to a PostgreSQL server through libpq and runs statements for the link. Single
 * statements are prepared, described and then streamed into a PostgresResult; batches go through
 * the simple protocol and are read whole. Column descriptions are completed from the catalog, and
 * what it says (table, schema, nullability, identity, primary key order) is cached in tables_ by
 * table oid and cleared after statements that may change tables. Every wait for the server goes
 * through nextResult, which polls against the command time-out. A result still streaming holds the
 * connection, so it is taken in (takeInStreaming) before any other command is sent.
 */
#include "PostgresLink.h"

#include "AdoTypes.h"
#include "ColumnTypes.h"
#include "OleDbCode.h"
#include "PostgresResult.h"
#include "SchemaRowset.h"
#include "SqlTokens.h"
#include "StatementParameters.h"
#include "shared/RuntimeError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <poll.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// Lets a Result own a PGresult so that it is cleared on every path, including when raiseResult or
// raiseConnection raises.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq gives null for fields it has not got; they become a null QString, so callers can simply
// test isEmpty.
QString text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// The "?" marks of a statement written as PostgreSQL's "$1", "$2"..., outside its quoted texts
// and names.
QByteArray numberedMarks(const QString& sql) {
    // The counter is shared by every code piece of one statement, so numbering goes on past quoted
    // parts: "a = ? AND b = 'x?' AND c = ?" becomes "a = $1 AND b = 'x?' AND c = $2".
    int n = 0;
    return SqlTokens::rewriteCode(sql,
                                  [&n](QStringView code) {
                                      QString out;
                                      out.reserve(code.size());
                                      for (const QChar c : code) {
                                          if (c == u'?') {
                                              out += u'$' + QString::number(++n);
                                          } else {
                                              out += c;
                                          }
                                      }
                                      return out;
                                  })
        .toUtf8();
}

// Whether a text holds more than one statement: the extended protocol, which describes a
// statement before it runs, takes one at a time.
bool isBatch(const QString& sql) {
    // Semicolons inside masked parts don't count. After the first real semicolon only more
    // semicolons, spaces and hidden characters may follow: "SELECT 1;" is one statement, while
    // "SELECT 1; SELECT 2" is a batch.
    const QString code = SqlTokens::masked(sql);
    const qsizetype end = code.indexOf(u';');
    if (end < 0) return false;
    for (qsizetype i = end + 1; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c != u';' && !c.isSpace() && c != SqlTokens::hidden) return true;
    }
    return false;
}

// A parameter's value as PostgreSQL reads it in text, whatever the column's type: the server
// takes it as the type of the column it meets.
QByteArray parameterText(const StatementParameters::Value& v) {
    // Booleans go as the words true and false, and numbers, money and dates as the shared helpers
    // write them. A pure time (adDBTime) is written as HH:mm:ss.zzz, for example 13:05:09.250. Any
    // other kind gives an empty text.
    switch (v.kind) {
    case RowStore::CellKind::Text:
        return v.text.toUtf8();
    case RowStore::CellKind::Integer:
        return QByteArray::number(qlonglong(v.integer));
    case RowStore::CellKind::Boolean:
        return v.integer != 0 ? QByteArray("true") : QByteArray("false");
    case RowStore::CellKind::Double:
        return StatementParameters::doubleText(v.real);
    case RowStore::CellKind::Currency:
        return StatementParameters::currencyText(v.integer);
    case RowStore::CellKind::Date:
        if (v.adoType == adDBTime) return v.date.time().toString(u"HH:mm:ss.zzz"_s).toUtf8();
        return StatementParameters::dateText(v.adoType, v.date).toUtf8();
    }
    return {};
}

// Digits and decimals of a number column, as the catalog tells them (Null for other columns).
void numericPrecision(unsigned oid, int typmod, Variant& precision, Variant& scale) {
    // The type modifier holds both numbers, offset by 4. For example, typmod 655366 minus 4 is
    // 655362 = 10 × 65536 + 2, which gives precision 10 and scale 2. A typmod below 4 leaves both
    // untouched.
    if (oid == 1700) { // numeric(p, s); a numeric without them has neither
        if (typmod >= 4) {
            precision = Variant(((typmod - 4) >> 16) & 0xffff);
            scale = Variant((typmod - 4) & 0xffff);
        }
        return;
    }
    // smallint, integer, bigint; real and double precision have no fixed decimals.
    static const std::map<unsigned, int> digits = {
        {21, 5}, {23, 10}, {20, 19}, {700, 7}, {701, 15}};
    // An oid not in the table leaves precision and scale as the caller set them. Integers get
    // scale 0, while real and double keep a Null scale.
    const auto found = digits.find(oid);
    if (found == digits.end()) return;
    precision = Variant(found->second);
    if (oid != 700 && oid != 701) scale = Variant(0);
}

} // namespace

PostgresLink::PostgresLink(const ProviderSettings& settings, Errors* errors, long commandTimeout)
    : Link(settings, errors, commandTimeout) {}

// A failed connect still leaves a connection object, so this runs even then: open's unique_ptr
// destroys the link when raiseConnection raises.
PostgresLink::~PostgresLink() {
    PQfinish(conn_);
}

std::unique_ptr<PostgresLink> PostgresLink::open(const ProviderSettings& settings, Errors* errors,
                                                 long commandTimeout) {
    // The link owns conn_ from the start, so a failed connection is freed when the raise unwinds
    // open.
    std::unique_ptr<PostgresLink> link(new PostgresLink(settings, errors, commandTimeout));
    // Both arrays point into settings.libpqOptions, which outlives the call. Each array ends with
    // a null pointer, which is how libpq finds its end; the final 0 asks libpq not to expand a
    // database name into more options.
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : settings.libpqOptions) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    link->conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    // PQconnectdbParams gives null only when it could not allocate; a refused connection is
    // reported through PQstatus below.
    if (!link->conn_) throw std::bad_alloc();
    // The server's notices ("there is no transaction in progress") are no operator's business,
    // and libpq would print them on the standard error.
    PQsetNoticeProcessor(
        link->conn_, [](void*, const char*) {}, nullptr);
    if (PQstatus(link->conn_) != CONNECTION_OK) link->raiseConnection(u"08001"_s);
    link->opened();
    return link;
}

void PostgresLink::raiseConnection(const QString& state) {
    Failure failure;
    // A BAD status tells the caller the connection itself is lost, not just the command.
    failure.linkGone = PQstatus(conn_) == CONNECTION_BAD;
    failure.records.push_back(
        ProviderError{state, adErrUnspecified, text(PQerrorMessage(conn_)).trimmed(), 0, source()});
    raise(std::move(failure));
}

// Gives the next result of the current command, or null once there are no more, without waiting
// longer than the command time-out before asking the server to cancel.
PGresult* PostgresLink::nextResult() {
    // Rows that came already are taken without a look at the clock.
    if (!PQisBusy(conn_)) return PQgetResult(conn_);
    using Clock = std::chrono::steady_clock;
    // A time-out of 0 or less means no bound: poll then waits with -1, that is, for ever.
    const bool bounded = commandTimeout() > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(commandTimeout());
    bool cancelled = false;
    while (PQisBusy(conn_)) {
        // After a cancel the wait is unbounded again, because the server's error answer is what
        // ends the loop.
        int wait = -1;
        if (bounded && !cancelled) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            // Example: with a 30 s time-out and 12.5 s gone, poll waits 17500 ms. A passed
            // deadline gives a negative value, clamped to 0, so poll returns at once with 0 and
            // the cancel follows.
            wait = int(std::clamp<long long>(left, 0, INT_MAX));
        }
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        const int ready = ::poll(&socket, 1, wait);
        if (ready < 0) {
            // A signal interrupting poll is no failure; the wait is simply retried with a new
            // remaining time.
            if (errno == EINTR) continue;
            raiseConnection(u"08S01"_s);
        }
        if (ready == 0) {
            // The statement outlasted the command time-out: the server is asked to cancel it,
            // and answers with its error. A server that no longer answers at all is noticed by
            // the keepalives.
            cancelled = true;
            // Kept for raiseResult, which reports the server's cancel error (57014) as a time-out
            // only when this link asked for it.
            cancelledForTimeout_ = true;
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
            continue;
        }
        // Reads what arrived so that PQisBusy can change; a failed read means the connection
        // broke.
        if (!PQconsumeInput(conn_)) raiseConnection(u"08S01"_s);
    }
    return PQgetResult(conn_);
}

// Drains every result left, so the connection can take a new command. Errors are swallowed because
// this runs while another error is being raised or a statement is being dropped.
void PostgresLink::discardResults() {
    try {
        while (PGresult* r = nextResult())
            PQclear(r);
    } catch (const RuntimeError&) {
        // The link failed while its statement was being let go: its next use says so.
    }
}

// Lets go of a streaming statement without reading it to its end.
void PostgresLink::abandonStatement() {
    streaming_ = nullptr;
    // What came already is let go at once, and a statement that has ended needs nothing more;
    // one still sending rows (a long load stopped) is cancelled rather than read to its end.
    while (PQconsumeInput(conn_)) {
        if (PQisBusy(conn_)) {
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
            break;
        }
        PGresult* r = PQgetResult(conn_);
        // A null result means the statement has ended and nothing is pending, so no drain is
        // needed.
        if (!r) return;
        PQclear(r);
    }
    discardResults();
}

void PostgresLink::raiseResult(PGresult* result) {
    // Owned here so that the result is cleared even though this method always ends by raising.
    const Result owned(result);
    ProviderError e;
    QString state = text(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    const QString primary = text(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (!primary.isEmpty()) {
        const QString severity = text(PQresultErrorField(result, PG_DIAG_SEVERITY));
        // With severity "ERROR" and primary "x" the text becomes "ERROR:  x" with two spaces;
        // detail and hint follow on lines of their own.
        e.Description = severity.isEmpty() ? primary : severity + u":  "_s + primary;
        const QString detail = text(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        const QString hint = text(PQresultErrorField(result, PG_DIAG_MESSAGE_HINT));
        if (!detail.isEmpty()) e.Description += u"\n"_s + detail;
        if (!hint.isEmpty()) e.Description += u"\n"_s + hint;
    } else {
        e.Description = text(PQresultErrorMessage(result)).trimmed();
        if (e.Description.isEmpty()) e.Description = text(PQerrorMessage(conn_)).trimmed();
    }
    // Drained before raising, so the connection is ready for the next command, such as the
    // rollback to a savepoint in alone.
    discardResults();
    Failure failure;
    failure.linkGone = PQstatus(conn_) == CONNECTION_BAD;
    // libpq's own failures (the server gone mid-statement) carry no SQLSTATE.
    if (state.isEmpty()) state = failure.linkGone ? u"08006"_s : u"HY000"_s;
    e.SQLState = state;
    // PostgreSQL has no native error numbers, so the OLE DB code is chosen by SQLSTATE and message
    // alone.
    e.Number = oleDbCodeFor(state, 0, e.Description);
    e.Source = source();
    // 55P03 (lock not available) is flagged so callers can tell a lock wait from other failures.
    failure.lockWait = state == u"55P03"_s;
    failure.timedOut = cancelledForTimeout_ && state == u"57014"_s;
    failure.records.push_back(std::move(e));
    raise(std::move(failure));
}

// A result still streaming holds the connection; it reads the rest of its rows before another
// command may be sent.
void PostgresLink::takeInStreaming() {
    if (streaming_) streaming_->takeIn();
}

PGresult* PostgresLink::exec(const QByteArray& sql, const std::vector<QByteArray>& params,
                             const std::vector<bool>& nulls) {
    takeInStreaming();
    // Cleared so that a cancel asked for during an earlier statement does not mark this one as
    // timed out.
    cancelledForTimeout_ = false;
    std::vector<const char*> values;
    for (std::size_t i = 0; i < params.size(); ++i)
        values.push_back(i < nulls.size() && nulls[i] ? nullptr : params[i].constData());
    // No types are given, so the server infers each parameter's type; values go in text and
    // results come back in text (format 0).
    if (!PQsendQueryParams(conn_, sql.constData(), int(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0))
        raiseConnection(u"08S01"_s);
    Result last;
    // Every result is read so the connection is free afterwards. An error raises after draining;
    // otherwise the last result is kept and earlier ones are cleared by reset.
    while (PGresult* r = nextResult()) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) raiseResult(r);
        last.reset(r);
    }
    // A command that gave no result at all is treated as a broken link. The caller owns the
    // returned result.
    if (!last) raiseConnection(u"08S01"_s);
    return last.release();
}

// Placeholders with an empty name stand for oids the catalog did not return; they count as no
// table.
const PostgresLink::Table* PostgresLink::table(unsigned oid) {
    const auto found = tables_.constFind(oid);
    return found == tables_.constEnd() || found->name.isEmpty() ? nullptr : &*found;
}

std::vector<ColumnInfo> PostgresLink::describe(const PGresult* description) {
    const int count = PQnfields(description);
    // The tables the columns come from, asked of the catalog at once where not known yet.
    QStringList unknown;
    for (int i = 0; i < count; ++i) {
        const Oid oid = PQftable(description, i);
        // Computed columns have no table (InvalidOid). Each unknown oid is asked once, even when
        // several columns share it.
        if (oid != InvalidOid && !tables_.contains(oid) && !unknown.contains(QString::number(oid)))
            unknown << QString::number(oid);
    }
    if (!unknown.isEmpty()) {
        for (const QString& oid : unknown)
            tables_.insert(oid.toUInt(), Table{}); // known to be no table, unless found below
        // One row per column of the tables asked: identity columns, or those whose default calls
        // nextval, count as auto-increment, and key position is the column's 1-based place in the
        // primary key index, 0 when not in it.
        const Result found(exec(
            "SELECT c.oid, c.relname, n.nspname, a.attnum, a.attname, a.attnotnull, "
            "a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', "
            "false), coalesce(array_position(i.indkey::int2[], a.attnum), 0) "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
            "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE c.oid = ANY($1::oid[])",
            {(u'{' + unknown.join(u',') + u'}').toUtf8()}));
        // Sorted by table oid and key position, so that keyNames come in key order: a key on (b,
        // a) gives b at 1 and a at 2, hence ["b", "a"].
        std::map<std::pair<unsigned, int>, QString> keyed;
        for (int r = 0; r < PQntuples(found.get()); ++r) {
            Table& t = tables_[QByteArray(PQgetvalue(found.get(), r, 0)).toUInt()];
            t.name = text(PQgetvalue(found.get(), r, 1));
            t.schema = text(PQgetvalue(found.get(), r, 2));
            Column& c = t.columns[QByteArray(PQgetvalue(found.get(), r, 3)).toInt()];
            c.name = text(PQgetvalue(found.get(), r, 4));
            c.notNull = *PQgetvalue(found.get(), r, 5) == 't';
            c.autoIncrement = *PQgetvalue(found.get(), r, 6) == 't';
            c.keyPosition = QByteArray(PQgetvalue(found.get(), r, 7)).toInt();
            if (c.keyPosition > 0)
                keyed[{QByteArray(PQgetvalue(found.get(), r, 0)).toUInt(), c.keyPosition}] = c.name;
        }
        for (const auto& [place, name] : keyed)
            tables_[place.first].keyNames << name;
    }
    // Columns from no known table, or from a column number missing in the cache, keep only name,
    // type and size.
    std::vector<ColumnInfo> columns(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        ColumnInfo& info = columns[std::size_t(i)];
        info.name = text(PQfname(description, i));
        const ColumnType type =
            ColumnType::ofPostgres(PQftype(description, i), PQfmod(description, i));
        info.type = type.type;
        info.definedSize = type.definedSize;
        const Table* t = table(PQftable(description, i));
        if (!t) continue;
        const auto column = t->columns.constFind(PQftablecol(description, i));
        if (column == t->columns.constEnd()) continue;
        info.baseTable = t->name;
        info.baseSchema = t->schema;
        info.baseColumn = column->name;
        info.nullable = !column->notNull;
        // Marks that nullability came from the catalog rather than being unknown.
        info.nullableFromTable = true;
        info.autoIncrement = column->autoIncrement;
    }
    return columns;
}

// Outside a transaction, or when undo is not per statement, the step runs bare. Otherwise it runs
// between a savepoint and its release, so that a failure is undone alone and the transaction can
// go on: after an error PostgreSQL refuses further commands in the transaction until it is rolled
// back.
template <class Step> auto PostgresLink::alone(Step step) -> decltype(step()) {
    if (!inTransaction() || undo() != Undo::Statement) return step();
    const Result mark(exec("SAVEPOINT contactos_sentencia"));
    try {
        auto done = step();
        const Result kept(exec("RELEASE SAVEPOINT contactos_sentencia"));
        return done;
    } catch (const RuntimeError&) {
        // With the link lost, no rollback is tried, and the original error is raised again in any
        // case.
        if (!linkLost())
            quietly([this] { Result(exec("ROLLBACK TO SAVEPOINT contactos_sentencia")); });
        throw;
    }
}

std::unique_ptr<LinkResult> PostgresLink::execute(const QString& sql, long* affected,
                                                  bool typeExpressions) {
    // The rows are read inside the step, so that an error while reading them is raised before the
    // release and its savepoint is rolled back.
    return alone([&] {
        std::unique_ptr<LinkResult> result = executeStatement(sql, affected, typeExpressions);
        // Its rows are read now, within the statement's own mark.
        if (result && inTransaction() && undo() == Undo::Statement)
            static_cast<PostgresResult&>(*result).takeIn();
        return result;
    });
}

long PostgresLink::run(const QString& sql, const StatementParameters& params, Variant* firstValue) {
    return alone([&] { return runStatement(sql, params, firstValue); });
}

std::unique_ptr<LinkResult> PostgresLink::executeStatement(const QString& sql, long* affected,
                                                           bool typeExpressions) {
    // -1 means the count is unknown, as for a statement that returns rows.
    if (affected) *affected = -1;
    takeInStreaming();
    cancelledForTimeout_ = false;
    const QByteArray statement = sql.toUtf8();
    if (isBatch(sql)) {
        // Several statements go in one round, as the simple protocol takes them: each runs, and
        // the last one that answers with rows gives the result.
        if (!PQsendQuery(conn_, statement.constData())) raiseConnection(u"08S01"_s);
        Result rows;
        long touched = 0;
        bool counted = false;
        while (PGresult* r = nextResult()) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) raiseResult(r);
            // Each result with rows replaces the one before; the counts of the others are added
            // up. For example, an UPDATE of 3 rows and a DELETE of 2 give 5, and none with a count
            // gives -1.
            if (status == PGRES_TUPLES_OK) {
                rows.reset(r);
                continue;
            }
            if (*PQcmdTuples(r)) {
                touched += std::atol(PQcmdTuples(r));
                counted = true;
            }
            PQclear(r);
        }
        // Any statement of the batch may have changed tables, so the cached catalog is dropped.
        tables_.clear();
        if (affected) *affected = counted ? touched : -1;
        if (!rows) return nullptr;
        std::vector<ColumnInfo> columns = describe(rows.get());
        return std::make_unique<PostgresResult>(*this, std::move(columns), rows.release());
    }
    // Prepared and described first: the columns, their tables and keys are known before the
    // rows come, and the link is free meanwhile to ask the catalog.
    if (!PQsendPrepare(conn_, "", statement.constData(), 0, nullptr)) raiseConnection(u"08S01"_s);
    for (PGresult* r = nextResult(); r; r = nextResult()) {
        if (PQresultStatus(r) == PGRES_FATAL_ERROR) raiseResult(r);
        PQclear(r);
    }
    if (!PQsendDescribePrepared(conn_, "")) raiseConnection(u"08S01"_s);
    Result description;
    for (PGresult* r = nextResult(); r; r = nextResult()) {
        if (PQresultStatus(r) == PGRES_FATAL_ERROR) raiseResult(r);
        description.reset(r);
    }
    if (!description) raiseConnection(u"08S01"_s);
    // Without fields, the statement returns no rows and is run at once.
    if (PQnfields(description.get()) == 0) {
        // A statement without rows may change a table: what the catalog said is read again.
        tables_.clear();
        if (!PQsendQueryPrepared(conn_, "", 0, nullptr, nullptr, nullptr, 0))
            raiseConnection(u"08S01"_s);
        Result done;
        for (PGresult* r = nextResult(); r; r = nextResult()) {
            if (PQresultStatus(r) == PGRES_FATAL_ERROR) raiseResult(r);
            done.reset(r);
        }
        if (affected && done && *PQcmdTuples(done.get()))
            *affected = std::atol(PQcmdTuples(done.get()));
        return nullptr;
    }
    const qsizetype tablesKnown = tables_.size();
    std::vector<ColumnInfo> columns = describe(description.get());
    // exec sends its catalog question through the unnamed prepared statement, replacing this one;
    // a grown cache is the sign that this happened.
    if (tables_.size() != tablesKnown) {
        // The catalog's question took the place of the statement: it is prepared again.
        if (!PQsendPrepare(conn_, "", statement.constData(), 0, nullptr))
            raiseConnection(u"08S01"_s);
        for (PGresult* r = nextResult(); r; r = nextResult()) {
            if (PQresultStatus(r) == PGRES_FATAL_ERROR) raiseResult(r);
            PQclear(r);
        }
    }
    // Reset again so that a cancel during the catalog question does not count against the
    // statement.
    cancelledForTimeout_ = false;
    if (!PQsendQueryPrepared(conn_, "", 0, nullptr, nullptr, nullptr, 0))
        raiseConnection(u"08S01"_s);
    // Without single-row mode the rows come all at once, which the result reads the same way.
    PQsetSingleRowMode(conn_);
    auto result = std::make_unique<PostgresResult>(*this, std::move(columns), typeExpressions);
    // The result owns the connection from here until it is taken in or the statement is abandoned.
    streaming_ = result.get();
    return result;
}

long PostgresLink::runStatement(const QString& sql, const StatementParameters& params,
                                Variant* firstValue) {
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
    for (const StatementParameters::Value& v : params.values()) {
        nulls.push_back(v.null);
        // A null parameter is sent as an empty array with its null flag set, so exec passes a null
        // pointer for it.
        values.push_back(v.null ? QByteArray() : parameterText(v));
    }
    const Result done(exec(numberedMarks(sql), values, nulls));
    // The first column of the first row becomes firstValue: "42" (for example an id given back by
    // RETURNING) gives the integer 42, and a text that is not a whole number stays text.
    if (firstValue && PQresultStatus(done.get()) == PGRES_TUPLES_OK && PQntuples(done.get()) > 0 &&
        !PQgetisnull(done.get(), 0, 0)) {
        const QByteArray value(PQgetvalue(done.get(), 0, 0), PQgetlength(done.get(), 0, 0));
        bool number = false;
        const qlonglong key = value.toLongLong(&number);
        *firstValue = number ? Variant(static_cast<long long>(key)) : Variant(text(value));
    }
    const char* touched = PQcmdTuples(done.get());
    // An empty count, from a command that reports none, is taken as 0.
    return *touched ? std::atol(touched) : 0;
}

void PostgresLink::beginTransaction() {
    const Result done(exec("BEGIN"));
}

void PostgresLink::commitTransaction() {
    const Result done(exec("COMMIT"));
    // A transaction in which a statement failed is rolled back by the server at COMMIT, which
    // it answers as if all were well: the caller must hear that nothing was kept.
    if (qstrcmp(PQcmdStatus(done.get()), "ROLLBACK") == 0) {
        raise({{ProviderError{
            u"40000"_s, adErrUnspecified,
            u"La transacción no se grabó: una de sus sentencias falló y el servidor la deshizo "
            u"entera. Corrija la causa y repítala."_s,
            0, source()}}});
    }
}

void PostgresLink::rollBackTransaction() {
    const Result done(exec("ROLLBACK"));
}

// Any state but idle counts as open, including a transaction that has failed.
bool PostgresLink::transactionOpen() const {
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

// An empty schema matches a table of that name in any schema, whether cached or asked.
QStringList PostgresLink::primaryKeyNames(const QString& table, const QString& schema) {
    // The tables that results came from are known already (asking now would have to wait for a
    // result still being read).
    for (const Table& t : std::as_const(tables_)) {
        if (!t.name.isEmpty() && t.name == table && (schema.isEmpty() || t.schema == schema))
            return t.keyNames;
    }
    // Inner double quotes are doubled: the name my"t becomes "my""t".
    const auto quoted = [](const QString& name) {
        return u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
    };
    const QString qualified =
        schema.isEmpty() ? quoted(table) : quoted(schema) + u'.' + quoted(table);
    // to_regclass gives null for an unknown table, which yields no rows and an empty list; the
    // rows come in key order.
    const Result found(
        exec("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
             "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = to_regclass($1) "
             "ORDER BY array_position(i.indkey::int2[], a.attnum)",
             {qualified.toUtf8()}));
    QStringList names;
    for (int r = 0; r < PQntuples(found.get()); ++r)
        names << text(PQgetvalue(found.get(), r, 0));
    return names;
}

std::shared_ptr<RowStore> PostgresLink::schema(const SchemaRequest& request) {
    // An empty restriction means no filter; tables and columns are compared without case, schemas
    // exactly.
    const std::vector<QByteArray> restrictions = {request.schema.toUtf8(), request.table.toUtf8(),
                                                  request.column.toUtf8()};
    if (request.queryType == adSchemaTables) {
        const Result found(
            exec("SELECT current_database(), n.nspname, c.relname, CASE WHEN c.relkind IN ('v', "
                 "'m') THEN 'VIEW' ELSE 'TABLE' END FROM pg_class c JOIN pg_namespace n ON n.oid "
                 "= c.relnamespace WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname NOT "
                 "IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' "
                 "AND ($1 = '' OR n.nspname = $1) AND ($2 = '' OR lower(c.relname) = lower($2)) "
                 "ORDER BY n.nspname, c.relname",
                 {restrictions[0], restrictions[1]}));
        auto result = SchemaRowset::tables();
        for (int r = 0; r < PQntuples(found.get()); ++r) {
            const QString type = text(PQgetvalue(found.get(), r, 3));
            // The table type is filtered here in the client, not by the query.
            if (!SchemaRowset::matches(Variant(type), request.tableType)) continue;
            SchemaRowset::appendTable(*result, Variant(text(PQgetvalue(found.get(), r, 0))),
                                      Variant(text(PQgetvalue(found.get(), r, 1))),
                                      text(PQgetvalue(found.get(), r, 2)), type);
        }
        return result;
    }
    const Result found(
        exec("SELECT current_database(), n.nspname, c.relname, a.attname, a.attnum, "
             "pg_get_expr(d.adbin, d.adrelid), NOT a.attnotnull, "
             "CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END, "
             "CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END "
             "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
             "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
             "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
             "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
             "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
             "AND n.nspname NOT LIKE 'pg\\_toast%' AND ($1 = '' OR n.nspname = $1) "
             "AND ($2 = '' OR lower(c.relname) = lower($2)) "
             "AND ($3 = '' OR lower(a.attname) = lower($3)) "
             "ORDER BY n.nspname, c.relname, a.attnum",
             restrictions));
    auto result = SchemaRowset::columns();
    for (int r = 0; r < PQntuples(found.get()); ++r) {
        const auto value = [&](int column) { return text(PQgetvalue(found.get(), r, column)); };
        SchemaRowset::Column c;
        c.catalog = Variant(value(0));
        c.schema = Variant(value(1));
        c.table = value(2);
        c.name = value(3);
        c.ordinal = value(4).toLong();
        c.defaultValue = PQgetisnull(found.get(), r, 5) ? Variant::null() : Variant(value(5));
        c.nullable = value(6) == u"t"_s;
        const unsigned oid = value(7).toUInt();
        const int typmod = value(8).toInt();
        c.type = ColumnType::ofPostgres(oid, typmod);
        // Both are set to Null first, since numericPrecision sets only what applies to the type.
        c.precision = Variant::null();
        c.scale = Variant::null();
        numericPrecision(oid, typmod, c.precision, c.scale);
        SchemaRowset::appendColumn(*result, c);
    }
    return result;
}

} // namespace ado
