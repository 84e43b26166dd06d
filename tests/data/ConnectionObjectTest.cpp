// The connection object against real drivers: SQLite files and FreeTDS on a closed loopback port.
#include "data/DB_Dll.h"
#include "data/ado/ProviderSettings.h"
#include "data/login/QtLoginAsker.h"
#include "data/login/frmAcceso.h"
#include "support/OdbcDrivers.h"
#include "support/ScriptedPrompts.h"
#include "support/SilentListener.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program's login dialog, which the scripted operator works.
QtLoginAsker loginDialog;

// A ready SQL Server string for the loopback address with no port; every test that opens it
// expects the open to fail and the failure path to run.
const QString closedPort =
    QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1;Database =nada;UId=sa;Pwd=x;");

// A given string is kept as gConnString unchanged, while with none the string is assembled from
// gServidor, gDbName, gUsuario and gUserPassWord.
TEST(ConnectionObject, BuildsTheConnectionStringsAndKeepsAGivenOne) {
    TestDatabase db(TestDatabase::demoScript());
    DB_Dll dll;
    // The first argument false means no login dialog before the attempt; the cancelled-dialog test
    // passes true to get one first.
    dll.OpenServerADODB(false, 3, db.connectionString(), false);
    EXPECT_TRUE(dll.gOpenFlag);
    EXPECT_EQ(dll.gProveedor, QStringLiteral("SQLOLEDB")); // set even though a string was given
    EXPECT_EQ(dll.gConnString, db.connectionString());
    EXPECT_EQ(dll.gCnn().State(), ado::adStateOpen);
    EXPECT_TRUE(dll.gEsAdmin); // ValidaAdmin false

    // The scripted No declines the retry question that follows the failed open, so the call
    // returns instead of asking again.
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::No);
    DB_Dll sqlServer;
    sqlServer.gServidor = QStringLiteral("127.0.0.1");
    sqlServer.gDbName = QStringLiteral("VENTAS");
    sqlServer.gUsuario = QStringLiteral("juan");
    sqlServer.gUserPassWord = QStringLiteral("secreto");
    // With an empty string the four fields are assembled, and the expectation holds the resulting
    // text exactly, including the blank before the '=' after Database.
    sqlServer.OpenServerADODB(false, 3, QString(), false);
    EXPECT_EQ(sqlServer.gConnString,
              QStringLiteral(
                  "PROVIDER=SQLOLEDB;Server=127.0.0.1;Database =VENTAS;UId=juan;Pwd=secreto;"));
    // Nothing answers on the loopback address, so the open fails and the scripted No ends it.
    EXPECT_FALSE(sqlServer.gOpenFlag);
}

// The retry question carries the provider's error as SQL state, error number, description and
// native code, each after a carriage return.
TEST(ConnectionObject, AFailedOpenOffersARetryWithTheProviderError) {
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::No);
    DB_Dll dll;
    dll.OpenServerADODB(false, 3, closedPort, false);
    EXPECT_FALSE(dll.gOpenFlag);
    // Only message boxes are counted, and exactly one means the No ended the loop after the first
    // failure.
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(boxes[0].buttons, Prompt::Buttons::YesNo);
    EXPECT_EQ(boxes[0].icon, Prompt::Icon::Critical);
    const QString text = boxes[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Estado de Sql: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\rNumero de Error: ")));
    // What happened, in Spanish, before the driver's own words.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\rDescripcion: No se pudo conectar con la base de datos.\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\rCodigo Nativo: ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r - Desea Intentarlo Nuevamente??? ")));
    // The SQLSTATE is the driver's own, not an empty placeholder.
    const QString state = text.mid(16, text.indexOf(u'\r') - 16);
    EXPECT_EQ(state.size(), 5) << state.toStdString();
}

