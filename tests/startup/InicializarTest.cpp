// The start-up routine on real parameter strings, INI files and SQLite files.
#include "data/DB_Dll.h"
#include "data/login/QtLoginAsker.h"
#include "lookup/Lib_ClsCons3.h"
#include "shared/Identidad.h"
#include "shared/Util.h"
#include "startup/ModGlobal.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace ModGlobal;

// Fixture for the start-up tests. Each test begins with reset globals, an empty temporary program
// folder and the Qt login dialog as the asker, so the folder holds no INI file and no
// consultas.qln unless the test writes one.
struct Startup : ::testing::Test {
    QTemporaryDir programDir;
    // The program's login dialog, which the scripted operator works.
    QtLoginAsker loginDialog;
    void SetUp() override {
        // The reset comes before the folder and asker are set. Tests that reset midway must call
        // setProgramFolder (and setLoginAsker) again afterwards, which shows the reset undoes
        // them.
        resetForTests();
        setProgramFolder(programDir.path());
        setLoginAsker(&loginDialog);
    }
    // Resetting again keeps this test's connection and globals from reaching the next test.
    void TearDown() override { resetForTests(); }

    // Runs the start-up on a parameter string that cannot connect; the operator declines the retry.
    void startRefused(const QString& parameters, QString connString = {}) {
        // One scripted answer: No to the single message box shown after the failed connection.
        // Inicializar then ends with ProgramEnd, the expected outcome for every string these tests
        // pass, since none names a reachable server.
        ScriptedPrompts operatorAnswers;
        operatorAnswers.message(Prompt::No);
        EXPECT_THROW(Inicializar(false, parameters, connString), ProgramEnd);
        // connString is this helper's own copy, which Inicializar fills. Keeping it in
        // lastConnString lets a test check the connection string that was built.
        lastConnString = connString;
    }
    QString lastConnString;
};

TEST_F(Startup, ReadsEveryKeyOfTheParameterString) {
    startRefused(QStringLiteral(
        "@ParametroAdicional=extra;@Menu=M1;@Server=tcp/127.0.0.1:1433;@DbName= VENTAS ;"
        "@Usuario=pedro;@Password=clave;@UsuarioLogeado=juan;@Caja=;"));
    EXPECT_EQ(run().gParametroAdicional, QStringLiteral("extra"));
    EXPECT_EQ(run().gMenu, QStringLiteral("M1"));
    EXPECT_EQ(gDB().gServidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(gDB().gDbName, QStringLiteral("VENTAS"));
    EXPECT_EQ(gDB().gUsuario, QStringLiteral("pedro"));
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("clave"));
    EXPECT_EQ(run().gUsuarioLogeado, QStringLiteral("juan"));
    EXPECT_EQ(run().gCaja, QString()); // "@Caja=;" is an empty value
    EXPECT_EQ(
        gDB().gConnString,
        QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1;Database =VENTAS;UId=pedro;Pwd=clave;"));
}

// "@Usuario" is found inside "@UsuarioLogeado=juan;". The text after the key, up to ";", loses its
// "=", giving "Logeadojuan". Keys match regardless of case ("@server"). The last entry has no ";",
// so it runs to the end, and "  a b=c " loses its "=" and outer spaces to become "a bc".
TEST_F(Startup, KeysAreSubstringsAndTheLastEntryRunsToTheEnd) {
    startRefused(
        QStringLiteral("@UsuarioLogeado=juan;@Usuario=pedro;@server=127.0.0.1;@Password=  a b=c "));
    EXPECT_EQ(gDB().gUsuario, QStringLiteral("Logeadojuan"));
    EXPECT_EQ(gDB().gServidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("a bc"));
    EXPECT_EQ(run().gCaja, QStringLiteral("1")); // missing "@Caja"
}

// A leading "#" selects the Oracle form: DbName becomes the Data Source, and gServidor keeps the
// name without the "#". The failed connection leaves gOpenFlag false.
TEST_F(Startup, AnOracleServerBuildsTheOracleConnectionString) {
    startRefused(QStringLiteral("@Server=#ORCL;@DbName=XE;@Usuario=scott;@Password=tiger;"));
    EXPECT_EQ(
        lastConnString,
        QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=scott;Password=tiger;"));
    EXPECT_EQ(gDB().gServidor, QStringLiteral("ORCL"));
    EXPECT_FALSE(gDB().gOpenFlag);
}

TEST_F(Startup, APostgresServerKeepsItsPortAndNeverShowsThePassword) {
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::No);
    QString connString;
    EXPECT_THROW(
        Inicializar(false,
                    QStringLiteral(
                        "@Server=pg:127.0.0.1:1;@DbName=ventas;@Usuario=juan;@Password=Secreto-9;"),
                    connString),
        ProgramEnd);
    EXPECT_EQ(
        connString,
        QStringLiteral(
            "Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=ventas;Uid=juan;Pwd=Secreto-9;"));
    EXPECT_EQ(gDB().gServidor, QStringLiteral("127.0.0.1:1"));
    // The server refused the connection: its own words and codes, no password.
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral(" Estado de Sql: 08")))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("Secreto-9")));

    // "PG" alone is this machine's server on its default port.
    resetForTests();
    setProgramFolder(programDir.path());
    QString local;
    ScriptedPrompts declines;
    declines.message(Prompt::No);
    EXPECT_THROW(
        Inicializar(false, QStringLiteral("@Server=PG;@DbName=d;@Usuario=u;@Password=p;"), local),
        ProgramEnd);
    // With nothing after "PG", Server= is empty and no Port= part is written.
    EXPECT_EQ(local, QStringLiteral("Provider=PostgreSQL;Server=;Database=d;Uid=u;Pwd=p;"));
    EXPECT_EQ(gDB().gServidor, QString());
}

