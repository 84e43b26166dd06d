/*
 * Turns the ODBC driver's failures on one connection into RuntimeError, and makes the statement
 * handles that later calls run on. Every ODBC call goes through check, which reads the handle's
 * diagnostic records through diagnostics and passes them to raise. raise decides whether the
 * failure means the link is gone: the SQLite file moved, a record LostLink recognises, or the
 * driver reporting the connection dead. It puts the records into errors before throwing. fileMoved
 * compares the path with the identity noteDatabaseFile stored, so that call belongs right after
 * the file is opened and before newStatement is first used.
 */
#include "OdbcConnection.h"

#include "AdoTypes.h"
#include "LostLink.h"
#include "OleDbCode.h"
#include "shared/RuntimeError.h"

#include <QFile>
#include <sqlucode.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// Identifies the file by device and inode together, so a different file renamed into the same path
// no longer matches. When stat fails (the path is gone or unreadable) it answers false and leaves
// `device` and `inode` as they were.
bool fileIdentity(const QString& path, quint64& device, quint64& inode) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
    device = quint64(info.st_dev);
    inode = quint64(info.st_ino);
    return true;
}

} // namespace

void OdbcConnection::noteDatabaseFile() {
    // An empty path means no file database to watch. A failed stat is ignored here and keeps
    // whatever identity was already held.
    if (!databaseFile.isEmpty()) fileIdentity(databaseFile, fileDevice, fileInode);
}

namespace {

// True when the SQLite file at its path is gone or is another file than the one opened.
bool fileMoved(const OdbcConnection& c) {
    // Without a file path there is nothing that could move, so the answer is always no.
    if (c.databaseFile.isEmpty()) return false;
    quint64 device = 0, inode = 0;
    // A path that can no longer be stat'ed counts as moved, just as a different device or inode
    // does.
    return !fileIdentity(c.databaseFile, device, inode) || device != c.fileDevice ||
           inode != c.fileInode;
}

QString fileMovedText(const OdbcConnection& c) {
    return u"El archivo de la base de datos \"%1\" ya no está donde se abrió."_s.arg(
        c.databaseFile);
}

// Drivers that keep track of their link say so when asked (psqlODBC, FreeTDS); the others answer
// nothing, which is no.
bool driverSaysDead(const OdbcConnection& c) {
    // Starts as "alive", so a driver that refuses the attribute or leaves it untouched is never
    // taken as dead.
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc =
        SQLGetConnectAttrW(c.dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

// What happened, in the operator's words: the line that goes before a driver's own message,
// which is often English and rarely says what it means for the operation.
QString whatHappened(const ProviderError& first, bool connecting) {
    // While connecting, every failure gets the same lead line, whatever its state or code.
    if (connecting) return u"No se pudo conectar con la base de datos."_s;
    // Upper-cased so that a driver giving the state in lower case still matches the time-out
    // states.
    const QString state = first.SQLState.toUpper();
    if (state == u"HYT00"_s || state == u"HYT01"_s || state == u"57014"_s)
        return u"La base de datos no terminó la operación dentro del tiempo de espera."_s;
    // Apart from time-outs, the lead line follows the OLE DB code oleDbCodeFor gave the first
    // record.
    switch (first.Number) {
    case adErrNoSuchTable:
        return u"La base de datos no tiene una tabla o vista que nombra la sentencia."_s;
    case adErrCommandText:
        return u"La base de datos no aceptó la sentencia: revise los nombres de tablas y campos y "
               u"lo escrito en ella."_s;
    case adErrIntegrity:
        return u"La base de datos rechazó el cambio porque no cumple una de sus reglas (un valor "
               u"repetido, un dato obligatorio vacío u otra restricción)."_s;
    default:
        return u"La base de datos informó un error en la operación."_s;
    }
}

} // namespace

// Reads records 1, 2, … until SQLGetDiagRecW stops succeeding, with room for 1024 units first. A
// truncated message (SQL_SUCCESS_WITH_INFO with `length` at least the buffer size) is read again
// into length + 1 units: a 1500-unit message is re-read into 1501.
std::vector<ProviderError> OdbcConnection::diagnostics(SQLSMALLINT handleType,
                                                       SQLHANDLE handle) const {
    std::vector<ProviderError> records;
    // A null handle, such as one whose allocation failed, has no records; raise then supplies its
    // own.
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
        // The state is five characters; the sixth element holds only the terminator.
        e.SQLState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        e.NativeError = long(native);
        e.Description =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()),
                               std::min<qsizetype>(length, qsizetype(message.size()) - 1));
        e.Number = oleDbCodeFor(e.SQLState, e.NativeError, e.Description);
        e.Source = driver;
        records.push_back(std::move(e));
    }
    return records;
}

