/*
 * Implements an ADO-style client recordset over a RowStore that a Link fills from a single
 * statement. Open builds the SQL from the command type, runs it, and reads every row at once; on
 * links that run other statements while a result is still being read, it reads only a first block
 * and returns a RecordFeed that adds later blocks to the same store. Navigation moves a position
 * over the store's rows, and each move first writes any pending edit through Update. AddNew and
 * edits keep an edit mode, a buffer and a changed mask in Impl; Update and Delete hand these to a
 * RecordWriter on the live connection and change the store only after the write succeeds. The
 * connection is held through its lifetime token, so a destroyed or closed connection is refused,
 * not used.
 */
#include "Recordset.h"

#include "AdoError.h"
#include "Connection.h"
#include "FieldCoercion.h"
#include "Link.h"
#include "RecordWriter.h"
#include "RecordsetImpl.h"
#include "SqlDialect.h"
#include "shared/RuntimeError.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// The source that every error raised in this file carries.
const QString recordsetSource = u"ADODB.Recordset"_s;

// The table of a one-table "SELECT ... FROM table [alias] [WHERE|ORDER BY|...]", for drivers that
// do not name the base table of their columns (FreeTDS without browse information).
void parseSimpleTable(const QString& sql, Dialect dialect, QString& table, QString& schema) {
    // Matches one FROM table name (word characters, dots, brackets, quotes, $, # and @), an
    // optional alias that is not a clause word, and after that only WHERE, ORDER, GROUP, HAVING or
    // LIMIT. A join, a comma list or UNION fails the match and leaves table and schema as they
    // were.
    static const QRegularExpression simple(
        uR"(^\s*select\s.+?\sfrom\s+([\w.\[\]"$#@]+)(?:\s+(?:as\s+)?(?!(?:where|order|group|having|limit|join|inner|left|right|full|cross|union)\b)\w+)?\s*(?:(?:where|order|group|having|limit)\b.*)?;?\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = simple.match(sql);
    if (!m.hasMatch()) return;
    // The last dotted part is the table and the one before it the schema, each passed through
    // SqlDialect::catalogName: dbo.t gives schema dbo and table t; a.b.c gives schema b.
    const QStringList parts = m.captured(1).split(u'.');
    table = SqlDialect::catalogName(dialect, parts.last());
    schema =
        parts.size() >= 2 ? SqlDialect::catalogName(dialect, parts[parts.size() - 2]) : QString();
}

} // namespace

// adExecuteNoRecords is masked out first so that it does not hide the command type. Table commands
// become SELECT * FROM the name, so "t" with adCmdTable gives SELECT * FROM t; stored procedures
// become the ODBC escape {call name}; any other value leaves the text unchanged.
QString Recordset::Impl::commandText(const QString& source, long options) {
    const long command =
        options == adCmdUnspecified ? adCmdUnspecified : (options & ~long(adExecuteNoRecords));
    if (command == adCmdTable || command == adCmdTableDirect)
        return u"SELECT * FROM "_s + source.trimmed();
    if (command == adCmdStoredProc) return u"{call "_s + source.trimmed() + u'}';
    return source;
}

// Resets every field that belongs to one open, so a recordset reopened after Close starts on its
// first row, with no edit and no cached nullability. An unspecified lock is taken as read-only.
void Recordset::Impl::adopt(std::shared_ptr<RowStore> rows, Connection* on, const QString& text,
                            long lock) {
    store = std::move(rows);
    nullInTable.clear();
    connection = on;
    connectionAlive = on ? on->lifetime() : std::weak_ptr<void>();
    source = text;
    lockType = lock == adLockUnspecified ? adLockReadOnly : lock;
    // A client cursor is always static, whatever was asked for, as ADO reports it.
    cursorType = adOpenStatic;
    position = 0;
    mode = EditMode::None;
    buffer.clear();
    changed.clear();
    open = true;
}

void Recordset::Impl::requireOpen() const {
    if (!open) raiseAdoError(adErrObjectClosed, recordsetSource);
}

// Position -1 is before the first row (BOF) and rowCount is past the last (EOF); only a position
// in between has a current record.
bool Recordset::Impl::atRecord() const {
    return open && position >= 0 && position < store->rowCount();
}