// The PasswordSources hold an environment value and a reader for standard input, and "lines"
// counts the reads. The asserts show that "-" reads exactly once, that a missing "@Password" takes
// the environment value, and that an explicit value reads nothing.
TEST_F(Startup, ThePasswordComesFromStandardInputOrTheEnvironmentWhenTheStringHasNone) {
    int lines = 0;
    // A factory rather than one value, because each resetForTests is followed by setting the
    // sources again.
    const auto sources = [&lines] {
        return PasswordSources{QStringLiteral("del-entorno"), [&lines] {
                                   ++lines;
                                   return QStringLiteral("de la entrada;=x");
                               }};
    };
    // "-" reads one line of standard input, taken whole (no "=" removed, nothing cut at ";").
    setPasswordSources(sources());
    startRefused(QStringLiteral("@Server=PG:127.0.0.1:1;@DbName=v;@Usuario=juan;@Password=-;"));
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("de la entrada;=x"));
    // The stdin password contains ";" and "=", so the PostgreSQL string wraps it in braces to keep
    // it as one Pwd value.
    EXPECT_EQ(lastConnString,
              QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=v;Uid=juan;"
                             "Pwd={de la entrada;=x};"));
    // Without "@Password" the environment's; with one, the string's own.
    resetForTests();
    setProgramFolder(programDir.path());
    setPasswordSources(sources());
    startRefused(QStringLiteral("@Server=PG:127.0.0.1:1;@DbName=v;@Usuario=juan;"));
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("del-entorno"));
    resetForTests();
    setProgramFolder(programDir.path());
    setPasswordSources(sources());
    startRefused(
        QStringLiteral("@Server=PG:127.0.0.1:1;@DbName=v;@Usuario=juan;@Password=propia;"));
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("propia"));
    // Still 1: the explicit "@Password=propia" did not call the reader.
    EXPECT_EQ(lines, 1);
}

// A valid @SSLMode is appended to the PostgreSQL connection string and kept in sslMode. An unknown
// one produces one Spanish message box, and the run ends when the following login dialog is
// rejected.
TEST_F(Startup, APostgresServerMayRequireTls) {
    startRefused(QStringLiteral(
        "@Server=PG:127.0.0.1:1;@DbName=v;@Usuario=juan;@Password=p;@SSLMode=require;"));
    EXPECT_EQ(lastConnString, QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database="
                                             "v;Uid=juan;Pwd=p;SSLMode=require;"));
    EXPECT_EQ(gDB().sslMode, QStringLiteral("require"));
    // A mode the driver does not know is refused in Spanish before any connection is tried.
    resetForTests();
    setProgramFolder(programDir.path());
    setLoginAsker(&loginDialog);
    ScriptedPrompts operatorAnswers;
    // Script order matters: Ok answers the error box, then the next dialog (the login) is
    // rejected, which ends the program.
    operatorAnswers.message(Prompt::Ok).dialog([](QDialog& d) { d.reject(); });
    QString connString;
    EXPECT_THROW(
        Inicializar(
            false,
            QStringLiteral(
                "@Server=PG:127.0.0.1:1;@DbName=v;@Usuario=j;@Password=p;@SSLMode=siempre;"),
            connString),
        ProgramEnd);
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\"siempre\" (SSLMode) no es válido")))
        << boxes[0].text.toStdString();
}

// With no parameters the login dialog comes first. Rejecting it ends the run before any
// connection, so gOpenFlag stays false and the masks file is never written.
TEST_F(Startup, AnEmptyCommandLineAsksFirstAndCancellingEndsTheProgram) {
    ScriptedPrompts operatorAnswers;
    operatorAnswers.dialog([](QDialog& d) { d.reject(); });
    QString connString;
    EXPECT_THROW(Inicializar(false, QString(), connString), ProgramEnd);
    EXPECT_FALSE(gDB().gOpenFlag);
    EXPECT_FALSE(QFileInfo::exists(programDir.filePath(QStringLiteral("consultas.qln"))));
}

