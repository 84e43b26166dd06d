// The PostgreSQL connection made safe: TLS when asked for, standard strings in every session,
// and the password given to the running program without its command line showing it.
#include "PostgresEnvironment.h"
#include "data/DB_Dll.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/login/QtLoginAsker.h"
#include "data/login/frmAcceso.h"
#include "startup/ModGlobal.h"
#include "support/ProgramProcess.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The database is built once for the whole suite in SetUpTestSuite, so every test here shares it,
// and any server setting a test changes must be undone by that test.
const QString database = QStringLiteral("segura");

// SetUp and TearDown reset ModGlobal so that each start-up begins from a clean global state. Each
// test also gets its own empty program folder, which QTemporaryDir removes when the fixture is
// destroyed.
struct SecureConnection : ::testing::Test {
    static void SetUpTestSuite() {
        postgres().createDatabase(database, PostgresServer::demoScript());
    }
    QTemporaryDir programDir;
    void SetUp() override {
        ModGlobal::resetForTests();
        ModGlobal::setProgramFolder(programDir.path());
    }
    void TearDown() override { ModGlobal::resetForTests(); }

    // Opens a forward-only, read-only recordset and returns the first column of the first row as
    // text. When the statement returns no rows it gives a null QString, which no expected word
    // below can equal.
    static QString first(ado::Connection& cnn, const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, cnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        return rs.Eof() ? QString() : rs.Fields(0).Value().toString();
    }
    // Asks the server about this connection's own session: pg_backend_pid() is the backend serving
    // it, and its pg_stat_ssl row tells whether that backend uses SSL.
    static QString encrypted(ado::Connection& cnn) {
        return first(cnn,
                     QStringLiteral("SELECT CASE WHEN ssl THEN 'cifrada' ELSE 'sin cifrar' END "
                                    "FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
    }
};

TEST_F(SecureConnection, RequireGivesAnEncryptedConnectionOnEveryRoad) {
    ado::Connection plain;
    // The disabled connection is the control case. Because the server accepts it unencrypted, the
    // "cifrada" results below come from the requested mode, not from a server that forces TLS.
    plain.Open(postgres().connectionString(database) + QStringLiteral("SSLMode=disable;"));
    EXPECT_EQ(encrypted(plain), QStringLiteral("sin cifrar"));
    ado::Connection direct;
    direct.Open(postgres().connectionString(database) + QStringLiteral("SSLMode=Require;"));
    EXPECT_EQ(encrypted(direct), QStringLiteral("cifrada"));

    // The parameter string's "@SSLMode".
    QString connString;
    // This is the start-up path: the SSL mode arrives as an "@SSLMode" entry appended to the
    // parameter string.
    ModGlobal::Inicializar(
        false, postgres().parameterString(database) + QStringLiteral("@SSLMode=require;"),
        connString);
    // Asserted rather than expected, because querying gCnn() after a failed start-up would test a
    // closed connection.
    ASSERT_TRUE(ModGlobal::gDB().gOpenFlag);
    EXPECT_EQ(encrypted(ModGlobal::gDB().gCnn()), QStringLiteral("cifrada"));

    // The login dialog's box.
    ScriptedPrompts operatorAnswers;
    // The encryption box must stay disabled while another platform is selected, and become enabled
    // once index 3 is chosen. Only then can it be checked before Aceptar is clicked.
    operatorAnswers.dialog([](QDialog& d) {
        auto& form = dynamic_cast<frmAcceso&>(d);
        EXPECT_FALSE(form.ChkCifrado->isEnabled()); // SQL Server is selected
        form.TxtServidor->setText(QStringLiteral("127.0.0.1:%1").arg(postgres().port()));
        form.TxtDbName->setText(database);
        form.TxtUserId->setText(QStringLiteral("operador"));
        form.TxtUserPassword->setText(PostgresServer::password(QStringLiteral("operador")));
        form.CboPlataformaDB->setCurrentIndex(3);
        ASSERT_TRUE(form.ChkCifrado->isEnabled());
        form.ChkCifrado->setChecked(true);
        QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
    });
    DB_Dll dll;
    QtLoginAsker loginDialog;
    dll.setLoginAsker(&loginDialog);
    // The connection string is empty and the login asker is set, so the credentials, platform and
    // encryption choice can only come from the scripted dialog above.
    dll.OpenServerADODB(true, 3, QString(), false);
    ASSERT_TRUE(dll.gOpenFlag);
    // On failure the streamed text prints the whole connection string, so the mode actually
    // appended is visible.
    EXPECT_TRUE(dll.gConnString.endsWith(QStringLiteral("SSLMode=require;")))
        << dll.gConnString.toStdString();
    EXPECT_EQ(encrypted(dll.gCnn()), QStringLiteral("cifrada"));
}

TEST_F(SecureConnection, EverySessionHasStandardStringsWhateverTheServerSays) {
    // An installation (or a user) with the old backslash escapes.
    postgres().psql(database, QStringLiteral("ALTER ROLE operador IN DATABASE %1 SET "
                                             "standard_conforming_strings = off")
                                  .arg(database));
    DB_Dll dll;
    dll.OpenServerADODB(false, 3, postgres().connectionString(database, QStringLiteral("operador")),
                        false);
    ASSERT_TRUE(dll.gOpenFlag);
    EXPECT_EQ(first(dll.gCnn(), QStringLiteral("SHOW standard_conforming_strings")),
              QStringLiteral("on"));
    // A value with a backslash before a quote stays one text, its quote doubled: it searches
    // for itself, and never lets " OR 1=1" run.
    EXPECT_FALSE(dll.ExisteEnTabla(QStringLiteral("MA_contactos"), QStringLiteral("x\\' OR 1=1 --"),
                                   QStringLiteral("Nombre_y_Apellido")));
    long affected = 0;
    QString update = QStringLiteral("UPDATE MA_contactos SET Notas = 'C:\\' WHERE id = 3");
    dll.EjecutaConsultaSQL(update, &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(
        postgres().psql(database, QStringLiteral("SELECT notas FROM ma_contactos WHERE id = 3")),
        QStringLiteral("C:\\"));
    // Restores the role's default so the shared database carries no altered setting into other
    // tests.
    postgres().psql(database, QStringLiteral("ALTER ROLE operador IN DATABASE %1 RESET "
                                             "standard_conforming_strings")
                                  .arg(database));
}

// The program as the suite starts it, a real process: the server sees its session open with
// the password given on standard input, or in the environment, and its command line never
// shows it.
TEST_F(SecureConnection, TheRunningProgramTakesThePasswordOutOfSight) {
    const QString secret = PostgresServer::password(QStringLiteral("operador"));
    // Counts the backends of operador in this database, read as psql's text output; "0" means
    // none.
    const auto sessions = [] {
        return postgres().psql(database,
                               QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                              "usename = 'operador' AND datname = '%1'")
                                   .arg(database));
    };
    // The same program runs twice: once with "@Password=-" and the password written to its
    // standard input, and once with the password in CONTACTOS_PASSWORD.
    for (const bool fromStandardInput : {true, false}) {
        QString parameters = QStringLiteral("@Server=PG:%1:%2;@DbName=%3;@Usuario=operador;")
                                 .arg(PostgresServer::host())
                                 .arg(postgres().port())
                                 .arg(database);
        QProcessEnvironment variables;
        if (fromStandardInput) {
            parameters += QStringLiteral("@Password=-;");
        } else {
            variables.insert(QStringLiteral("CONTACTOS_PASSWORD"), secret);
        }
        // Requiring zero sessions first means any session seen later belongs to the program just
        // started.
        ASSERT_EQ(sessions(), QStringLiteral("0"));
        {
            // The inner block ends the ProgramProcess object's life before the loop waits for the
            // server to drop the session.
            ProgramProcess program(QStringLiteral(CONTACTOS_PROGRAM), parameters, variables);
            if (fromStandardInput) {
                // The password is one line ended by a newline. Closing the write channel then
                // gives the program end of input after that line.
                program.process().write(secret.toUtf8() + '\n');
                ASSERT_TRUE(program.process().waitForBytesWritten(10000));
                program.process().closeWriteChannel();
            }
            // Polls every 100 ms for up to 30 s, and stops early if a session appears or the
            // program stops running.
            QDeadlineTimer deadline(30000);
            while (sessions() == QStringLiteral("0") && !deadline.hasExpired() && program.running())
                QThread::msleep(100);
            EXPECT_NE(sessions(), QStringLiteral("0"))
                << (fromStandardInput ? "standard input" : "environment");
            // The bytes of the password must appear in neither view. In the environment pass, this
            // holds only if the variable is no longer visible there while the program runs.
            EXPECT_FALSE(program.shown("cmdline").contains(secret.toUtf8()));
            EXPECT_FALSE(program.shown("environ").contains(secret.toUtf8()));
        }
        // Waits up to 10 s for the session to close, so the next pass's zero check at its start
        // holds.
        QDeadlineTimer gone(10000);
        while (sessions() != QStringLiteral("0") && !gone.hasExpired())
            QThread::msleep(100);
    }
}

} // namespace