// Yes to the retry question opens the login dialog, and the answers typed there make the next
// attempt.
TEST(ConnectionObject, RetryShowsTheLoginDialogAndConnectsWithItsAnswers) {
    TestDatabase db(TestDatabase::demoScript());
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Yes).dialog([&](QDialog& d) {
        auto& form = dynamic_cast<frmAcceso&>(d);
        EXPECT_EQ(form.CboPlataformaDB->currentIndex(), 0); // "SQL Server" selected again
        EXPECT_EQ(form.TxtServidor->text(), QStringLiteral("127.0.0.1"));
        // The dialog's database box takes the SQLite file's path.
        form.TxtDbName->setText(db.path());
        form.TxtUserId->setText(QStringLiteral("admin"));
        // Index 2 is the entry that turns the provider into SQLite, as the gProveedor check below
        // shows.
        form.CboPlataformaDB->setCurrentIndex(2);
        QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
    });
    DB_Dll dll;
    dll.setLoginAsker(&loginDialog);
    dll.gServidor = QStringLiteral("127.0.0.1");
    // The last argument true reads ta_usuarios for the connected user after the open, here the
    // admin typed into the dialog.
    dll.OpenServerADODB(false, 3, QString(), true);
    EXPECT_TRUE(dll.gOpenFlag);
    EXPECT_EQ(dll.gProveedor, QStringLiteral("SQLite"));
    EXPECT_EQ(dll.gCnn().State(), ado::adStateOpen);
    EXPECT_TRUE(dll.gEsAdmin); // admin holds 1 in ta_usuarios
}