void Recordset::Impl::requireCurrent() const {
    requireOpen();
    if (!atRecord()) raiseAdoError(adErrNoCurrentRecord, recordsetSource);
}

void Recordset::Impl::requireUpdatable() const {
    requireOpen();
    if (lockType == adLockReadOnly) {
        raiseAdoError(
            adErrFeatureNotAvailable, recordsetSource,
            u"El conjunto de registros es de solo lectura (tipo de bloqueo adLockReadOnly)."_s);
    }
}

// Refused when no connection was set, when it has been destroyed (its lifetime token has expired)
// or when it is no longer open. The token is checked before State() so that a destroyed connection
// is never called.
Connection& Recordset::Impl::liveConnection() const {
    if (!connection || connectionAlive.expired() || connection->State() != adStateOpen) {
        raiseAdoError(adErrObjectClosed, recordsetSource,
                      u"La conexión del conjunto de registros está cerrada."_s);
    }
    return *connection;
}

// Moves and GetRows call this first, so a pending edit is written before the position changes; a
// failed write raises, and the position stays where it was.
void Recordset::Impl::finishEdit(Recordset& owner) {
    if (mode != EditMode::None) owner.Update();
}

// Whether Null may be written to a column. A column the driver calls not nullable never takes it,
// and one it marks nullable from the table always does. Otherwise the first call asks the
// connection's column schema once for the whole recordset and caches one flag per column in
// nullInTable, all 1 to begin with; adopt and setActiveConnection clear the cache.
bool Recordset::Impl::takesNull(long ordinal) const {
    const std::vector<ColumnInfo>& columns = store->columns();
    if (!columns[std::size_t(ordinal)].nullable) return false;
    if (columns[std::size_t(ordinal)].nullableFromTable) return true;
    if (nullInTable.empty()) {
        nullInTable.assign(columns.size(), 1);
        try {
            const ColumnInfo& first = columns[std::size_t(ordinal)];
            const QString base = first.baseTable.isEmpty() ? table : first.baseTable;
            const QString owner = first.baseTable.isEmpty() ? schema : first.baseSchema;
            // With no known table there is nothing to ask, and every flag stays 1.
            if (base.isEmpty()) return true;
            // The restrictions are catalog, schema and table, in the order of ADO's column schema.
            std::unique_ptr<Recordset> described =
                liveConnection().OpenSchema(adSchemaColumns, {QString(), owner, base});
            const RowStore& rows = *described->d->store;
            // COLUMN_NAME is the fourth column of the schema, IS_NULLABLE the eighth.
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const QString name =
                    columns[c].baseColumn.isEmpty() ? columns[c].name : columns[c].baseColumn;
                // Columns of another base table keep their default flag; only columns of the
                // described table are matched by name.
                if (!columns[c].baseTable.isEmpty() &&
                    columns[c].baseTable.compare(base, Qt::CaseInsensitive) != 0)
                    continue;
                for (long r = 0; r < rows.rowCount(); ++r) {
                    if (rows.value(r, 3).toDisplayString().compare(name, Qt::CaseInsensitive) ==
                        0) {
                        nullInTable[c] = rows.value(r, 7).toBool() ? 1 : 0;
                        break;
                    }
                }
            }
        } catch (const RuntimeError&) {
            // Not described: the driver's word stands.
        }
    }
    return nullInTable[std::size_t(ordinal)] != 0;
}

Recordset::Recordset() : d(std::make_unique<Impl>()) {}

Recordset::~Recordset() = default;

// The result of a recordset being read in steps.
struct RecordFeed::State {
    // Checked before each read, so a feed whose connection is gone raises and does not read.
    std::weak_ptr<void> connectionAlive;
    std::unique_ptr<LinkResult> result;
    std::shared_ptr<RowStore> rows;   // the result's store: the rows not yet handed over
    std::shared_ptr<RowStore> target; // the recordset's
    // Set by readApart: read rows stay in `rows` for takeRows and do not reach the recordset.
    bool apart = false;
    bool typeAtEnd = false; // as Recordset::Impl's, for the rows read into the recordset

