/*
 * Stores and reads the operator's change history in an SQLite file through two scope guards:
 * Statement prepares one statement and finalizes it when its scope ends, and Transaction rolls
 * back unless commit was reached. Opening creates the file, checks it, lays down the schema when
 * the file is empty, and sets aside an existing file that fails the checks so that it can start
 * over. Each append writes a row in entradas and one row in valores per field, then prunes, all in
 * one transaction. Reads select heads from entradas and then fetch each head's fields in their
 * stored order.
 */
#include "Journal.h"

#include "shared/PrivateFiles.h"
#include "shared/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString source = u"Historial"_s;

// Adds the engine's message for db to what. With a null db or an empty message, only what is
// reported. Never returns.
[[noreturn]] void fail(const QString& what, sqlite3* db) {
    const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    raiseError(ErrorNumber::PathFileAccess, reason.isEmpty() ? what : what + u": "_s + reason,
               source);
}

// One prepared statement, finalized however the scope is left.
class Statement {
public:
    // A failed prepare raises at once, so a constructed Statement always holds a prepared
    // statement.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail(u"No se pudo leer el historial"_s, db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the text, so the local UTF-8 buffer may go before
        // the statement steps.
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    void bindNull(int index) { sqlite3_bind_null(stmt_, index); }
    // True while a row is there; raises on an engine error.
    bool step() {
        // Any code that is neither a row nor the end raises, including a busy error after the busy
        // timeout.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(u"No se pudo escribir ni leer el historial"_s, db_);
    }
    void reset() {
        // Resetting and clearing the bindings lets one prepared statement be reused for the next
        // field or entry.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    QString text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // A NULL column gives a null QString. The byte count keeps text with embedded NUL
        // characters whole.
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs every statement in the text in turn; the schema script relies on this.
void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(u"No se pudo escribir el historial"_s, db);
}

// A transaction that rolls back unless committed, so a failed append leaves nothing half done.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so a busy file fails here, before any row is
    // written.
    explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The rollback's result is ignored, so unwinding from an error never raises a second time.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        // done_ is set only after COMMIT succeeds; if COMMIT raises, the destructor still rolls
        // back.
        exec(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// Values keep their own type: the kind in one column, the value in the engine's nearest type in
// the other (currency as its ten-thousandths, a date as ISO text), so that an undo writes back
// exactly what was stored.
void bindValue(Statement& st, int index, const Variant& value) {
    // The kind goes in column index and the value in index + 1. For example, a Currency of 12.5 is
    // stored as kind Currency and the integer 125000.
    st.bind(index, std::int64_t(value.type()));
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        // Empty and Null both store SQL NULL; only the kind column tells them apart on reading.
        st.bindNull(index + 1);
        break;
    case Variant::Type::Text:
        st.bind(index + 1, *value.textIf());
        break;
    case Variant::Type::Integer:
        st.bind(index + 1, value.toInt64());
        break;
    case Variant::Type::Boolean:
        st.bind(index + 1, std::int64_t(value.toBool() ? 1 : 0));
        break;
    case Variant::Type::Currency:
        st.bind(index + 1, value.toCurrency().scaled);
        break;
    case Variant::Type::Double:
        st.bind(index + 1, value.toDouble());
        break;
    case Variant::Type::Date:
        // Unlike isoUtc, the date is not converted to UTC first.
        st.bind(index + 1, value.toDateTime().toString(Qt::ISODateWithMs));
        break;
    }
}

Variant readValue(const Statement& st, int index) {
    // The stored kind decides how the value column is read. An integer that matches no case falls
    // through to a null.
    const auto type = Variant::Type(st.integer(index));
    switch (type) {
    case Variant::Type::Empty:
        return Variant();
    case Variant::Type::Null:
        return Variant::null();
    case Variant::Type::Text:
        return Variant(st.text(index + 1));
    case Variant::Type::Integer:
        return Variant(static_cast<long long>(st.integer(index + 1)));
    case Variant::Type::Boolean:
        return Variant(st.integer(index + 1) != 0);
    case Variant::Type::Currency:
        return Variant(Currency{st.integer(index + 1)});
    case Variant::Type::Double:
        return Variant(st.real(index + 1));
    case Variant::Type::Date:
        return Variant(QDateTime::fromString(st.text(index + 1), Qt::ISODateWithMs));
    }
    return Variant::null();
}

QString kindName(Journal::Kind kind) {
    switch (kind) {
    case Journal::Kind::Update:
        return u"modificacion"_s;
    case Journal::Kind::Insert:
        return u"alta"_s;
    case Journal::Kind::Delete:
        return u"baja"_s;
    }
    return {};
}

// Any word other than alta or baja, empty included, reads as an update.
Journal::Kind kindOf(const QString& name) {
    if (name == u"alta"_s) return Journal::Kind::Insert;
    if (name == u"baja"_s) return Journal::Kind::Delete;
    return Journal::Kind::Update;
}

// Every time stored in or compared with cuando goes through here. They all share one UTC ISO form,
// so text comparison follows time order.
QString isoUtc(const QDateTime& when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS entradas (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuando TEXT NOT NULL,
    operador TEXT NOT NULL,
    base TEXT NOT NULL,
    tabla TEXT NOT NULL,
    clave TEXT NOT NULL,
    clase TEXT NOT NULL,
    deshace INTEGER
);
CREATE INDEX IF NOT EXISTS entradas_base ON entradas (base, tabla, clave);
CREATE INDEX IF NOT EXISTS entradas_deshace ON entradas (deshace);
CREATE TABLE IF NOT EXISTS valores (
    entrada INTEGER NOT NULL REFERENCES entradas (id) ON DELETE CASCADE,
    orden INTEGER NOT NULL,
    campo TEXT NOT NULL,
    antes_tipo INTEGER NOT NULL,
    antes,
    despues_tipo INTEGER NOT NULL,
    despues,
    PRIMARY KEY (entrada, orden)
);
PRAGMA user_version = 1;
)";

} // namespace

