/*
 * Holds the program's shared service objects and run values in one static, creating each service
 * object on its first use, and runs the program's start-up. Password sources, the login asker and
 * the program folder are given through the setters before start-up. setLoginAsker also reaches a
 * database object that already exists. Inicializar works out the workstation's section, picks the
 * parameter string and, when no connection is open, reads the connection from that string and
 * opens it. completeStartup then prepares the query library, writes the default masks when they
 * are missing and loads the configuration. resetForTests empties every slot, so the next call to
 * an accessor creates a fresh object.
 */
#include "ModGlobal.h"

#include "data/DB_Dll.h"
#include "data/PlatformText.h"
#include "data/ado/ProviderSettings.h"
#include "lookup/DefaultMasks.h"
#include "lookup/Lib_ClsCons3.h"
#include "shared/Aplicacion.h"
#include "shared/Identidad.h"
#include "shared/Ini.h"
#include "shared/Procedure.h"
#include "shared/ProgramFolders.h"
#include "shared/Prompts.h"
#include "shared/Teclado.h"
#include "shared/Util.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace ModGlobal {

using platformtext::trimBlanks;

namespace {

// The service slots stay empty until their accessor first runs; values, the command line, the
// password sources and the asker are plain data set from outside.
struct Objects {
    std::unique_ptr<DB_Dll> db;
    std::unique_ptr<Lib_ClsCons3> consultas;
    std::unique_ptr<Util> util;
    std::unique_ptr<Identidad> identidad;
    std::unique_ptr<Ini> ini;
    std::unique_ptr<Aplicacion> aplicacion;
    std::unique_ptr<Teclado> teclado;
    RunValues values;
    QString commandLine;
    PasswordSources passwords;
    LoginAsker* loginAsker = nullptr;
    std::optional<ProgramFolders> folders;
};

// A function-local static is built on the first call, so the accessors do not depend on the order
// in which other files' statics are initialized.
Objects& objects() {
    static Objects o;
    return o;
}

// Arguments are used only when the slot is empty; later calls ignore them and return the object
// already made.
template <class T, class... Args> T& onFirstUse(std::unique_ptr<T>& slot, Args&&... args) {
    if (!slot) slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

const QString iniFile = QStringLiteral("CN000pr.INI");

} // namespace

DB_Dll& gDB() {
    Objects& o = objects();
    if (!o.db) {
        o.db = std::make_unique<DB_Dll>();
        // A database object made after setLoginAsker takes the asker here; one made before it gets
        // the asker from setLoginAsker.
        o.db->setLoginAsker(o.loginAsker);
    }
    return *o.db;
}
Lib_ClsCons3& gConsultas() {
    // Creating the query library also creates the database object, and binds LeerConfiguracion as
    // its configuration reader together with the data folder.
    return onFirstUse(objects().consultas, gDB(), ConfigReader(&LeerConfiguracion),
                      programFolder());
}
Util& gUtil() {
    return onFirstUse(objects().util);
}
Identidad& gIdentidad() {
    return onFirstUse(objects().identidad);
}
Ini& gIni() {
    return onFirstUse(objects().ini);
}
Aplicacion& gAplicacion() {
    return onFirstUse(objects().aplicacion);
}
Teclado& gTeclado() {
    return onFirstUse(objects().teclado);
}
RunValues& run() {
    return objects().values;
}

void setCommandLine(const QString& commandLine) {
    objects().commandLine = commandLine;
}
void setPasswordSources(PasswordSources sources) {
    objects().passwords = std::move(sources);
}
void setLoginAsker(LoginAsker* asker) {
    objects().loginAsker = asker;
    if (objects().db) objects().db->setLoginAsker(asker);
}
void setProgramFolder(const QString& folder) {
    // An explicit folder replaces the lookup that folders() would otherwise do on its first call.
    objects().folders = ProgramFolders::beside(folder);
}
const ProgramFolders& folders() {
    std::optional<ProgramFolders>& f = objects().folders;
    if (!f) {
        f = ProgramFolders::ofThisProgram();
        // Installed, the operator's data folder may not exist yet; the masks are written there on
        // the first start.
        if (f->installed()) QDir().mkpath(f->dataFolder());
    }
    return *f;
}
QString workstationSetting(const QString& key, const QString& defaultValue) {
    // Reads the workstation's section, so gSeccionEquipo must already be set; Inicializar sets it
    // before its first such read.
    return gIni().ReadIniValue(iniFile, run().gSeccionEquipo, key, defaultValue);
}
QString programFolder() {
    return folders().dataFolder();
}
QString resourceFolder() {
    return folders().resourceFolder();
}

void resetForTests() {
    Objects& o = objects();
    // The query library goes first, since it was created with the database object.
    o.consultas.reset();
    o.db.reset();
    o.util.reset();
    o.identidad.reset();
    o.ini.reset();
    o.aplicacion.reset();
    o.teclado.reset();
    o.values = RunValues{};
    o.commandLine.clear();
    o.passwords = PasswordSources{};
    o.loginAsker = nullptr;
    o.folders.reset();
}

// Keeps the text after the first slash, then cuts it at the first colon: "srv/host:1433" gives
// "host", and "host" stays "host".
QString ExtraerServidor(const QString& servidor) {
    QString s = servidor;
    if (const qsizetype slash = s.indexOf(u'/'); slash >= 0) s = s.mid(slash + 1);
    if (const qsizetype colon = s.indexOf(u':'); colon >= 0) s = s.left(colon);
    return s;
}

namespace {

// A PostgreSQL server on the command line: "PG:host[:port]" ("PostgreSQL:" also; "PG" alone is
// this machine's default port). Gives the server text after the prefix, port included, and
// nothing for any other server entry.
std::optional<QString> postgresServer(const QString& server) {
    // "pg" alone gives empty server text, "PG: db1:5433" gives "db1:5433", and "PGX" gives
    // nothing, because it neither equals a prefix nor continues one with a colon.
    for (const QString& prefix : {QStringLiteral("PG"), QStringLiteral("POSTGRESQL")}) {
        if (server.compare(prefix, Qt::CaseInsensitive) == 0) return QString();
        if (server.startsWith(prefix + u':', Qt::CaseInsensitive))
            return trimBlanks(server.mid(prefix.size() + 1));
    }
    return std::nullopt;
}

// The value of one key of the parameter string: from right after the key to the next ";" (or the
// end), every "=" removed, trimmed. Keys are found anywhere, ignoring case.
QString parameter(const QString& p, const QString& key, const QString& absent) {
    // The first match anywhere in the string, ignoring case. For example, "@server= h; @dbname= d"
    // with the key "@DbName" finds raw "= d", drops the "=" and trims it to "d".
    const qsizetype at = p.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) return absent;
    const qsizetype end = p.indexOf(u';', at);
    const qsizetype start = at + key.size();
    const QString raw = end < 0 ? p.mid(start) : p.mid(start, end - start);
    return trimBlanks(gUtil().StripChars(raw, QStringLiteral("=")));
}

// The password: the parameter string's "@Password" value; with the value "-", a line of standard
// input; without the entry, the environment's password when there is one.
QString passwordOf(const QString& p) {
    const PasswordSources& sources = objects().passwords;
    // Without a "@Password" entry, the environment's password is used, or empty text when there is
    // none; an empty entry gives empty text.
    if (!p.contains(QStringLiteral("@Password"), Qt::CaseInsensitive))
        return sources.environment.value_or(QString());
    const QString value = parameter(p, QStringLiteral("@Password"), QString());
    // A "-" reads a line of standard input only when that source was given; otherwise the password
    // is empty.
    if (value == u"-") return sources.standardInput ? sources.standardInput() : QString();
    return value;
}

// Builds a parameter string from the INI section named by the workstation followed by
// "BaseDeDatos". Bars are stripped from each value. The user and the password are stored encoded,
// so their defaults are encoded before being passed, and the read value is decoded back.
QString iniParameterString() {
    Util& u = gUtil();
    Ini& ini = gIni();
    const QString section = run().gSeccionEquipo + QStringLiteral("BaseDeDatos");
    const QString bar = QStringLiteral("|");
    const QString server = u.StripChars(
        ini.ReadIniValue(iniFile, section, QStringLiteral("Servidor"), QString()), bar);
    const QString db =
        u.StripChars(ini.ReadIniValue(iniFile, section, QStringLiteral("DbName"), QString()), bar);
    const QString user =
        u.StripChars(u.DecodeText(ini.ReadIniValue(iniFile, section, QStringLiteral("Usuario"),
                                                   u.EncodeText(QStringLiteral("Quillon")))),
                     bar);
    const QString password =
        u.StripChars(u.DecodeText(ini.ReadIniValue(iniFile, section, QStringLiteral("UserPassWord"),
                                                   u.EncodeText(QStringLiteral("pardelo")))),
                     bar);
    return QStringLiteral("@server=") + server + QStringLiteral("; @dbname= ") + db +
           QStringLiteral("; @usuario= ") + user + QStringLiteral("; @Password= ") + password +
           QStringLiteral("; @ParametroAdicional=; @Caja=1;vorn@");
}

void completeStartup(Procedure& p, const QString& appFolder) {
    // The order matters: the second step sets the mask path that the third step checks, and the
    // configuration loads only once a database name is known.
    p.step([&] { gAplicacion().SetApplicationFolder(appFolder); });
    p.step([&] {
        Lib_ClsCons3& c = gConsultas();
        c.gConnString = gDB().gConnString;
        c.gUsarMascarasConsultas = true;
        c.gRutaMascaraConsultas =
            gUtil().AddPathSeparator(programFolder()) + QStringLiteral("consultas.qln");
        c.setMascarasPredeterminadas(MascarasDefault());
    });
    p.step([&] {
        const QString path = gConsultas().gRutaMascaraConsultas;
        // Default masks are written only when the file is absent; an existing file is kept as it
        // is.
        if (!QFileInfo::exists(path)) GrabarMascarasDefault(path);
    });
    p.step([&] {
        if (!gDB().gDbName.isEmpty()) CargarConfiguracion(appFolder);
    });
}

} // namespace