    std::unique_ptr<RowStore> spare; // the last block delivered, its buffers kept for the next

    // Puts the rows read into the recordset, unless they are read apart.
    void deliver() {
        if (apart) return;
        // takeRows moves the block read into the spare store, reusing its buffers, and appendRows
        // adds it to the recordset's store.
        spare = rows->takeRows(std::move(spare));
        target->appendRows(*spare);
    }
};

RecordFeed::RecordFeed(std::unique_ptr<State> state) : s_(std::move(state)) {}

RecordFeed::~RecordFeed() {
    stop();
}

// Reads up to `rows` more rows and gives true once the result is exhausted or the feed has
// stopped. Rows read before an error are still delivered before the error goes on. At the end the
// result is released, and the recordset's store is retyped, when typing was left to the end, then
// squeezed.
bool RecordFeed::read(long rows) {
    if (ended_) return true;
    if (s_->connectionAlive.expired())
        raiseAdoError(adErrObjectClosed, recordsetSource, u"La conexión no está abierta."_s);
    bool done = false;
    try {
        done = s_->result->read(rows);
    } catch (const RuntimeError&) {
        s_->deliver();
        throw;
    }
    s_->deliver();
    if (!done) return false;
    ended_ = true;
    s_->result.reset();
    if (!s_->apart) {
        if (s_->typeAtEnd) s_->target->retypeExpressions();
        s_->target->squeeze();
    }
    return true;
}

// From now on, read rows wait in the feed's store for takeRows and do not reach the recordset.
void RecordFeed::readApart() {
    s_->apart = true;
}

std::unique_ptr<RowStore> RecordFeed::takeRows(std::unique_ptr<RowStore> room) {
    return s_->rows->takeRows(std::move(room));
}

// Stopping drops the unread result; the rows already delivered stay in the recordset.
void RecordFeed::stop() {
    if (ended_) return;
    ended_ = true;
    // A result whose link is gone already lets go of nothing but itself.
    s_->result.reset();
}

void Recordset::Open(const QString& source, Connection& activeConnection, long cursorType,
                     long lockType, long options) {
    (void)cursorType; // the cursor is client-side and static: see adopt()
    // A firstRows of -1 reads the whole result before returning, so no feed is made.
    open(source, activeConnection, lockType, options, -1);
}

std::unique_ptr<RecordFeed> Recordset::OpenPartly(const QString& source,
                                                  Connection& activeConnection, long cursorType,
                                                  long lockType, long options, long firstRows) {
    (void)cursorType;
    // At least one row is read before returning; the feed is null when the whole result came in
    // that first block.
    return open(source, activeConnection, lockType, options, std::max(firstRows, 1L));
}

