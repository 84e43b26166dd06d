#pragma once

#include "Dialect.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace ado {

// How the key that the database gives a new record is read back: from the INSERT itself or in its
// own transaction, never by a later query that another session's insert could answer.
enum class NewKey {
    None,          // the driver has no way we know of (Oracle: the suite numbers its keys itself)
    ScopeIdentity, // SQL Server: SCOPE_IDENTITY() in the INSERT's own batch
    Rowid,         // SQLite: the row of last_insert_rowid(), in the write's transaction
    Returning,     // PostgreSQL: INSERT ... RETURNING the key
};

// Which road a connection takes to its database: an ODBC driver, or the engine's own client
// library.
enum class Road {
    Odbc,     // SQL Server, Oracle, and SQLite or PostgreSQL when an ODBC driver is named
    Sqlite,   // libsqlite3
    Postgres, // libpq
};

// What a provider of an ADO connection string means on this machine: the road to the database
// (for ODBC the driver, named by an environment variable with a default, and the ODBC connection
// string for it, which also says how the driver streams a large result), the dialect and how a
// new record's key comes back.
//   "SQLOLEDB" (or no provider)  -> ODBC, CONTACTOS_SQLSERVER_DRIVER, default "FreeTDS"
//   any provider with "ORACLE"   -> ODBC, CONTACTOS_ORACLE_DRIVER, default "Oracle"
//   "SQLite"                     -> libsqlite3; ODBC when CONTACTOS_SQLITE_DRIVER names a driver
//   "PostgreSQL"                 -> libpq; ODBC when CONTACTOS_POSTGRESQL_DRIVER names a driver
// A "Driver=" key in the connection string names the ODBC driver too, before the variable:
// "Provider=SQLite;Data Source=x.db;Driver=SQLite3;" goes through the SQLite ODBC driver.
struct ProviderSettings {
    Road road = Road::Odbc;
    Dialect dialect = Dialect::SqlServer;
    NewKey newKey = NewKey::ScopeIdentity;
    QString provider;       // as the connection string names it
    QString driver;         // the ODBC driver name (ODBC only)
    QString driverVariable; // the environment variable that chooses the driver
    QString odbcString;     // the connection string given to SQLDriverConnect (ODBC only)
    QString databaseFile;   // SQLite: the database file
    // The name errors carry as their source: the ODBC driver, "SQLite" or "PostgreSQL".
    QString source;
    // The database as the road reaches it, without the password: links to the same target count
    // each other's losses (LostLink).
    QString target;
    // PostgreSQL through libpq: its connection keywords and values (host, port, dbname, user,
    // password, sslmode...), in the order given to it.
    std::vector<std::pair<QByteArray, QByteArray>> libpqOptions;
    // How long a lock held by another session is waited for before the statement fails: the
    // database file on SQLite ("Busy Timeout=s"), a row on PostgreSQL ("Lock Timeout=s"; a
    // lock_timeout that the server sets for the user or the database is kept instead).
    int lockTimeoutSeconds = 5;

    // Resolves an ADO connection string; `user` and `password`, when not empty, replace those of
    // the string. Raises RuntimeError adErrProviderNotFound for a provider we do not have, and
    // adErrUnspecified when the SQLite form names no file.
    static ProviderSettings resolve(const QString& adoString, const QString& user = {},
                                    const QString& password = {});
    // The dialect of the provider that the string names (SQL Server's when it names none we know).
    static Dialect dialectOf(const QString& adoString);
    // A value as ODBC connection strings write it: in braces when it holds ";", "{" or "}".
    static QString odbcValue(const QString& value);
    // The PostgreSQL form "Provider=PostgreSQL;Server=HOST;Port=PORT;Database=DB;Uid=USER;Pwd=PWD;"
    // for a server written "host", "host:port" or "[v6 address]:port" (no Port without a port),
    // followed by "SSLMode=MODE;" when a mode of TLS is asked for ("require", "verify-full"...;
    // the driver's own default otherwise). resolve() refuses a mode the driver does not know
    // with adErrInvalidArgument.
    static QString postgresConnectionString(const QString& server, const QString& database,
                                            const QString& user, const QString& password,
                                            const QString& sslMode = {});
};

} // namespace ado
