#include "DB_Dll.h"

#include "data/ado/ProviderSettings.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"

#include <QPromise>
#include <thread>

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

ado::Connection& DB_Dll::gCnn() {
    if (!cnn_) cnn_ = std::make_unique<ado::Connection>();
    return *cnn_;
}

void DB_Dll::buildConnString() {
    if (gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive)) {
        gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + gDbName +
                      QStringLiteral(";User Id=") + gUsuario + QStringLiteral(";Password=") +
                      gUserPassWord + u';';
    } else if (gProveedor.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0) {
        // The embedded engine: the database is a file.
        gConnString = QStringLiteral("Provider=SQLite;Data Source=") + gDbName + u';';
    } else if (gProveedor.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        // A networked server: the server text may carry the port ("host:5433").
        gConnString = ado::ProviderSettings::postgresConnectionString(gServidor, gDbName, gUsuario,
                                                                      gUserPassWord, sslMode);
    } else {
        gConnString = QStringLiteral("PROVIDER=") + gProveedor + u';' + QStringLiteral("Server=") +
                      gServidor + u';' + QStringLiteral("Database =") + gDbName + u';' +
                      QStringLiteral("UId=") + gUsuario + u';' + QStringLiteral("Pwd=") +
                      gUserPassWord + u';' + gExtended;
    }
}

namespace {
// Whether the mode makes the connection fail rather than go unencrypted.
bool requiresTls(const QString& sslMode) {
    const QString mode = sslMode.trimmed().toLower();
    return mode == u"require" || mode == u"verify-ca" || mode == u"verify-full";
}

} // namespace

// Asks the operator for the connection data, offering what is known, and takes the answer back.
// Returns false when the operator gave up (gOpenFlag is then false).
bool DB_Dll::askConnectionData() {
    if (!loginAsker_) {
        // A program of the suite that was given no login dialog cannot ask: giving up, told,
        // rather than a connection attempt with data nobody gave.
        prompts().message(
            QStringLiteral("Faltan los datos de conexión y este programa no tiene cómo pedirlos. "
                           "Indique el servidor, la base de datos y el usuario en la cadena de "
                           "parámetros."),
            QStringLiteral(" Error de Conexion a Base de Datos"), Prompt::Buttons::Ok,
            Prompt::Icon::Critical);
        gOpenFlag = false;
        return false;
    }
    LoginData current;
    current.database = gDbName;
    current.server = gServidor;
    current.user = gUsuario;
    current.password = gUserPassWord;
    // The platform of the string last tried: after a failed attempt the operator corrects what
    // failed, not the platform as well.
    current.platform = ado::ProviderSettings::dialectOf(gConnString);
    current.encrypted = requiresTls(sslMode);
    const std::optional<LoginData> answer = loginAsker_->askLogin(current);
    if (!answer) {
        gOpenFlag = false;
        return false;
    }
    gOpenFlag = true;
    gDbName = answer->database;
    gServidor = answer->server;
    gUsuario = answer->user;
    gUserPassWord = answer->password;
    switch (answer->platform) {
    case ado::Dialect::Oracle:
        gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
        break;
    case ado::Dialect::SQLite:
        gProveedor = QStringLiteral("SQLite");
        break;
    case ado::Dialect::PostgreSQL:
        gProveedor = QStringLiteral("PostgreSQL");
        break;
    case ado::Dialect::SqlServer:
        // "SQL Server" keeps a SQL Server provider as it was (the suite may name another than
        // SQLOLEDB); after another platform it is SQL Server's again.
        if (ado::ProviderSettings::dialectOf(QStringLiteral("Provider=") + gProveedor) !=
            ado::Dialect::SqlServer)
            gProveedor = pSQLOLEDB();
        break;
    }
    // The box asks for TLS; a stricter mode given before (verify-full) is kept.
    if (answer->encrypted != requiresTls(sslMode))
        sslMode = answer->encrypted ? QStringLiteral("require") : QString();
    return true;
}

