// The start against servers that do not let the operator in at once: one that never answers, a
// wrong password, a user without rights. The real program and its own windows.
#include "OperatorScenario.h"
#include "support/PostgresServer.h"
#include "support/SilentListener.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST_F(OperatorScenario, AServerThatNeverAnswersIsWaitedForUntilCancelar) {
    SilentListener server;
    launchOnly(u"@Server=PG:%1;@DbName=ventas;@Usuario=ana;@Password=x;"_s.arg(server.server()));
    const QString waiting = waitWindow(u"^Conectando"_s);
    ASSERT_FALSE(waiting.isEmpty());
    saveScreenshot(u"conectando"_s);
    // Cancelar gives up the connection, and the program ends as when a retry is declined.
    ASSERT_TRUE(answer(waiting, u"Escape"_s));
    EXPECT_TRUE(waitForExit());
}

TEST_F(OperatorScenario, OnAServerAWrongPasswordIsRetriedThereAndEachMissingRightIsToldOnce) {
    PostgresServer server;
    ASSERT_TRUE(server.running());
    const QString database = u"inicio"_s;
    server.createDatabase(database, PostgresServer::demoScript(),
                          PostgresServer::OperatorRights::AsTheScriptGrants);
    server.psql(database, u"CREATE ROLE sinrol LOGIN PASSWORD '%1';"_s.arg(
                              PostgresServer::password(u"sinrol"_s)));
    const QString where = u"@Server=PG:%1:%2;@DbName=%3;"_s.arg(PostgresServer::host())
                              .arg(server.port())
                              .arg(database);

    // A wrong password: "Sí" to the retry, the right password typed in the login dialog, and
    // the same server on the same platform lets the operator in.
    launchOnly(where + u"@Usuario=admin;@Password=NoEsEsta;"_s);
    ASSERT_TRUE(answer(waitWindow(u"Error de Conexion a Base de Datos"_s), u"alt+s"_s));
    const QString login = waitWindow(u"^Control de Acceso$"_s);
    ASSERT_FALSE(login.isEmpty());
    saveScreenshot(u"reintento"_s);
    key("Tab ctrl+a");
    typeText(PostgresServer::password());
    key("Return");
    awaitMainWindow();
    ASSERT_TRUE(closeProgram());

    // A user the installation gave no role: the users table, the configuration and the contacts
    // are each told once, and the window opens.
    launchOnly(where +
               u"@Usuario=sinrol;@Password=%1;"_s.arg(PostgresServer::password(u"sinrol"_s)));
    ASSERT_TRUE(answer(waitWindow(u"^Error$"_s), u"alt+a"_s)); // "Anular"
    const QString configuration = waitWindow(u"^Error$"_s);
    ASSERT_FALSE(configuration.isEmpty());
    saveScreenshot(u"configuracion"_s);
    ASSERT_TRUE(answer(configuration, u"alt+o"_s)); // "Omitir"
    const QString contacts = waitWindow(u"^Aviso al operador$"_s);
    ASSERT_FALSE(contacts.isEmpty());
    saveScreenshot(u"sin-permiso"_s);
    ASSERT_TRUE(answer(contacts, u"Return"_s));
    // Nothing more is asked: the window comes.
    awaitMainWindow(false);
    saveScreenshot(u"ventana-vacia"_s);
    ASSERT_TRUE(closeProgram());
}