TEST(ConnectionObject, TheLoginDialogAfterAFailureKeepsThePlatformOfTheAttempt) {
    // Records which platform the login dialog shows selected after a failed attempt, then
    // dismisses it with Esc so no further attempt follows.
    const auto platformOffered = [](ScriptedPrompts& answers, QString& platform) {
        answers.message(Prompt::Yes).dialog([&platform](QDialog& d) {
            platform = dynamic_cast<frmAcceso&>(d).CboPlataformaDB->currentText();
            QTest::keyClick(&d, Qt::Key_Escape);
        });
    };
    {
        // A ready PostgreSQL string that asks for TLS, to a server that is not there: the dialog
        // offers PostgreSQL, the server with its port and the TLS box, and accepting it tries
        // the same server again.
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        // A loopback port from SilentListener::closedPort, where no server is expected, so the
        // attempt fails.
        dll.gServidor = QStringLiteral("127.0.0.1:%1").arg(SilentListener::closedPort());
        dll.gDbName = QStringLiteral("ventas");
        dll.gUsuario = QStringLiteral("ana");
        dll.sslMode = QStringLiteral("require");
        // The same builder makes the string the open is given, so gConnString can be compared with
        // it after the retry.
        const QString tried = ado::ProviderSettings::postgresConnectionString(
            dll.gServidor, dll.gDbName, dll.gUsuario, QStringLiteral("x"), dll.sslMode);
        ScriptedPrompts operatorAnswers;
        // Yes opens the dialog, accepting it retries the same server, and the closing No declines
        // the second retry question: three answers for two failed attempts.
        operatorAnswers.message(Prompt::Yes)
            .dialog([&](QDialog& d) {
                auto& form = dynamic_cast<frmAcceso&>(d);
                EXPECT_EQ(form.CboPlataformaDB->currentText(), QStringLiteral("PostgreSQL"));
                EXPECT_EQ(form.TxtServidor->text(), dll.gServidor);
                EXPECT_TRUE(form.ChkCifrado->isEnabled());
                EXPECT_TRUE(form.ChkCifrado->isChecked());
                form.TxtUserPassword->setText(QStringLiteral("x"));
                QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
            })
            .message(Prompt::No);
        // gProveedor follows the platform found in the given string instead of keeping its
        // default.
        dll.OpenServerADODB(false, 3, tried, false);
        EXPECT_FALSE(dll.gOpenFlag);
        EXPECT_EQ(dll.gProveedor, QStringLiteral("PostgreSQL"));
        EXPECT_EQ(dll.gConnString, tried);
    }
    {
        // A ready Oracle string (the driver is not installed here): ORACLE is offered.
        ScriptedPrompts operatorAnswers;
        QString platform;
        platformOffered(operatorAnswers, platform);
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        // A string naming an Oracle provider; with the driver missing the attempt fails, and the
        // dialog opens with ORACLE selected, which platformOffered records.
        dll.OpenServerADODB(false, 3,
                            QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User "
                                           "Id=scott;Password=x;"),
                            false);
        EXPECT_EQ(platform, QStringLiteral("ORACLE"));
        EXPECT_FALSE(dll.gOpenFlag);
    }
    {
        // A missing SQLite file: SQLite is offered; choosing SQL Server instead makes the next
        // attempt a SQL Server one, not another SQLite one.
        ScriptedPrompts operatorAnswers;
        QString platform;
        operatorAnswers.message(Prompt::Yes)
            .dialog([&platform](QDialog& d) {
                auto& form = dynamic_cast<frmAcceso&>(d);
                platform = form.CboPlataformaDB->currentText();
                // Index 0 is SQL Server, so the retry must build its string from the SQL Server
                // fields rather than reuse the SQLite file name.
                form.CboPlataformaDB->setCurrentIndex(0);
                form.TxtServidor->setText(
                    QStringLiteral("127.0.0.1:%1").arg(SilentListener::closedPort()));
                QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
            })
            .message(Prompt::No);
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        // Provider and file name are set with no string, so the first attempt is a SQLite open of
        // a file that is not there.
        dll.gProveedor = QStringLiteral("SQLite");
        dll.gDbName = QStringLiteral("/no/existe.db");
        dll.OpenServerADODB(false, 3, QString(), false);
        EXPECT_EQ(platform, QStringLiteral("SQLite"));
        EXPECT_EQ(dll.gProveedor, QStringLiteral("SQLOLEDB"));
        EXPECT_TRUE(
            dll.gConnString.startsWith(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1:")))
            << dll.gConnString.toStdString();
        EXPECT_FALSE(dll.gOpenFlag);
    }
}

TEST(ConnectionObject, AServerThatNeverAnswersIsWaitedForUntilTheOperatorGivesUp) {
    // The server takes the connection and says nothing: the provider would wait its whole login
    // time-out. The operator sees the wait and gives it up, as declining a retry; on libpq's
    // road and on the ODBC driver's alike.
    SilentListener server;
    // An empty suffix keeps the default road, while the second appends an ODBC driver clause and
    // runs only where that driver is installed.
    for (const QString& road : {QString(), QStringLiteral("Driver={PostgreSQL Unicode};")}) {
        if (!road.isEmpty() && !OdbcDrivers::installed(QStringLiteral("PostgreSQL Unicode")))
            continue;
        SCOPED_TRACE(road.toStdString());
        ScriptedPrompts operatorAnswers;
        // Cancel on the wait prompt is the operator giving up the wait, and it must end the open
        // with no retry question.
        operatorAnswers.wait(Prompt::Cancel);
        DB_Dll dll;
        dll.gServidor = server.server();
        dll.gDbName = QStringLiteral("ventas");
        dll.OpenServerADODB(
            false, 3,
            ado::ProviderSettings::postgresConnectionString(
                server.server(), dll.gDbName, QStringLiteral("ana"), QStringLiteral("x")) +
                road,
            true);
        EXPECT_FALSE(dll.gOpenFlag);
        EXPECT_NE(dll.gCnn().State(), ado::adStateOpen);
        ASSERT_EQ(operatorAnswers.records().size(), 1u); // no retry question, no administrator read
        const ScriptedPrompts::Record& wait = operatorAnswers.records()[0];
        EXPECT_EQ(wait.kind, ScriptedPrompts::Kind::Wait);
        EXPECT_EQ(wait.title, QStringLiteral("Conectando…"));
        // The wait text names the database and the server, so the operator can see what is being
        // waited for.
        EXPECT_TRUE(wait.text.contains(QStringLiteral("ventas en el servidor ") + server.server()))
            << wait.text.toStdString();
    }
}

TEST(ConnectionObject, CancellingTheLoginDialogGivesUp) {
    {
        ScriptedPrompts operatorAnswers;
        operatorAnswers.dialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        // The first argument true shows the login dialog before any attempt, so Esc there leaves
        // the error collection empty.
        dll.OpenServerADODB(true, 3, QString(), true);
        EXPECT_FALSE(dll.gOpenFlag);
        EXPECT_EQ(dll.gCnn().Errors().Count(), 0); // no attempt was made
        EXPECT_NE(dll.gCnn().State(), ado::adStateOpen);
    }
    {
        ScriptedPrompts operatorAnswers;
        operatorAnswers.message(Prompt::Yes).dialog([](QDialog& d) {
            QTest::mouseClick(dynamic_cast<frmAcceso&>(d).bcCancelar, Qt::LeftButton);
        });
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        // Here the dialog follows a failed attempt and a Yes to the retry, and Cancel ends the
        // open just as Esc did above.
        dll.OpenServerADODB(false, 3, closedPort, true);
        EXPECT_FALSE(dll.gOpenFlag);
    }
}

TEST(ConnectionObject, WithoutALoginDialogTheDataAreNotAskedForAndItGivesUp) {
    // A program of the suite that hands DB_Dll no login dialog: told why, and no attempt.
    ScriptedPrompts operatorAnswers;
    // Ok to the first notice, Yes to the retry question after the failed open, then Ok to the
    // second notice that no dialog can ask for the data.
    operatorAnswers.message(Prompt::Ok).message(Prompt::Yes).message(Prompt::Ok);
    DB_Dll dll;
    dll.OpenServerADODB(true, 3, QString(), true);
    EXPECT_FALSE(dll.gOpenFlag);
    EXPECT_EQ(dll.gCnn().Errors().Count(), 0);
    // After a failure, a retry without the dialog gives up too.
    DB_Dll failed;
    failed.OpenServerADODB(false, 3, closedPort, false);
    EXPECT_FALSE(failed.gOpenFlag);
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 3u);
    // Boxes 0 and 2 are the two notices; box 1 is the retry question between them.
    for (const auto i : {0, 2})
        EXPECT_TRUE(boxes[i].text.contains(QStringLiteral("no tiene cómo pedirlos")))
            << boxes[i].text.toStdString();
}