// The connection handler: with a provider error the operator may correct the data and retry.
// Without one (a ready connection string naming an unknown provider, say) the description is
// shown and, when the connection did not open, the login dialog is offered all the same: ending
// here with gOpenFlag set would let the start-up go on as if connected.
bool DB_Dll::retryAfterFailure(const RuntimeError& error) {
    ado::Errors& errors = gCnn().Errors();
    if (errors.Count() > 0) {
        const ado::ProviderError& e = errors.Item(0);
        // The raised error says what happened in the operator's words before the driver's.
        const QString description =
            error.number() == e.Number ? error.description() : e.Description;
        const QString text = QStringLiteral(" Estado de Sql: ") + e.SQLState + u'\r' +
                             QStringLiteral("Numero de Error: ") + QString::number(e.Number) +
                             u'\r' + QStringLiteral("Descripcion: ") + description + u'\r' +
                             QStringLiteral("Codigo Nativo: ") + QString::number(e.NativeError) +
                             u'\r' + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
        const int answer =
            prompts().message(text, QStringLiteral(" Error de Conexion a Base de Datos"),
                              Prompt::Buttons::YesNo, Prompt::Icon::Critical);
        if (answer == Prompt::Yes) {
            errors.Clear();
            if (!askConnectionData()) return false;
            buildConnString();
            return true;
        }
        gOpenFlag = false;
        return false;
    }
    prompts().message(error.description(), QString(), Prompt::Buttons::Ok, Prompt::Icon::None);
    if (gCnn().State() == ado::adStateOpen) return false;
    if (!askConnectionData()) return false;
    buildConnString();
    return true;
}

namespace {

// A connection being made on a thread of its own, and how it went. Shared by the thread and the
// caller, so that a connection the operator stopped waiting for still has an owner.
struct ConnectionAttempt {
    std::unique_ptr<ado::Connection> connection = std::make_unique<ado::Connection>();
    std::optional<RuntimeError> failure;
};

} // namespace

bool DB_Dll::openSharedConnection(long lCursor) {
    // An open connection refuses a second Open, as it always did.
    if (gCnn().State() == ado::adStateOpen) {
        gCnn().Open(gConnString, QString(), QString(), -1);
        return true;
    }
    auto attempt = std::make_shared<ConnectionAttempt>();
    attempt->connection->setCursorLocation(lCursor);
    attempt->connection->setCommandTimeout(gCnn().CommandTimeout());
    attempt->connection->setDefaultDatabase(gCnn().DefaultDatabase());
    // Off the window's thread, so that the operator can give up a server that takes the
    // connection and never answers; the driver's login time-out still ends the attempt.
    QPromise<void> promise;
    const QFuture<void> done = promise.future();
    promise.start();
    std::thread([attempt, text = gConnString, promise = std::move(promise)]() mutable {
        try {
            attempt->connection->Open(text, QString(), QString(), -1);
        } catch (const RuntimeError& e) {
            attempt->failure = e;
        } catch (const std::exception& e) {
            attempt->failure =
                RuntimeError(51, QString::fromLocal8Bit(e.what()), QStringLiteral("interno"));
        }
        promise.finish();
    }).detach();
    const QString where =
        gServidor.trimmed().isEmpty()
            ? QStringLiteral("la base de datos %1").arg(gDbName)
            : QStringLiteral("la base de datos %1 en el servidor %2").arg(gDbName, gServidor);
    if (!prompts().waitFor(
            QStringLiteral("Conectando…"),
            QStringLiteral("Conectando con %1…\n\nEl servidor tarda en responder. Si no quiere "
                           "esperar más, pulse Cancelar: el programa no se conecta.")
                .arg(where),
            done))
        return false;
    cnn_ = std::move(attempt->connection);
    if (attempt->failure) throw *attempt->failure;
    return true;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString,
                             bool ValidaAdmin) {
    Procedure p([this](const RuntimeError& e) {
        return retryAfterFailure(e) ? OnFailure::Retry : OnFailure::Leave;
    });
    gOpenFlag = true;
    if (gProveedor.isEmpty()) gProveedor = QStringLiteral("SQLOLEDB");
    if (ConnString.trimmed().isEmpty()) {
        buildConnString();
    } else {
        gConnString = ConnString;
    }
    if (PideParametrosSQL) {
        if (!askConnectionData()) return;
        buildConnString();
    }
    bool cancelled = false;
    p.step([&] { cancelled = !openSharedConnection(lCursor); });
    // Giving up the wait is giving up the connection, as declining a retry is.
    if (cancelled) gOpenFlag = false;
    if (cancelled || p.left()) return;
    p.step([&] {
        if (!ValidaAdmin) {
            gEsAdmin = true;
            return;
        }
        const QString mark =
            DatosTabla(QStringLiteral("ta_usuarios"), gUsuario, QStringLiteral("Administrador"),
                       QStringLiteral("nombre"), 8, QString(), true);
        gEsAdmin = leadingNumber(mark) == 1.0;
    });
}

void DB_Dll::OpenLocalADODB(const QString&, const QString&, const QString&) {}
