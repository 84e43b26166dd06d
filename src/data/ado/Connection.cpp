#include "Connection.h"

#include "AdoError.h"
#include "Link.h"
#include "LostLink.h"
#include "OdbcLink.h"
#include "PostgresLink.h"
#include "ProviderSettings.h"
#include "Recordset.h"
#include "RecordsetImpl.h"
#include "SqlDialect.h"
#include "SqliteLink.h"
#include "shared/RuntimeError.h"

#include <QFileInfo>
#include <limits>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

const QString connectionSource = u"ADODB.Connection"_s;

// Every row of a statement's result on a link (none when it returns no rows).
std::shared_ptr<RowStore> readWhole(Link& link, const QString& sql, bool typeExpressions = true) {
    std::unique_ptr<LinkResult> result = link.execute(sql, nullptr, typeExpressions);
    if (!result) return nullptr;
    while (!result->read(std::numeric_limits<long>::max())) {
    }
    return result->store();
}

// A quote doubled inside a text is the only escape the program writes. With
// standard_conforming_strings off (a server's or a user's setting), a backslash before a quote
// would escape it instead, and the rest of a value would run as SQL: the session turns it on,
// and a server that does not take it is no server the program works on.
void requireStandardStrings(Link& link) {
    QString value;
    try {
        const std::shared_ptr<RowStore> rows =
            readWhole(link, u"SELECT set_config('standard_conforming_strings', 'on', false)"_s);
        if (rows && rows->rowCount() > 0) value = rows->value(0, 0).toDisplayString();
    } catch (const RuntimeError& e) {
        value = e.description();
    }
    if (value.trimmed().compare(u"on"_s, Qt::CaseInsensitive) == 0) return;
    link.raise({{ProviderError{
        u"HY000"_s, adErrUnspecified,
        u"El servidor PostgreSQL no acepta standard_conforming_strings = on (%1). El programa no "
        u"trabaja sin esa opción, porque con ella apagada una barra invertida dentro de un texto "
        u"podría terminarlo antes de tiempo. Pida al administrador del servidor que la permita."_s
            .arg(value.trimmed()),
        0, link.source()}}});
}

// What every PostgreSQL session of the program has, whatever the road.
void prepareSession(Link& link, const ProviderSettings& settings) {
    // A write to a row that another session holds locked would wait for ever: it waits the
    // lock time-out, then fails with 55P03. A time-out that the server sets for this user or
    // database is the installation's choice and stays.
    readWhole(link, u"SELECT set_config('lock_timeout', '%1s', false) "
                    u"WHERE current_setting('lock_timeout') IN ('0', '0ms')"_s.arg(
                        settings.lockTimeoutSeconds));
    requireStandardStrings(link);
}

} // namespace

struct Connection::Impl {
    QString connectionString;
    // What Open was given besides the string, kept (in memory only) to open the link again.
    QString user;
    QString password;
    long cursorLocation = adUseServer;
    long commandTimeout = 30;
    QString defaultDatabase;
    ado::Errors errors;
    std::unique_ptr<Link> link;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);

    std::unique_ptr<Link> connect();
    void relink();

    // The open link for a statement: one found gone, or made before its database's last loss,
    // is made again first. A link lost inside the caller's transaction is not: the transaction
    // went with it, and the caller must hear of that (CommitTrans) before anything else runs.
    Link& open() {
        if (!link) raiseAdoError(adErrObjectClosed, connectionSource);
        if (link->linkLost() && link->inTransaction()) {
            raiseError(adErrInvalidConnection,
                       LostLink::message(u"La transacción en curso se perdió con la conexión: "
                                         u"nada de lo hecho en ella quedó grabado."_s),
                       link->source());
        }
        if (!link->inTransaction() &&
            (link->linkLost() || link->lossesAtConnect() != LostLink::losses(link->target())))
            relink();
        return *link;
    }
};