void Inicializar(bool UsarIni, const QString& Parametros, QString& ConnString) {
    Procedure p(Handler::passOver({ErrorNumber::InvalidCall}, Handler::leave()));
    RunValues& v = run();
    QString appFolder;
    p.step([&] {
        appFolder = gUtil().AddPathSeparator(programFolder());
        gIni().setFolder(folders().configFolder(iniFile));
    });
    p.step([&] {
        v.gColorLetra = 0;
        v.gColorFondo = 0xFFFFFF;
    });
    // The workstation's section names the INI sections, so it is known before the INI is read.
    p.step([&] {
        // Both identities are upper-cased and joined with a bar: "pc1" and "ana" give "PC1|ANA".
        v.gSeccionEquipo =
            gIdentidad().FirstIdentity().toUpper() + u'|' + gIdentidad().SecondIdentity().toUpper();
    });
    QString params;
    p.step([&] {
        // An explicit Parametros wins over the command line; the INI builds the string only when
        // both are blank and UsarIni is set.
        params = !Parametros.isEmpty() ? Parametros : objects().commandLine;
        if (trimBlanks(params).isEmpty() && UsarIni) params = iniParameterString();
    });
    p.step([&] {
        v.gFlatToolbars = leadingNumber(gIni().ReadIniValue(
            iniFile, v.gSeccionEquipo, QStringLiteral("FlatToolbars"), QStringLiteral("1")));
    });
    if (p.left()) return;

    // With a connection already open, reading the parameters and opening are skipped, and start-up
    // goes straight to the DSN and completeStartup.
    if (!gDB().gOpenFlag) {
        QString server, database, user, password, sslMode;
        std::optional<QString> postgres;
        p.step([&] {
            v.gParametroAdicional =
                parameter(params, QStringLiteral("@ParametroAdicional"), QString());
        });
        p.step([&] { v.gMenu = parameter(params, QStringLiteral("@Menu"), QString()); });
        p.step([&] { server = parameter(params, QStringLiteral("@Server"), QString()); });
        p.step([&] { database = parameter(params, QStringLiteral("@DbName"), QString()); });
        p.step([&] { user = parameter(params, QStringLiteral("@Usuario"), QString()); });
        p.step([&] { password = passwordOf(params); });
        p.step([&] {
            v.gUsuarioLogeado = parameter(params, QStringLiteral("@UsuarioLogeado"), QString());
        });
        p.step([&] { v.gCaja = parameter(params, QStringLiteral("@Caja"), QStringLiteral("1")); });
        p.step([&] {
            // A leading "#" is removed from the server and selects a provider string made from the
            // database, user and password. In every branch, a ConnString the caller already gave
            // is kept.
            if (!server.isEmpty() && server.startsWith(u'#')) {
                server.remove(0, 1);
                if (ConnString.isEmpty()) {
                    ConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") +
                                 database + QStringLiteral(";User Id=") + user +
                                 QStringLiteral(";Password=") + password + u';';
                }
            } else if (server.compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) == 0 &&
                       ConnString.isEmpty()) {
                // The embedded engine: the database names the file.
                ConnString = QStringLiteral("Provider=SQLite;Data Source=") + database + u';';
            } else if ((postgres = postgresServer(server)) && ConnString.isEmpty()) {
                // A PostgreSQL server may be asked for TLS: "@SSLMode=require".
                sslMode = parameter(params, QStringLiteral("@SSLMode"), QString());
                // postgres holds the text after the prefix, possibly empty, as postgresServer
                // returned it.
                ConnString = ado::ProviderSettings::postgresConnectionString(
                    *postgres, database, user, password, sslMode);
            }
        });
        p.step([&] {
            DB_Dll& db = gDB();
            db.gUsuario = user;
            db.gDbName = database;
            db.gUserPassWord = password;
            // The PostgreSQL server keeps its port, which a retry through the login dialog needs.
            db.gServidor = postgres ? *postgres : ExtraerServidor(server);
            db.sslMode = sslMode;
        });
        if (p.left()) return;
        // The first argument tells OpenServerADODB whether the server entry was blank. If the
        // connection is still not open afterwards, start-up ends by throwing ProgramEnd, outside
        // the steps and their handler.
        p.step([&] { gDB().OpenServerADODB(trimBlanks(server).isEmpty(), 3, ConnString, true); });
        if (!gDB().gOpenFlag) throw ProgramEnd{};
        // The logged-in user becomes the database object's user, replacing the "@UsuarioLogeado"
        // value read earlier.
        p.step([&] { v.gUsuarioLogeado = gDB().gUsuario; });
        p.step([&] { gDB().gCnn().setCommandTimeout(360); });
        p.step([&] { gDB().gCnn().setDefaultDatabase(gDB().gDbName); });
        if (p.left()) return;
    }
    p.step([&] {
        // Built also when the connection was already open, from the database object's current
        // name, user and password.
        v.gDsnOdbc = QStringLiteral("DSN=") + gDB().gDbName + QStringLiteral("; UID=") +
                     gDB().gUsuario + QStringLiteral("; PWD=") + gDB().gUserPassWord;
    });
    if (p.left()) return;
    // Reached only when no step has left the run, so the configuration loads against an open,
    // named database.
    completeStartup(p, appFolder);
}

} // namespace ModGlobal