std::unique_ptr<RecordFeed> Recordset::open(const QString& source, Connection& activeConnection,
                                            long lockType, long options, long firstRows) {
    // Opens only a closed recordset, and only on a connection that has a link.
    if (d->open) raiseAdoError(adErrObjectOpen, recordsetSource);
    Link* link = activeConnection.link();
    if (!link) raiseAdoError(adErrObjectClosed, recordsetSource, u"La conexión no está abierta."_s);
    QString text = Impl::commandText(source, options);
    const long command =
        options == adCmdUnspecified ? adCmdUnspecified : (options & ~long(adExecuteNoRecords));
    if (link->dialect() == Dialect::PostgreSQL &&
        (command == adCmdTable || command == adCmdTableDirect)) {
        // A whole table comes in the order of its key, as a clustered table does from SQL Server
        // and a rowid table from SQLite: the server's own order is where each row was last
        // written, so a row would move to the end at the next reload after every edit.
        QStringList keys = link->primaryKeyNames(
            SqlDialect::catalogName(link->dialect(), source.trimmed().section(u'.', -1)), {});
        for (QString& key : keys)
            key = u'"' + key.replace(u"\""_s, u"\"\""_s) + u'"';
        if (!keys.isEmpty()) text += u" ORDER BY "_s + keys.join(u", "_s);
    }
    const QString sql = activeConnection.toDriverSql(text);
    // Only where other statements run on a link while a result is still being read (the key's
    // description below, a write) do the rows come in steps; elsewhere they all come now.
    const bool inSteps = firstRows > 0 && link->readsBesideOtherStatements();
    // Rows read in steps are typed here, over all of them, not by the last step's values.
    const bool typeHere = inSteps && link->typesExpressionsByValues();
    auto state = std::make_unique<RecordFeed::State>();
    state->result = link->execute(sql, nullptr, !typeHere);
    // A statement that returns no rows (an UPDATE) has run, and leaves the recordset closed.
    if (!state->result) return {};
    std::shared_ptr<RowStore> rows = state->result->store();
    // Without steps, the largest long asks for every row in a single read.
    const bool ended = state->result->read(inSteps ? firstRows : std::numeric_limits<long>::max());
    if (ended) {
        state->result.reset();
        if (typeHere) rows->retypeExpressions();
    } else {
        // The feed reads on into the result's store; the recordset keeps the rows read so far.
        state->rows = std::exchange(rows, rows->takeRows());
    }

    QString table, schema;
    // The table is parsed from the driver's SQL, so a table opened with adCmdTable finds its name
    // through SELECT * FROM name.
    parseSimpleTable(sql, activeConnection.dialect(), table, schema);
    d->adopt(std::move(rows), &activeConnection, source, lockType);
    d->table = table;
    d->schema = schema;
    // Typing is left to the last block only when typing is done here and the rows are still
    // coming.
    d->typeAtEnd = typeHere && !ended;
    state->target = d->store;
    state->typeAtEnd = d->typeAtEnd;
    // On an updatable recordset, the key columns of the first column's table are found now and
    // given to the store; when none are found, the list is empty and nothing is raised.
    if (d->lockType != adLockReadOnly && d->store->columnCount() > 0) {
        RecordWriter writer(*link, *d->store, table, schema);
        const QString base = writer.tableOf(0);
        if (!base.isEmpty())
            d->store->setKeyColumns(writer.keyColumns(base, writer.schemaOf(0), false));
    }
    if (ended) return {};
    state->connectionAlive = activeConnection.lifetime();
    return std::unique_ptr<RecordFeed>(new RecordFeed(std::move(state)));
}

// Opens a connection of its own, with a client cursor, and keeps it until Close. The recordset
// takes it only after Open succeeds; if Open raises, `own` destroys it.
void Recordset::Open(const QString& source, const QString& connectionString, long cursorType,
                     long lockType, long options) {
    if (d->open) raiseAdoError(adErrObjectOpen, recordsetSource);
    auto own = std::make_unique<Connection>();
    own->setCursorLocation(adUseClient);
    own->Open(connectionString);
    Open(source, *own, cursorType, lockType, options);
    d->ownConnection = std::move(own);
}

void Recordset::Close() {
    d->requireOpen();
    // An edit nobody wrote is dropped with the recordset, as the caller chose to close it.
    d->mode = Impl::EditMode::None;
    d->buffer.clear();
    d->changed.clear();
    d->open = false;
    d->store.reset();
    d->connection = nullptr;
    d->connectionAlive.reset();
    d->ownConnection.reset();
}

long Recordset::State() const {
    return d->open ? adStateOpen : adStateClosed;
}

bool Recordset::BOF() const {
    d->requireOpen();
    // An empty recordset is at BOF and at EOF at once.
    return d->store->rowCount() == 0 || d->position < 0;
}

bool Recordset::Eof() const {
    d->requireOpen();
    return d->store->rowCount() == 0 || d->position >= d->store->rowCount();
}

void Recordset::MoveFirst() {
    d->requireOpen();
    d->finishEdit(*this);
    if (d->store->rowCount() == 0) raiseAdoError(adErrNoCurrentRecord, recordsetSource);
    d->position = 0;
}

void Recordset::MoveLast() {
    d->requireOpen();
    d->finishEdit(*this);
    if (d->store->rowCount() == 0) raiseAdoError(adErrNoCurrentRecord, recordsetSource);
    d->position = d->store->rowCount() - 1;
}

