#include "Link.h"

#include "AdoTypes.h"
#include "LostLink.h"
#include "shared/RuntimeError.h"

#include <QFile>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

bool fileIdentity(const QString& path, quint64& device, quint64& inode) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
    device = quint64(info.st_dev);
    inode = quint64(info.st_ino);
    return true;
}

// What happened, in the operator's words: the line that goes before a provider's own message,
// which is often English and rarely says what it means for the operation.
QString whatHappened(const ProviderError& first, bool connecting) {
    if (connecting) return u"No se pudo conectar con la base de datos."_s;
    const QString state = first.SQLState.toUpper();
    if (state == u"HYT00"_s || state == u"HYT01"_s || state == u"57014"_s)
        return u"La base de datos no terminó la operación dentro del tiempo de espera."_s;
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

Link::Link(const ProviderSettings& settings, Errors* errors, long commandTimeout)
    : dialect_(settings.dialect), source_(settings.source), newKey_(settings.newKey),
      lockTimeoutSeconds_(settings.lockTimeoutSeconds), commandTimeout_(commandTimeout),
      errors_(errors), target_(settings.target), databaseFile_(settings.databaseFile) {}

Link::~Link() = default;

void Link::opened() {
    open_ = true;
    if (!databaseFile_.isEmpty()) fileIdentity(databaseFile_, fileDevice_, fileInode_);
}

bool Link::fileMoved() const {
    if (databaseFile_.isEmpty() || !open_) return false;
    quint64 device = 0, inode = 0;
    return !fileIdentity(databaseFile_, device, inode) || device != fileDevice_ ||
           inode != fileInode_;
}

QString Link::fileMovedText() const {
    return u"El archivo de la base de datos \"%1\" ya no está donde se abrió."_s.arg(databaseFile_);
}

void Link::checkDatabaseFile() const {
    if (fileMoved())
        raise({{ProviderError{u"08S01"_s, adErrUnspecified, fileMovedText(), 0, source_}}});
}

void Link::begin(Undo undo) {
    beginTransaction();
    inTransaction_ = true;
    undo_ = undo;
}

void Link::commit() {
    try {
        commitTransaction();
    } catch (const RuntimeError&) {
        if (!transactionOpen()) inTransaction_ = false;
        throw;
    }
    inTransaction_ = false;
}

void Link::rollBack() {
    // Whatever the answer, the transaction is over: a provider that cannot roll back has lost
    // it with its link, and the server undoes it.
    inTransaction_ = false;
    rollBackTransaction();
}

bool Link::quietly(const std::function<void()>& step) {
    std::vector<ProviderError> kept;
    if (errors_) {
        for (long i = 0; i < errors_->Count(); ++i)
            kept.push_back(errors_->Item(i));
    }
    try {
        step();
        return true;
    } catch (const RuntimeError&) {
        if (errors_) {
            errors_->Clear();
            for (const ProviderError& e : kept)
                errors_->append(e);
        }
        return false;
    }
}

bool Link::rollBackQuietly() {
    return quietly([this] { rollBack(); });
}

void Link::raise(Failure failure) const {
    std::vector<ProviderError>& records = failure.records;
    if (records.empty()) {
        records.push_back(ProviderError{
            u"HY000"_s, adErrUnspecified,
            u"El proveedor \"%1\" informó un error sin describirlo."_s.arg(source_), 0, source_});
    }
    // Only a link that was open can be lost; a failed connect is the connect's own failure.
    const bool moved = fileMoved();
    const bool gone = open_ && (moved || failure.linkGone || LostLink::reported(records));
    if (errors_) {
        errors_->Clear();
        for (const ProviderError& e : records)
            errors_->append(e);
    }
    const ProviderError& first = records.front();
    if (gone) {
        linkLost_ = true;
        LostLink::noteLoss(target_);
        throw RuntimeError(adErrInvalidConnection,
                           LostLink::message(moved ? fileMovedText() : first.Description),
                           first.Source);
    }
    QString description = whatHappened(first, !connected_) + u'\n' + first.Description.trimmed();
    // Both wait lockTimeoutSeconds for another session to let go, then give up with a terse
    // English message: say what happened. The records keep the provider's own words and codes.
    if (failure.lockWait && dialect_ == Dialect::SQLite) {
        description =
            u"La base de datos está bloqueada por otro proceso y no se liberó en %1 segundos; "
            u"inténtelo de nuevo más tarde. (%2)"_s.arg(lockTimeoutSeconds_)
                .arg(first.Description);
    } else if (first.Number == adErrPermissionDenied) {
        // The server keeps the restriction: say so in the operator's words, with the server's.
        description =
            u"No tiene permiso en la base de datos para lo que pide la sentencia: las "
            u"tablas reservadas se leen por las vistas habilitadas para su usuario. Si "
            u"necesita este acceso, pídalo al administrador de la base de datos. (%1)"_s.arg(
                first.Description.trimmed());
    } else if (failure.lockWait) {
        description = u"El registro está en uso por otro operador, que lo tiene bloqueado, y no "
                      u"se liberó en el tiempo de espera; inténtelo de nuevo más tarde. (%1)"_s.arg(
                          first.Description.trimmed());
    } else if (failure.timedOut) {
        description =
            u"La base de datos no terminó la sentencia en el tiempo de espera (%1 "
            u"segundos) y se canceló; inténtelo de nuevo más tarde. (%2)"_s.arg(commandTimeout_)
                .arg(first.Description.trimmed());
    }
    throw RuntimeError(first.Number, description, first.Source);
}

} // namespace ado