// A new link with the connection string and the settings of this connection. The previous one,
// if any, stays until the new one is made, so that a connection whose database is still away
// stays open (and lost) rather than closed.
void Connection::Impl::relink() {
    std::unique_ptr<Link> fresh;
    try {
        fresh = connect();
    } catch (const RuntimeError& e) {
        // The provider's own words say why the link could not be made again.
        const QString detail = errors.Count() > 0 ? errors.Item(0).Description : e.description();
        throw RuntimeError(adErrInvalidConnection, LostLink::message(detail), e.source());
    }
    link = std::move(fresh);
}

std::unique_ptr<Link> Connection::Impl::connect() {
    const ProviderSettings settings = ProviderSettings::resolve(connectionString, user, password);
    // Read before connecting: a loss noted while this link is being made counts against it.
    const quint64 losses = LostLink::losses(settings.target);

    if (settings.dialect == Dialect::SQLite) {
        // Checked here as well as by the provider: a missing file must never become a new empty
        // database, and the operator deserves to be told which file is missing.
        const QFileInfo file(settings.databaseFile);
        if (!file.exists() || !file.isFile()) {
            errors.Clear();
            const ProviderError missing{
                u"08001"_s, adErrUnspecified,
                u"No se encuentra el archivo de base de datos \"%1\"."_s.arg(settings.databaseFile),
                0, settings.source.isEmpty() ? u"SQLite"_s : settings.source};
            errors.append(missing);
            throw RuntimeError(missing.Number, missing.Description, missing.Source);
        }
    }

    std::unique_ptr<Link> opened;
    switch (settings.road) {
    case Road::Odbc:
        opened = OdbcLink::open(settings, &errors, commandTimeout, defaultDatabase);
        break;
    case Road::Sqlite:
        opened = SqliteLink::open(settings, &errors, commandTimeout);
        break;
    case Road::Postgres:
        opened = PostgresLink::open(settings, &errors, commandTimeout);
        break;
    }
    opened->setLossesAtConnect(losses);
    if (settings.dialect == Dialect::PostgreSQL) prepareSession(*opened, settings);
    opened->connected();
    return opened;
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection() {
    // An unfinished transaction is undone, never committed by accident; nobody is left to hear
    // of a failure here.
    if (d->link && d->link->inTransaction()) d->link->rollBackQuietly();
}

void Connection::Open(const QString& connectionString, const QString& user, const QString& password,
                      long) {
    if (d->link) raiseAdoError(adErrObjectOpen, connectionSource);
    if (!connectionString.trimmed().isEmpty()) d->connectionString = connectionString;
    d->user = user;
    d->password = password;
    d->link = d->connect();
}

void Connection::Close() {
    if (!d->link) raiseAdoError(adErrObjectClosed, connectionSource);
    if (d->link->inTransaction()) d->link->rollBackQuietly();
    d->link.reset();
}

long Connection::State() const {
    return d->link ? adStateOpen : adStateClosed;
}

QString Connection::ConnectionString() const {
    return d->connectionString;
}

void Connection::setConnectionString(const QString& text) {
    if (d->link) raiseAdoError(adErrObjectOpen, connectionSource);
    d->connectionString = text;
}

long Connection::CursorLocation() const {
    return d->cursorLocation;
}

void Connection::setCursorLocation(long location) {
    if (location != adUseServer && location != adUseClient)
        raiseAdoError(adErrInvalidArgument, connectionSource);
    d->cursorLocation = location;
}

long Connection::CommandTimeout() const {
    return d->commandTimeout;
}

void Connection::setCommandTimeout(long seconds) {
    if (seconds < 0) raiseAdoError(adErrInvalidArgument, connectionSource);
    d->commandTimeout = seconds;
    if (d->link) d->link->setCommandTimeout(seconds);
}

QString Connection::DefaultDatabase() const {
    if (d->link && d->link->dialect() == Dialect::SqlServer) {
        const QString current = d->link->currentCatalog();
        if (!current.isEmpty()) return current;
    }
    return d->defaultDatabase;
}

void Connection::setDefaultDatabase(const QString& name) {
    if (d->link) d->link->setCurrentCatalog(name);
    d->defaultDatabase = name;
}

std::unique_ptr<Recordset> Connection::Execute(const QString& commandText, long* recordsAffected,
                                               long options) {
    Link& link = d->open();
    if (recordsAffected) *recordsAffected = -1;
    const QString sql = toDriverSql(Recordset::Impl::commandText(commandText, options));
    long affected = -1;
    std::unique_ptr<LinkResult> result = link.execute(sql, &affected);
    auto recordset = std::make_unique<Recordset>();
    const bool noRecords = options != adCmdUnspecified && (options & adExecuteNoRecords) != 0;
    if (result && !noRecords) {
        while (!result->read(std::numeric_limits<long>::max())) {
        }
        recordset->d->adopt(result->store(), this, commandText, adLockReadOnly);
        return recordset;
    }
    if (recordsAffected) *recordsAffected = affected;
    return recordset;
}

long Connection::BeginTrans() {
    Link& link = d->open();
    if (link.inTransaction()) {
        raiseError(adErrUnspecified, u"Ya hay una transacción en curso en esta conexión."_s,
                   connectionSource);
    }
    link.begin(Link::Undo::Statement);
    return 1;
}

namespace {

Link& underTransaction(Link& link) {
    if (!link.inTransaction()) {
        raiseError(adErrNoTransaction, u"No hay ninguna transacción activa en esta conexión."_s,
                   connectionSource);
    }
    return link;
}

} // namespace

void Connection::CommitTrans() {
    if (d->link && d->link->linkLost() && d->link->inTransaction()) {
        d->link->forgetLostTransaction();
        raiseError(adErrInvalidConnection,
                   LostLink::message(u"La transacción se perdió con la conexión y no se grabó: "
                                     u"hay que repetirla entera."_s),
                   d->link->source());
    }
    underTransaction(d->open()).commit();
}

void Connection::RollbackTrans() {
    // The server undid a transaction whose link went: there is nothing left to roll back.
    if (d->link && d->link->linkLost() && d->link->inTransaction()) {
        d->link->forgetLostTransaction();
        return;
    }
    underTransaction(d->open()).rollBack();
}

ado::Errors& Connection::Errors() {
    return d->errors;
}

const ado::Errors& Connection::Errors() const {
    return d->errors;
}

std::unique_ptr<Recordset> Connection::OpenSchema(long queryType, const QStringList& restrictions) {
    Link& link = d->open();
    if (queryType != adSchemaTables && queryType != adSchemaColumns) {
        raiseAdoError(adErrFeatureNotAvailable, connectionSource,
                      u"Solo se admiten los esquemas de tablas (20) y de columnas (4)."_s);
    }
    // The restrictions are catalog, schema, table and column (or table type). SQLite has one
    // catalog per file, named after nothing the suite knows (it passes its database name), and a
    // PostgreSQL connection sees its own database only: there the catalog restricts nothing the
    // suite means, and is left out. On PostgreSQL the names the suite writes are the lower-case
    // names the server keeps.
    const auto restriction = [&](int index) {
        QString name = index < restrictions.size() ? restrictions[index].trimmed() : QString();
        if (!name.isEmpty() && link.dialect() == Dialect::PostgreSQL &&
            (queryType == adSchemaColumns || index != 3))
            name = SqlDialect::catalogName(link.dialect(), name);
        return name;
    };
    SchemaRequest request;
    request.queryType = queryType;
    if (link.dialect() == Dialect::SqlServer || link.dialect() == Dialect::Oracle)
        request.catalog = restriction(0);
    request.schema = restriction(1);
    request.table = restriction(2);
    (queryType == adSchemaColumns ? request.column : request.tableType) = restriction(3);
    auto result = std::make_unique<Recordset>();
    result->d->adopt(link.schema(request), this, QString(), adLockReadOnly);
    return result;
}

Dialect Connection::dialect() const {
    if (d->link) return d->link->dialect();
    return ProviderSettings::dialectOf(d->connectionString);
}

QString Connection::toDriverSql(const QString& statement) const {
    return SqlDialect::toDriverSql(dialect(), statement);
}

Link* Connection::link() {
    return d->link ? &d->open() : nullptr;
}

std::weak_ptr<void> Connection::lifetime() const {
    return d->lifetime;
}

} // namespace ado
