/*
 * Reads the rows of a PostgreSQL statement into a RowStore, turning each cell from the text libpq
 * gives into its column's kind; a cell that fails to parse becomes Null. A streaming result pulls
 * results from the link one at a time until it has maxRows rows, reaches the end, or hits a
 * failure that the link raises. A whole result copies rows in slices from the pg_result it holds.
 * finish marks the end, frees the link's streaming slot and squeezes the store. The destructor
 * cancels a stream left unfinished if the link still exists and still streams this result.
 */
#include "PostgresResult.h"

#include "AdoTypes.h"
#include "CellText.h"
#include "FetchProgress.h"
#include "LostLink.h"
#include "PostgresLink.h"
#include "shared/RuntimeError.h"

#include <libpq-fe.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// Money as the session writes it (lc_monetary C: "$1,234.50", "-$0.25"): the amount without its
// sign of currency and its thousands.
bool moneyOf(const char* text, std::size_t length, std::int64_t& scaled) {
    // Only 64 kept characters fit, so a longer text makes moneyOf return false and the cell is
    // stored as Null; "-$1,234.50" reaches CellText::currency as "-1234.50".
    char digits[64];
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '$' || c == ',' || c == ' ') continue;
        if (n == sizeof digits) return false;
        digits[n++] = c;
    }
    return CellText::currency(digits, n, scaled);
}

} // namespace

PostgresResult::PostgresResult(PostgresLink& link, std::vector<ColumnInfo> columns,
                               bool typeExpressions)
    : link_(link), alive_(link.alive()), streaming_(true) {
    (void)typeExpressions; // PostgreSQL types every column, expressions too
    for (const ColumnInfo& c : columns) {
        kinds_.push_back(RowStore::kindOf(c.type));
        types_.push_back(c.type);
    }
    store_ = std::make_shared<RowStore>(std::move(columns));
}

PostgresResult::PostgresResult(PostgresLink& link, std::vector<ColumnInfo> columns,
                               pg_result* whole)
    : link_(link), alive_(link.alive()), whole_(whole) {
    for (const ColumnInfo& c : columns) {
        kinds_.push_back(RowStore::kindOf(c.type));
        types_.push_back(c.type);
    }
    store_ = std::make_shared<RowStore>(std::move(columns));
}

PostgresResult::~PostgresResult() {
    // PQclear does nothing on a null result, so this holds for a streaming result or a whole one
    // already finished.
    PQclear(whole_);
    // A statement stopped half-way is cancelled, not read to its end: the link is then free.
    if (streaming_ && !ended_ && !alive_.expired() && link_.streaming() == this)
        link_.abandonStatement();
}

void PostgresResult::appendRow(const PGresult* result, int row) {
    RowStore& store = *store_;
    const int n = int(kinds_.size());
    for (int i = 0; i < n; ++i) {
        const long column = i;
        if (PQgetisnull(result, row, i)) {
            store.appendNull(column);
            continue;
        }
        const char* value = PQgetvalue(result, row, i);
        const auto length = std::size_t(PQgetlength(result, row, i));
        bool ok = true;
        switch (kinds_[std::size_t(i)]) {
        case RowStore::CellKind::Text:
            store.appendUtf8(column, value, length);
            continue;
        case RowStore::CellKind::Integer: {
            std::int64_t v = 0;
            ok = CellText::integer(value, length, v);
            if (ok) store.appendInteger(column, v);
            break;
        }
        case RowStore::CellKind::Boolean:
            // PostgreSQL writes booleans as "t" or "f"; any text but one starting with 't' reads
            // 0.
            store.appendInteger(column, value[0] == 't' ? 1 : 0);
            continue;
        case RowStore::CellKind::Double: {
            double v = 0;
            ok = CellText::real(value, length, v);
            if (ok) store.appendDouble(column, v);
            break;
        }
        case RowStore::CellKind::Currency: {
            std::int64_t scaled = 0;
            ok = moneyOf(value, length, scaled);
            if (ok) store.appendInteger(column, scaled);
            break;
        }
        case RowStore::CellKind::Date: {
            // Dates out of the store's reach ("infinity", before Christ) read as Null.
            std::int64_t encoded = 0;
            // adDBTime columns hold only a time of day; the other date kinds are parsed as a full
            // date and time.
            ok = types_[std::size_t(i)] == adDBTime
                     ? CellText::timeOfDay(value, length, encoded, true)
                     : CellText::dateTime(value, length, encoded, true);
            if (ok) store.appendInteger(column, encoded);
            break;
        }
        }
        // Every column gets exactly one value, Null when parsing failed, so the row stays aligned
        // before endRow.
        if (!ok) store.appendNull(column);
    }
    store.endRow();
    // The mask is zero when the count is a multiple of 4096, so progress is reported at 4096, 8192
    // and so on.
    if ((store.rowCount() & 4095) == 0) reportFetchProgress(long(store.rowCount()));
}

bool PostgresResult::read(long maxRows) {
    if (ended_) return true;
    if (!streaming_) {
        const int rows = PQntuples(whole_);
        // With 25 rows and maxRows 10, calls copy 10, then 10, then 5; only the third returns true
        // and finishes.
        for (long taken = 0; taken < maxRows && wholeNext_ < rows; ++taken)
            appendRow(whole_, wholeNext_++);
        if (wholeNext_ < rows) return false;
        PQclear(whole_);
        whole_ = nullptr;
        finish();
        return true;
    }
    // An expired handle means the link is gone and link_ refers to nothing, so it must not be
    // touched.
    if (alive_.expired()) {
        raiseError(adErrInvalidConnection,
                   LostLink::message(u"La conexión con la que se leían las filas ya no existe."_s),
                   u"PostgreSQL"_s);
    }
    // Only single rows count toward maxRows; a TUPLES_OK result ends the read however many rows it
    // adds.
    for (long taken = 0; taken < maxRows;) {
        PGresult* result = link_.nextResult();
        if (!result) {
            finish();
            return true;
        }
        switch (PQresultStatus(result)) {
        case PGRES_SINGLE_TUPLE:
            appendRow(result, 0);
            PQclear(result);
            ++taken;
            continue;
        case PGRES_TUPLES_OK: {
            // The end of the rows (all of them, where the rows did not come one by one).
            for (int r = 0; r < PQntuples(result); ++r)
                appendRow(result, r);
            PQclear(result);
            // Takes in the results left of the statement, so the link is free for the next one.
            while (PGresult* rest = link_.nextResult())
                PQclear(rest);
            finish();
            return true;
        }
        default:
            // The rows read so far stay; the statement is over.
            ended_ = true;
            link_.setStreaming(nullptr);
            link_.raiseResult(result);
        }
    }
    return false;
}

void PostgresResult::takeIn() {
    // Each call reads as many rows as come; the loop ends once read reports the end.
    while (!read(std::numeric_limits<long>::max())) {
    }
}

void PostgresResult::finish() {
    ended_ = true;
    // The slot is cleared only while it still names this result, so another result's claim on the
    // link stays.
    if (streaming_ && link_.streaming() == this) link_.setStreaming(nullptr);
    store_->squeeze();
}

} // namespace ado