void Recordset::MoveNext() {
    d->requireOpen();
    // EOF is checked before the pending edit is written, so a move past the end raises and writes
    // nothing.
    if (Eof()) raiseAdoError(adErrNoCurrentRecord, recordsetSource);
    d->finishEdit(*this);
    ++d->position;
}

void Recordset::MovePrevious() {
    d->requireOpen();
    if (BOF()) raiseAdoError(adErrNoCurrentRecord, recordsetSource);
    d->finishEdit(*this);
    --d->position;
}

long Recordset::RecordCount() const {
    d->requireOpen();
    return d->store->rowCount();
}

long Recordset::AbsolutePosition() const {
    d->requireOpen();
    return d->atRecord() ? d->position + 1 : adPosUnknown;
}

void Recordset::setAbsolutePosition(long position) {
    d->requireOpen();
    // One-based: position 1 is the row at index 0; the edit is written only once the position is
    // known to be valid.
    if (position < 1 || position > d->store->rowCount())
        raiseAdoError(adErrInvalidArgument, recordsetSource);
    d->finishEdit(*this);
    d->position = position - 1;
}

// Gives the rows from the current record onwards, column by column (result[c][r]): up to `rows` of
// them, or all that remain when `rows` is negative. The position then moves past them. With 5
// rows, position 3 and rows 10, count is 2 and the position becomes 5, which is EOF.
std::vector<std::vector<Variant>> Recordset::GetRows(long rows) {
    d->requireOpen();
    d->finishEdit(*this);
    if (!d->atRecord()) raiseAdoError(adErrNoCurrentRecord, recordsetSource);
    const long available = d->store->rowCount() - d->position;
    const long count = rows < 0 ? available : std::min(rows, available);
    std::vector<std::vector<Variant>> result(std::size_t(d->store->columnCount()));
    for (long c = 0; c < d->store->columnCount(); ++c) {
        auto& column = result[std::size_t(c)];
        column.reserve(std::size_t(count));
        for (long r = 0; r < count; ++r)
            column.push_back(d->store->value(d->position + r, c));
    }
    d->position += count;
    return result;
}

long Recordset::FieldCount() const {
    d->requireOpen();
    return d->store->columnCount();
}

Field Recordset::Fields(long ordinal) {
    d->requireOpen();
    if (ordinal < 0 || ordinal >= d->store->columnCount()) {
        raiseAdoError(adErrItemNotFound, recordsetSource, u"(Campo %1)"_s.arg(ordinal));
    }
    return Field(this, ordinal);
}