QString Journal::fileIn(const QString& dataFolder) {
    return QDir(dataFolder).filePath(u"historial/historial.db"_s);
}

// Delegates with the Limits defaults: 10000 entries and 90 days.
Journal::Journal(const QString& path) : Journal(path, Limits{}) {}

Journal::Journal(const QString& path, Limits limits) : path_(path), limits_(limits) {
    open();
}

Journal::~Journal() {
    sqlite3_close(db_);
}

void Journal::open() {
    // The folder is made first, because createFile and the engine both need it.
    if (!PrivateFiles::makeFolder(QFileInfo(path_).absolutePath()))
        fail(u"No se pudo crear la carpeta del historial "_s + QFileInfo(path_).absolutePath(),
             nullptr);
    // This is checked before createFile, which would otherwise make every file look as if it had
    // existed.
    const bool existed = QFileInfo::exists(path_);
    // Made 0600 before the engine opens it: the engine's own journal files take the same mode.
    if (!PrivateFiles::createFile(path_))
        fail(u"No se pudo crear el historial "_s + path_, nullptr);
    opened_ = existed ? Opened::Existing : Opened::Created;
    try {
        prepare();
    } catch (const RuntimeError&) {
        // A file that was just created and still fails is not set aside; the error reaches the
        // caller.
        if (!existed) throw;
        // A file that is not a journal (damaged, cut, written by something else) is set aside
        // whole, for whoever wants to look at it, and the history starts again.
        sqlite3_close(db_);
        db_ = nullptr;
        const QString aside = path_ + u".dañado"_s;
        // The older set-aside copy goes first, because QFile::rename does not overwrite. If the
        // rename still fails, the original error is raised again.
        QFile::remove(aside);
        if (!QFile::rename(path_, aside)) throw;
        // The old file's side files are removed so that the fresh file does not open with them.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path_ + QLatin1String(suffix));
        if (!PrivateFiles::createFile(path_))
            fail(u"No se pudo crear el historial "_s + path_, nullptr);
        // A second failure is not caught here and reaches the caller.
        prepare();
        opened_ = Opened::ReplacedDamaged;
    }
}

