/*
 * Runs a throwaway PostgreSQL server for tests. The constructor finds the newest server binaries,
 * runs initdb in a temporary folder with an "admin" superuser, and optionally adds a self-signed
 * certificate. It then launches a detached watchdog, starts the server on a free loopback port,
 * and creates the "operador" role. Under root, every server tool runs as the postgres system user,
 * and the files it needs are chowned to that user. psql helpers run one-shot scripts, and Session
 * keeps one psql open for statements that must share a session. Each setup failure is reported
 * with ADD_FAILURE, and the constructor returns early.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVersionNumber>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The account runuser switches to under root.
const QString serverUser = QStringLiteral("postgres");

// The server refuses to run as root, as the constructor's message states; this check decides
// between plain calls and the runuser wrapper.
bool asRoot() {
    return ::geteuid() == 0;
}

// The newest server of the machine: Debian keeps it out of PATH, under its version's folder.
QString serverBinaries() {
    // Picks the highest version folder that holds bin/initdb; with "13" and "15" both present,
    // "15/bin" wins. It falls back to the folder of an initdb found on PATH, and returns empty
    // when there is neither.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QVersionNumber best;
    QString found;
    for (const QString& v : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFile::exists(versions.filePath(v + QStringLiteral("/bin/initdb"))) && n > best) {
            best = n;
            found = versions.filePath(v + QStringLiteral("/bin"));
        }
    }
    if (found.isEmpty()) {
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        if (!initdb.isEmpty()) found = QFileInfo(initdb).absolutePath();
    }
    return found;
}

// A loopback port nobody listens on now (the server takes it a moment later; a lost race is
// retried with another port).
int freePort() {
    // Binding to port 0 lets the kernel choose a free loopback port, read back with getsockname.
    // The socket is closed at once so the server can bind the port. The result is 0 when bind or
    // getsockname fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Only under root: otherwise the files already belong to the user running the server. If no
// postgres user exists nothing is changed; the constructor rejects that case earlier.
void giveToServerUser(const QString& path) {
    if (!asRoot()) return;
    if (const passwd* pw = ::getpwnam("postgres")) {
        if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0)
            ADD_FAILURE() << "chown " << path.toStdString();
    }
}

// -X skips psqlrc; -A, -t and -F "|" print bare rows such as "1|abc"; NULLs print as "NULL"; and
// ON_ERROR_STOP makes a failing statement end psql with a nonzero exit code.
QStringList psqlArguments(int port, const QString& user, const QString& database) {
    return {QStringLiteral("-X"), QStringLiteral("-q"),
            QStringLiteral("-A"), QStringLiteral("-t"),
            QStringLiteral("-F"), QStringLiteral("|"),
            QStringLiteral("-P"), QStringLiteral("null=NULL"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), PostgresServer::host(),
            QStringLiteral("-p"), QString::number(port),
            QStringLiteral("-U"), user,
            QStringLiteral("-d"), database};
}

// PGPASSWORD spares psql a password prompt, which would block the non-interactive process.
// PGCONNECT_TIMEOUT bounds a hung connect to 10 seconds.
QProcessEnvironment psqlEnvironment(const QString& user) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), PostgresServer::password(user));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return env;
}

} // namespace

// Each role's password is derived from its name. The pw file, CREATE ROLE, connectionString and
// parameterString all use this rule, so they agree without storing anything.
QString PostgresServer::password(const QString& user) {
    return QStringLiteral("Clave-") + user + QStringLiteral("-7731");
}

// Under root the command is prefixed with runuser to the postgres user, followed by the absolute
// path in bin_.
QStringList PostgresServer::serverCommand(const QString& program,
                                          const QStringList& arguments) const {
    QStringList command;
    if (asRoot())
        command << QStringLiteral("runuser") << QStringLiteral("-u") << serverUser
                << QStringLiteral("--");
    command << bin_ + u'/' + program;
    return command + arguments;
}

// Output merges stdout and stderr, for failure messages. The call succeeds only if the tool
// finishes within 120 s with exit code 0; a tool that never starts also counts as failure.
bool PostgresServer::runServerTool(const QString& program, const QStringList& arguments,
                                   QString* output) const {
    const QStringList command = serverCommand(program, arguments);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    const bool finished = p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

PostgresServer::PostgresServer(Tls tls) : tls_(tls) {
    bin_ = serverBinaries();
    if (bin_.isEmpty()) {
        ADD_FAILURE() << "No PostgreSQL server on this machine (initdb): run scripts/setup.";
        return;
    }
    if (asRoot() && !::getpwnam("postgres")) {
        ADD_FAILURE() << "The server refuses root and there is no \"postgres\" system user: run "
                         "scripts/setup.";
        return;
    }
    const QString folder = dir_.path();
    // Mode 0755, so the server's user can enter the folder when it is not the owner.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther);
    giveToServerUser(folder);
    data_ = folder + QStringLiteral("/data");
    const QString pwfile = folder + QStringLiteral("/pw");
    {
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << pwfile.toStdString();
            return;
        }
        // The superuser password goes to initdb through this file. It is removed right after
        // initdb.
        f.write(password().toUtf8() + '\n');
    }
    giveToServerUser(pwfile);
    QString log;
    if (!runServerTool(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), data_, QStringLiteral("-U"), QStringLiteral("admin"),
                        QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-A"),
                        QStringLiteral("scram-sha-256"), QStringLiteral("-E"),
                        QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                        QStringLiteral("--no-sync")},
                       &log)) {
        ADD_FAILURE() << "initdb failed:\n" << log.toStdString();
        return;
    }
    QFile::remove(pwfile);
    // The certificate is made after initdb because its files go into the data folder initdb
    // creates.
    if (tls_ == Tls::SelfSigned && !makeCertificate(&log)) {
        ADD_FAILURE() << "cannot make the server's certificate:\n" << log.toStdString();
        return;
    }

    // The watchdog stops the server and removes its folder once this process is gone, however it
    // ended; after a normal end it finds nothing left to do.
    {
        // The sh script receives "watchdog" as $0, this process id as $1, the folder as $2, and
        // the pg_ctl command (with its runuser prefix under root) as the rest. It polls with kill
        // -0 every second, then stops the server immediately and deletes the folder. startDetached
        // lets it outlive the test process.
        QProcess watchdog;
        watchdog.setProgram(QStringLiteral("sh"));
        watchdog.setArguments(
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("pid=$1; dir=$2; shift 2; "
                               "while kill -0 \"$pid\" 2>/dev/null; do sleep 1; done; "
                               "\"$@\" -D \"$dir/data\" -m immediate stop; rm -rf \"$dir\""),
                QStringLiteral("watchdog"), QString::number(QCoreApplication::applicationPid()),
                folder} +
            serverCommand(QStringLiteral("pg_ctl"), {}));
        watchdog.setStandardOutputFile(QProcess::nullDevice());
        watchdog.setStandardErrorFile(QProcess::nullDevice());
        watchdog.startDetached();
    }

    // Up to three tries, each on a fresh port, because another process may take freePort's port
    // before the server binds it.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freePort();
        running_ = startOnPort(&log);
    }
    // Both pg_ctl's output and the server's own log are reported.
    if (!running_) {
        QFile serverLog(folder + QStringLiteral("/server.log"));
        serverLog.open(QIODevice::ReadOnly);
        ADD_FAILURE() << "the PostgreSQL server did not start:\n"
                      << log.toStdString() << serverLog.readAll().toStdString();
        return;
    }
    // The "operador" role is the non-superuser login for tests. createDatabase can grant it rights
    // on a database's tables.
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE operador LOGIN PASSWORD '%1';")
                                         .arg(password(QStringLiteral("operador"))));
}

// A self-signed certificate for 127.0.0.1 and its key, which the server reads only when the key
// is its user's alone.
bool PostgresServer::makeCertificate(QString* log) {
    // An EC P-256 key without a passphrase (-nodes) and a certificate valid for 2 days, with CN
    // 127.0.0.1. Mode 0600 and the chown satisfy the server's rule on key ownership.
    const QString key = data_ + QStringLiteral("/server.key");
    const QString certificate = data_ + QStringLiteral("/server.crt");
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-nodes"),
                   QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), certificate});
    const bool made = openssl.waitForFinished(60000) &&
                      openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    *log = QString::fromLocal8Bit(openssl.readAll());
    if (!made) return false;
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    giveToServerUser(key);
    giveToServerUser(certificate);
    return true;
}

bool PostgresServer::startOnPort(QString* log) {
    const QString folder = dir_.path();
    QString options =
        QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories=%2 "
                       "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                       "-c max_connections=30 -c shared_buffers=16MB")
            .arg(port_)
            .arg(folder);
    // The key and certificate lie in the data folder, where the server finds them by name.
    if (tls_ == Tls::SelfSigned) options += QStringLiteral(" -c ssl=on");
    return runServerTool(QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), data_, QStringLiteral("-l"),
                          folder + QStringLiteral("/server.log"), QStringLiteral("-w"),
                          QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                          QStringLiteral("start")},
                         log);
}

PostgresServer::~PostgresServer() {
    stop();
}

// running_ is cleared first, so a second stop or the destructor after stop does not call pg_ctl
// again.
void PostgresServer::stop() {
    if (!running_) return;
    running_ = false;
    runServerTool(QStringLiteral("pg_ctl"),
                  {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("fast"),
                   QStringLiteral("-w"), QStringLiteral("stop")});
}

// Restarts on the same port_ after stop. It does nothing while the server runs or when the
// constructor failed before setting data_.
void PostgresServer::start() {
    if (running_ || data_.isEmpty()) return;
    QString log;
    running_ = startOnPort(&log);
    if (!running_)
        ADD_FAILURE() << "the PostgreSQL server did not start again:\n" << log.toStdString();
}

// The SQL goes in on standard input. On failure it records the first 300 characters and returns an
// empty string. One trailing newline is dropped, so a single value prints "42\n" and returns "42".
QString PostgresServer::psql(const QString& database, const QString& sql,
                             const QString& user) const {
    QProcess p;
    p.setProcessEnvironment(psqlEnvironment(user));
    p.start(QStringLiteral("psql"), psqlArguments(port_, user, database));
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "psql failed on: " << sql.left(300).toStdString() << "\n"
                      << p.readAllStandardError().toStdString();
        return {};
    }
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(u'\n')) out.chop(1);
    return out;
}

// The name is placed in the SQL unquoted, so it must be a valid plain identifier. The grants cover
// only tables and sequences that exist after the script has run.
void PostgresServer::createDatabase(const QString& name, const QString& script,
                                    OperatorRights rights) const {
    // Sessions the last test left open would keep the database from being dropped.
    psql(QStringLiteral("postgres"),
         QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = '%1' AND pid <> pg_backend_pid();\n"
                        "DROP DATABASE IF EXISTS %1;\nCREATE DATABASE %1;\n")
             .arg(name));
    if (!script.isEmpty()) psql(name, script);
    if (rights == OperatorRights::All)
        psql(name, QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO operador;"
                                  "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO operador;"));
}

// Same host, port and derived password as parameterString, in the driver's form, for example
// Port=5433;Database=v;Uid=juan;.
QString PostgresServer::connectionString(const QString& database, const QString& user) const {
    return QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
        .arg(host())
        .arg(port_)
        .arg(database, user, password(user));
}

// The program's own parameter form. "PG:host:port" selects PostgreSQL and keeps the port.
QString PostgresServer::parameterString(const QString& database, const QString& user) const {
    return QStringLiteral("@Server=PG:%1:%2;@DbName=%3;@Usuario=%4;@Password=%5;")
        .arg(host())
        .arg(port_)
        .arg(database, user, password(user));
}

// Read from the source tree. When the file cannot be read, the result is empty and a test failure
// is recorded.
QString PostgresServer::demoScript() {
    QFile f(QStringLiteral(CONTACTOS_SOURCE_DIR "/demo/contactos-postgresql.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read demo/contactos-postgresql.sql";
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// One long-lived psql as "admin", so session settings and open transactions carry over from one
// run call to the next.
PostgresServer::Session::Session(const PostgresServer& server, const QString& database) {
    psql_.setProcessEnvironment(psqlEnvironment(QStringLiteral("admin")));
    psql_.setProcessChannelMode(QProcess::MergedChannels);
    psql_.start(QStringLiteral("psql"),
                psqlArguments(server.port(), QStringLiteral("admin"), database));
    if (!psql_.waitForStarted(10000)) ADD_FAILURE() << "psql did not start";
}

// \q asks psql to exit. If it is still running after 10 s it is killed.
PostgresServer::Session::~Session() {
    psql_.write("\\q\n");
    psql_.closeWriteChannel();
    if (!psql_.waitForFinished(10000)) psql_.kill();
    psql_.waitForFinished(5000);
}

// An \echo of a numbered marker follows the SQL, and output is read until that marker appears, so
// run returns only after psql has processed the statements. The number differs per call, so an
// earlier call's marker cannot end this wait. Any "ERROR" in the merged output fails the test.
void PostgresServer::Session::run(const QString& sql) {
    const QByteArray marker = "listo-" + QByteArray::number(++marker_);
    psql_.write(sql.toUtf8() + "\n\\echo " + marker + '\n');
    QByteArray seen;
    while (!seen.contains(marker)) {
        if (!psql_.waitForReadyRead(30000)) {
            ADD_FAILURE() << "psql did not answer: " << sql.toStdString() << "\n"
                          << seen.toStdString();
            return;
        }
        seen += psql_.readAll();
    }
    if (seen.contains("ERROR")) ADD_FAILURE() << "psql: " << seen.toStdString();
}