TEST(ConnectionObject, AFailureWithoutAProviderErrorIsAFailedConnectionToo) {
    TestDatabase db(TestDatabase::demoScript());
    {
        // The description, then the login dialog: the operator connects with its answers.
        ScriptedPrompts operatorAnswers;
        operatorAnswers.message(Prompt::Ok).dialog([&](QDialog& d) {
            auto& form = dynamic_cast<frmAcceso&>(d);
            form.TxtDbName->setText(db.path());
            form.CboPlataformaDB->setCurrentIndex(2);
            QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
        });
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        // This failure carries no provider error, so a plain Ok box with no title naming the
        // provider comes instead of the retry question.
        dll.OpenServerADODB(false, 3, QStringLiteral("Provider=MSDASQL;DSN=x;"), false);
        const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("MSDASQL")));
        EXPECT_EQ(boxes[0].title, QString());
        EXPECT_EQ(boxes[0].buttons, Prompt::Buttons::Ok);
        // The dialog's answers replace the failing string, so the open ends connected to the
        // SQLite file.
        EXPECT_TRUE(dll.gOpenFlag);
        EXPECT_EQ(dll.gCnn().State(), ado::adStateOpen);
    }
    {
        // Giving up the dialog is giving up the connection.
        ScriptedPrompts operatorAnswers;
        operatorAnswers.message(Prompt::Ok).dialog([](QDialog& d) {
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        DB_Dll dll;
        dll.setLoginAsker(&loginDialog);
        dll.OpenServerADODB(false, 3, QStringLiteral("Provider=MSDASQL;DSN=x;"), false);
        EXPECT_FALSE(dll.gOpenFlag);
        EXPECT_NE(dll.gCnn().State(), ado::adStateOpen);
    }
}

// gEsAdmin comes from the ta_usuarios row of the user in gUsuario, and only an Administrador of 1,
// the text '1' included, marks it.
TEST(ConnectionObject, AdministratorMarkOfTheConnectedUser) {
    TestDatabase db(TestDatabase::demoScript());
    db.exec(QStringLiteral("INSERT INTO ta_usuarios VALUES ('dos', 2, NULL), ('nulo', NULL, NULL), "
                           "(' uno ', '1', NULL);"));
    // Each call opens a fresh DB_Dll with the last argument true, so the administrator read runs
    // every time.
    const auto admin = [&](const QString& user) {
        DB_Dll dll;
        dll.gUsuario = user;
        dll.OpenServerADODB(false, 3, db.connectionString(), true);
        EXPECT_TRUE(dll.gOpenFlag);
        return dll.gEsAdmin;
    };
    EXPECT_TRUE(admin(QStringLiteral("admin")));
    EXPECT_TRUE(admin(QStringLiteral("uno"))); // names compared trimmed
    EXPECT_FALSE(admin(QStringLiteral("operador")));
    // Administrador values other than 1, such as 2 or NULL, and users with no row at all leave the
    // mark false.
    EXPECT_FALSE(admin(QStringLiteral("dos")));
    EXPECT_FALSE(admin(QStringLiteral("nulo")));
    EXPECT_FALSE(admin(QStringLiteral("nadie")));
    EXPECT_FALSE(admin(QStringLiteral("O'Brien"))); // a quote in the name stays inside the literal
}

} // namespace