void Journal::prepare() {
    const QByteArray native = QFile::encodeName(path_);
    // Even when opening fails, the engine usually returns a handle; fail reads its message from
    // it, and open's catch closes it.
    if (sqlite3_open_v2(native.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail(u"No se pudo abrir el historial "_s + path_, db_);
    // Another connection's lock is waited on for up to five seconds before a busy error.
    sqlite3_busy_timeout(db_, 5000);
    // Foreign keys are off by default on each SQLite connection; without this, pruning would leave
    // the values of deleted entries behind.
    exec(db_, "PRAGMA foreign_keys = ON");
    {
        Statement check(db_, "PRAGMA quick_check");
        // No handle is given to fail here: the check's text, not an engine error, is the reason.
        if (!check.step() || check.text(0) != u"ok"_s) fail(u"El historial está dañado"_s, nullptr);
    }
    {
        Statement version(db_, "PRAGMA user_version");
        version.step();
        const std::int64_t v = version.integer(0);
        // A version above 1 is refused, and version 1 must have both tables. Version 0 is either
        // an empty file to set up or something else.
        if (v > 1) fail(u"El historial es de una versión más nueva del programa"_s, nullptr);
        if (v == 1) {
            // A journal of ours: its tables must be there.
            Statement tables(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name IN ('entradas', 'valores')");
            tables.step();
            if (tables.integer(0) != 2) fail(u"El historial está dañado"_s, nullptr);
            return;
        }
    }
    {
        Statement objects(db_, "SELECT count(*) FROM sqlite_master");
        objects.step();
        // A version-0 file holding any object is not taken over. When such a file already existed,
        // open then sets it aside.
        if (objects.integer(0) != 0) fail(u"El archivo no es un historial"_s, nullptr);
    }
    // One transaction for the schema means a failure leaves the file empty, and the next open
    // tries again.
    Transaction t(db_);
    exec(db_, schema);
    t.commit();
}

std::int64_t Journal::append(const Entry& entry) {
    Transaction t(db_);
    Statement head(db_, "INSERT INTO entradas (cuando, operador, base, tabla, clave, clase, "
                        "deshace) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // An invalid time is replaced by now, so every entry has a time for pruning by age and for
    // queries.
    head.bind(1, isoUtc(entry.when.isValid() ? entry.when : QDateTime::currentDateTimeUtc()));
    head.bind(2, entry.operatorName);
    head.bind(3, entry.database);
    head.bind(4, entry.table);
    head.bind(5, entry.key);
    head.bind(6, kindName(entry.kind));
    // Only a positive id is stored, otherwise NULL, so undone never matches the operator's own
    // changes.
    if (entry.undoes > 0)
        head.bind(7, entry.undoes);
    else
        head.bindNull(7);
    head.step();
    // The new row's id, read on this connection inside the transaction, ties each value row to its
    // entry.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    Statement value(db_, "INSERT INTO valores (entrada, orden, campo, antes_tipo, antes, "
                         "despues_tipo, despues) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // orden starts at 0 and follows entry.fields; collect restores that order.
    int order = 0;
    for (const Field& field : entry.fields) {
        value.bind(1, id);
        value.bind(2, std::int64_t(order++));
        value.bind(3, field.name);
        bindValue(value, 4, field.before);
        bindValue(value, 6, field.after);
        value.step();
        value.reset();
    }
    // Pruning inside the same transaction means a failed prune also undoes the append.
    prune();
    t.commit();
    return id;
}

void Journal::prune() {
    if (limits_.entries > 0) {
        // Keeps the newest rows. With a limit of 3 and ids 1 to 5, the subquery skips 5, 4 and 3
        // and yields 2, so ids 1 and 2 go. With no more rows than the limit, it yields no row and
        // nothing is deleted.
        Statement byCount(db_, "DELETE FROM entradas WHERE id <= (SELECT id FROM entradas ORDER "
                               "BY id DESC LIMIT 1 OFFSET ?)");
        byCount.bind(1, std::int64_t(limits_.entries));
        byCount.step();
    }
    // A limit of 0 turns that pruning off.
    if (limits_.days > 0) {
        Statement byAge(db_, "DELETE FROM entradas WHERE cuando < ?");
        byAge.bind(1, isoUtc(QDateTime::currentDateTimeUtc().addDays(-limits_.days)));
        byAge.step();
    }
}

namespace {

// The trailing space lets callers add a WHERE clause; collect reads the columns by this order.
constexpr const char* entryColumns =
    "SELECT id, cuando, operador, base, tabla, clave, clase, deshace FROM entradas ";

// The entries a statement over `entryColumns` selects, with their fields.
QList<Journal::Entry> collect(sqlite3* db, Statement& heads) {
    // All heads are read first, then one values statement is rebound for each entry in turn.
    QList<Journal::Entry> found;
    while (heads.step()) {
        Journal::Entry e;
        e.id = heads.integer(0);
        e.when = QDateTime::fromString(heads.text(1), Qt::ISODateWithMs);
        e.operatorName = heads.text(2);
        e.database = heads.text(3);
        e.table = heads.text(4);
        e.key = heads.text(5);
        e.kind = kindOf(heads.text(6));
        e.undoes = heads.isNull(7) ? 0 : heads.integer(7);
        found << e;
    }
    Statement values(db, "SELECT campo, antes_tipo, antes, despues_tipo, despues FROM valores "
                         "WHERE entrada = ? ORDER BY orden");
    for (Journal::Entry& e : found) {
        values.bind(1, e.id);
        while (values.step())
            e.fields << Journal::Field{values.text(0), readValue(values, 1), readValue(values, 3)};
        values.reset();
    }
    return found;
}

} // namespace

QList<Journal::Entry> Journal::entries(const Query& query) const {
    // The database filter always applies; each other filter adds its clause only when given.
    QString sql = QLatin1String(entryColumns) + u"WHERE base = ?1"_s;
    if (!query.table.isEmpty()) sql += u" AND tabla = ?2"_s;
    if (query.key) sql += u" AND clave = ?3"_s;
    if (query.from) sql += u" AND cuando >= ?4"_s;
    if (query.to) sql += u" AND cuando < ?5"_s;
    sql += u" ORDER BY id DESC LIMIT ?6"_s;
    const QByteArray utf8 = sql.toUtf8();
    // Numbered parameters keep each value at a fixed index, so the bindings below match whichever
    // clauses were added.
    Statement st(db_, utf8.constData());
    st.bind(1, query.database);
    if (!query.table.isEmpty()) st.bind(2, query.table);
    if (query.key) st.bind(3, *query.key);
    if (query.from) st.bind(4, isoUtc(*query.from));
    if (query.to) st.bind(5, isoUtc(*query.to));
    // A limit of 0 or less becomes -1, which SQLite takes as no limit.
    st.bind(6, std::int64_t(query.limit > 0 ? query.limit : -1));
    return collect(db_, st);
}

std::optional<Journal::Entry> Journal::entry(std::int64_t id) const {
    // id is the primary key, so at most one entry matches.
    const QByteArray sql = QByteArray(entryColumns) + "WHERE id = ?";
    Statement st(db_, sql.constData());
    st.bind(1, id);
    QList<Entry> found = collect(db_, st);
    if (found.isEmpty()) return std::nullopt;
    return found.front();
}

bool Journal::undone(std::int64_t id) const {
    // Any entry whose deshace is this id counts, however many there are.
    Statement st(db_, "SELECT 1 FROM entradas WHERE deshace = ? LIMIT 1");
    st.bind(1, id);
    return st.step();
}