Field Recordset::Fields(const QString& name) {
    d->requireOpen();
    // Names are matched without case and without surrounding spaces; the first match wins.
    const QString wanted = name.trimmed();
    const auto& columns = d->store->columns();
    for (long i = 0; i < long(columns.size()); ++i) {
        if (columns[std::size_t(i)].name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return Field(this, i);
    }
    raiseAdoError(adErrItemNotFound, recordsetSource, u"(Campo \"%1\")"_s.arg(wanted));
}

// The connection is checked before the blank row is appended, so a closed connection leaves the
// store untouched. The new row is appended at the end and becomes current; the position before it
// is kept for CancelUpdate.
void Recordset::AddNew() {
    d->requireUpdatable();
    d->finishEdit(*this);
    d->liveConnection();
    const long n = d->store->columnCount();
    d->positionBeforeAdd = d->position;
    d->store->appendRow(std::vector<Variant>(std::size_t(n), Variant::null()));
    d->position = d->store->rowCount() - 1;
    d->mode = Impl::EditMode::New;
    d->buffer.assign(std::size_t(n), Variant::null());
    d->changed.assign(std::size_t(n), false);
}

// With no edit, Update does nothing. The store changes only after the writer succeeds, so a failed
// write leaves the edit pending and the rows as they were read. A key generated on insert goes
// into the buffer and is marked changed, so that it reaches the store too.
void Recordset::Update() {
    d->requireOpen();
    if (d->mode == Impl::EditMode::None) return;
    d->requireUpdatable();
    RecordWriter writer(*d->liveConnection().link(), *d->store, d->table, d->schema);
    const long row = d->position;
    if (d->mode == Impl::EditMode::Changed) {
        writer.update(row, d->buffer, d->changed, d->updateCriteria == adCriteriaKey);
    } else {
        const RecordWriter::GeneratedKey key = writer.insert(d->buffer, d->changed);
        if (key.column >= 0) {
            d->buffer[std::size_t(key.column)] = key.value;
            d->changed[std::size_t(key.column)] = true;
        }
    }
    // Written: the recordset now holds what the database holds.
    for (long c = 0; c < d->store->columnCount(); ++c) {
        if (d->changed[std::size_t(c)]) d->store->setCell(row, c, d->buffer[std::size_t(c)]);
    }
    d->mode = Impl::EditMode::None;
    d->buffer.clear();
    d->changed.clear();
}

void Recordset::setUpdateCriteria(long criteria) {
    // Only key and updated-column criteria are accepted; with key criteria, update locates the row
    // by its key alone.
    if (criteria != adCriteriaKey && criteria != adCriteriaUpdCols) {
        raiseError(
            adErrInvalidArgument,
            QStringLiteral("El criterio de actualización %1 no está disponible.").arg(criteria),
            QStringLiteral("ADODB.Recordset"));
    }
    d->updateCriteria = criteria;
}

void Recordset::CancelUpdate() {
    d->requireOpen();
    // Dropping a new record removes the last row, which is the one AddNew appended, and goes back
    // to the position held before AddNew, clamped into -1..rowCount.
    if (d->mode == Impl::EditMode::New) {
        d->store->removeRow(d->store->rowCount() - 1);
        d->position = std::clamp(d->positionBeforeAdd, -1L, d->store->rowCount());
    }
    d->mode = Impl::EditMode::None;
    d->buffer.clear();
    d->changed.clear();
}

// Only the current record can be deleted. Its row leaves the store only after the database delete
// has succeeded; the position stays the same, so it now points at the next row, or at EOF when the
// last row was deleted.
void Recordset::Delete(long affect) {
    d->requireUpdatable();
    if (affect != adAffectCurrent) {
        raiseAdoError(adErrFeatureNotAvailable, recordsetSource,
                      u"Solo se puede eliminar el registro actual."_s);
    }
    if (d->mode == Impl::EditMode::New) {
        // The new record was never written: deleting it is dropping it.
        CancelUpdate();
        return;
    }
    d->requireCurrent();
    RecordWriter writer(*d->liveConnection().link(), *d->store, d->table, d->schema);
    writer.remove(d->position);
    d->mode = Impl::EditMode::None;
    d->buffer.clear();
    d->changed.clear();
    d->store->removeRow(d->position);
}

bool Recordset::editing() const {
    return d->mode != Impl::EditMode::None;
}

long Recordset::EditMode() const {
    switch (d->mode) {
    case Impl::EditMode::Changed:
        return adEditInProgress;
    case Impl::EditMode::New:
        return adEditAdd;
    case Impl::EditMode::None:
        break;
    }
    return adEditNone;
}

long Recordset::CursorType() const {
    return d->cursorType;
}

long Recordset::LockType() const {
    return d->lockType;
}

QString Recordset::Source() const {
    return d->source;
}

Connection* Recordset::ActiveConnection() const {
    // Null once the connection has been destroyed, even though the pointer is still held.
    if (!d->connection || d->connectionAlive.expired()) return nullptr;
    return d->connection;
}

void Recordset::setActiveConnection(Connection& connection) {
    d->requireOpen();
    d->connection = &connection;
    d->connectionAlive = connection.lifetime();
    // The cached nullability came from the old connection, so it is cleared.
    d->nullInTable.clear();
}

// Adds rows read elsewhere to the store. With `last`, the retyping left to the end runs once, and
// the store is squeezed.
void Recordset::AppendRows(const RowStore& rows, bool last) {
    d->requireOpen();
    d->store->appendRows(rows);
    if (!last) return;
    if (std::exchange(d->typeAtEnd, false)) d->store->retypeExpressions();
    d->store->squeeze();
}

std::shared_ptr<const RowStore> Recordset::rows() const {
    return d->store;
}

long Recordset::currentIndex() const {
    // -1 when there is no current record.
    return d->atRecord() ? d->position : -1;
}

} // namespace ado