// Always has at least one record to report, because an empty list gets a generic HY000 record
// naming the driver.
void OdbcConnection::raise(std::vector<ProviderError> records) const {
    if (records.empty()) {
        ProviderError e;
        e.SQLState = u"HY000"_s;
        e.Number = adErrUnspecified;
        e.Description =
            u"El controlador ODBC \"%1\" informó un error sin describirlo."_s.arg(driver);
        e.Source = driver;
        records.push_back(e);
    }
    // Only a link that was open can be lost; a failed connect is the connect's own failure.
    const bool moved = dbc.connected() && fileMoved(*this);
    // Only an open connection can be lost. It counts as gone when the file moved, when LostLink
    // recognises a record, or when the driver says it is dead.
    const bool gone =
        dbc.connected() && (moved || LostLink::reported(records) || driverSaysDead(*this));
    // Errors is cleared and refilled before any throw, so the caller sees every record of this
    // failure and none from before.
    if (errors) {
        errors->Clear();
        for (const ProviderError& e : records)
            errors->append(e);
    }
    // The first record alone decides the code, the source and the text of the exception.
    const ProviderError& first = records.front();
    // Flags the link lost and counts the loss against `target`, so the owning side reconnects. The
    // text is the moved-file message when the file moved, or else the driver's first message.
    if (gone) {
        linkLost = true;
        LostLink::noteLoss(target);
        throw RuntimeError(adErrInvalidConnection,
                           LostLink::message(moved ? fileMovedText(*this) : first.Description),
                           first.Source);
    }
    // The operator's lead line comes first, then the driver's own trimmed words on the next line.
    QString description =
        whatHappened(first, !dbc.connected()) + u'\n' + first.Description.trimmed();
    // Both wait lockTimeoutSeconds for another session to let go, then give up with a terse
    // English message: say what happened. The records keep the driver's own words and codes.
    if (dialect == Dialect::SQLite && (first.NativeError == 5 || first.NativeError == 6) &&
        first.Description.contains(u"locked"_s, Qt::CaseInsensitive)) {
        // Native codes 5 or 6 with "locked" in the text mean the wait of lockTimeoutSeconds ran
        // out. The message names that wait and keeps the driver's text.
        description =
            u"La base de datos está bloqueada por otro proceso y no se liberó en %1 segundos; "
            u"inténtelo de nuevo más tarde. (%2)"_s.arg(lockTimeoutSeconds)
                .arg(first.Description);
    } else if (first.Number == adErrPermissionDenied) {
        // The server keeps the restriction: say so in the operator's words, with the server's.
        description =
            u"No tiene permiso en la base de datos para lo que pide la sentencia: las "
            u"tablas reservadas se leen por las vistas habilitadas para su usuario. Si "
            u"necesita este acceso, pídalo al administrador de la base de datos. (%1)"_s.arg(
                first.Description.trimmed());
    } else if (dialect == Dialect::PostgreSQL && first.SQLState == u"55P03"_s) {
        description = u"El registro está en uso por otro operador, que lo tiene bloqueado, y no "
                      u"se liberó en el tiempo de espera; inténtelo de nuevo más tarde. (%1)"_s.arg(
                          first.Description.trimmed());
    }
    throw RuntimeError(first.Number, description, first.Source);
}

// SQL_SUCCESS and SQL_SUCCESS_WITH_INFO give true. SQL_NO_DATA gives false unless only Success is
// accepted, in which case it raises. With Optional, any other failure gives false. An invalid
// handle always raises; everything else raises with the handle's records.
bool OdbcConnection::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                           OdbcAccept accept) const {
    switch (rc) {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
        return true;
    case SQL_NO_DATA:
        if (accept != OdbcAccept::Success) return false;
        break;
    case SQL_INVALID_HANDLE:
        // An invalid handle has no diagnostics to read, so the error carries a record of its own.
        raise({ProviderError{u"HY000"_s, adErrUnspecified,
                             u"Identificador ODBC no válido (error interno del programa)."_s, 0,
                             driver}});
    default:
        if (accept == OdbcAccept::Optional) return false;
        break;
    }
    raise(diagnostics(handleType, handle));
}

bool OdbcConnection::check(SQLRETURN rc, const OdbcHandle& handle, OdbcAccept accept) const {
    return check(rc, handle.type(), handle.get(), accept);
}

// Refuses to start a statement on a moved SQLite file. Because the connection is open, raise
// reports that as a lost link.
OdbcHandle OdbcConnection::newStatement() const {
    if (fileMoved(*this))
        raise({ProviderError{u"08S01"_s, adErrUnspecified, fileMovedText(*this), 0, driver}});
    SQLHANDLE h = SQL_NULL_HANDLE;
    // An allocation failure is reported with the connection handle's records.
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc.get(), &h), dbc);
    OdbcHandle stmt(SQL_HANDLE_STMT, h);
    // A driver without query time-outs still runs the statement, only without the limit.
    if (commandTimeout > 0) {
        // Zero or less sets no limit at all. The attribute is Optional, so a driver that refuses
        // it still gives a usable statement.
        check(SQLSetStmtAttrW(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(SQLULEN(commandTimeout)), 0),
              stmt, OdbcAccept::Optional);
    }
    return stmt;
}

} // namespace ado