// A pre-filled connection string with an unknown provider fails. The operator acknowledges the box
// and cancels the following dialog, and none of the completing steps run, so consultas.qln is
// absent.
TEST_F(Startup, AConnectionErrorWithoutAProviderRecordEndsTheProgramWhenTheOperatorGivesUp) {
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Ok).dialog([](QDialog& d) { d.reject(); });
    QString connString = QStringLiteral("Provider=Desconocido;Data Source=x;");
    EXPECT_THROW(Inicializar(false, QStringLiteral("@Server=SRV;@DbName=x;"), connString),
                 ProgramEnd);
    EXPECT_FALSE(gDB().gOpenFlag);
    EXPECT_FALSE(QFileInfo::exists(programDir.filePath(QStringLiteral("consultas.qln"))));
}

// Successful run on a demo SQLite file. "admin" is recognised as an administrator, the command
// timeout is 360, and the default database is the file path. The machine section is the two
// identities, upper-cased and joined by "|".
TEST_F(Startup, ConnectsToSQLiteAndCompletesTheStartup) {
    TestDatabase db(TestDatabase::demoScript());
    QString connString;
    Inicializar(
        false,
        QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=;").arg(db.path()),
        connString);
    EXPECT_EQ(connString, db.connectionString());
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_TRUE(gDB().gEsAdmin);
    EXPECT_EQ(gDB().gCnn().CommandTimeout(), 360);
    EXPECT_EQ(gDB().gCnn().DefaultDatabase(), db.path());
    EXPECT_EQ(run().gUsuarioLogeado, QStringLiteral("admin"));
    EXPECT_EQ(run().gDsnOdbc, QStringLiteral("DSN=%1; UID=admin; PWD=").arg(db.path()));
    EXPECT_EQ(run().gSeccionEquipo, gIdentidad().FirstIdentity().toUpper() + u'|' +
                                        gIdentidad().SecondIdentity().toUpper());
    EXPECT_EQ(run().gFlatToolbars, Variant(1.0)); // no INI file: the default "1"

    // Completing steps: the lookup component, the default masks, the configuration.
    const QString masks = programDir.filePath(QStringLiteral("consultas.qln"));
    EXPECT_EQ(gConsultas().gRutaMascaraConsultas, masks);
    EXPECT_TRUE(gConsultas().gUsarMascarasConsultas);
    EXPECT_EQ(gConsultas().gConnString, gDB().gConnString);
    EXPECT_EQ(QFileInfo(masks).size(), 8414);
    EXPECT_EQ(run().gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_EQ(run().gUNegocio, QStringLiteral("0001"));
    EXPECT_EQ(run().gColorFondo, 0xFFFF00); // "CFondo" 0
    EXPECT_EQ(run().settings.PERIODO, 2026);

    // A second call neither reconnects nor rewrites the masks file.
    QFile f(masks);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("mine");
    f.close();
    Inicializar(false, QStringLiteral("@Server=127.0.0.1;"), connString);
    EXPECT_EQ(QFileInfo(masks).size(), 4);
    EXPECT_EQ(gDB().gServidor, QStringLiteral("SQLITE"));
}

// With true and an empty string, the connection comes from CN000pr.INI in the program folder. The
// machine section holds FlatToolbars, and "<section>BaseDeDatos" holds Servidor and DbName. No
// user or password is given, so the built-in defaults apply.
TEST_F(Startup, TheIniFileGivesTheConnectionWhenAsked) {
    TestDatabase db(TestDatabase::demoScript());
    const QString section =
        gIdentidad().FirstIdentity().toUpper() + u'|' + gIdentidad().SecondIdentity().toUpper();
    QFile ini(programDir.filePath(QStringLiteral("CN000pr.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral(
                  "[%1]\r\nFlatToolbars=0\r\n[%1BaseDeDatos]\r\nServidor=SQ|LITE\r\nDbName=%2\r\n")
                  .arg(section, db.path())
                  .toUtf8());
    ini.close();
    QString connString;
    Inicializar(true, QString(), connString);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_EQ(gDB().gUsuario, QStringLiteral("Quillon")); // the encoded defaults
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("pardelo"));
    EXPECT_EQ(run().gFlatToolbars, Variant(0.0));
    EXPECT_FALSE(gDB().gEsAdmin); // Quillon has no row in ta_usuarios
    EXPECT_EQ(run().gUNegocio, QStringLiteral("   1"));
}

// ExtraerServidor drops a "tcp/" prefix and a ":port" suffix. A bare name is kept, and an empty
// input stays empty.
TEST(ExtraerServidor, KeepsTheHostPart) {
    EXPECT_EQ(ExtraerServidor(QStringLiteral("tcp/SRV01:1433")), QStringLiteral("SRV01"));
    EXPECT_EQ(ExtraerServidor(QStringLiteral("SRV01:1433")), QStringLiteral("SRV01"));
    EXPECT_EQ(ExtraerServidor(QStringLiteral("SRV01")), QStringLiteral("SRV01"));
    EXPECT_EQ(ExtraerServidor(QString()), QString());
}

} // namespace
