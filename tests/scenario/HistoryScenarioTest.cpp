// The history of saved changes, as the operator uses it: Ctrl+H opens "Historial de cambios", its
// newest entry is current, and Alt+D ("Deshacer este cambio") undoes it. Another operator works
// from a process of their own: the sqlite3 shell on the file, psql on a server. Grid row r shows
// the demo record of id r; column 1 is Nombre_y_Apellido.
#include "OperatorScenario.h"
#include "support/PostgresServer.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString nameOf(int id) {
    return u"SELECT Nombre_y_Apellido FROM MA_contactos WHERE id = %1"_s.arg(id);
}

QString countOf(int id) {
    return u"SELECT count(*) FROM MA_contactos WHERE id = %1"_s.arg(id);
}

} // namespace

TEST_F(OperatorScenario, ASavedEditAndADeletionAreUndoneFromTheHistory) {
    start();
    const QString before = stored(nameOf(2));
    goTo(2, 1);
    editCell(u"Cambiado"_s);
    key("Down");
    ASSERT_TRUE(waitForStored(nameOf(2), u"Cambiado"_s));
    key("ctrl+h");
    QString history = waitWindow(u"^Historial de cambios$"_s);
    ASSERT_TRUE(answer(history, u"alt+d"_s, false));
    EXPECT_TRUE(waitForStored(nameOf(2), before));
    ASSERT_TRUE(answer(history, u"Escape"_s));

    // A deleted record comes back with its key and every value.
    const QString whole = stored(u"SELECT Nombre_y_Apellido || Domicilio || Saldo || FechaAlta "
                                 "FROM MA_contactos WHERE id = 4"_s);
    goTo(4, 1);
    key("Delete");
    ASSERT_TRUE(answer(waitWindow(u"^Elimar Registro"_s), u"alt+a"_s));
    ASSERT_TRUE(waitForStored(countOf(4), u"0"_s));
    key("ctrl+h");
    history = waitWindow(u"^Historial de cambios$"_s);
    ASSERT_TRUE(answer(history, u"alt+d"_s, false));
    EXPECT_TRUE(waitForStored(u"SELECT Nombre_y_Apellido || Domicilio || Saldo || FechaAlta FROM "
                              "MA_contactos WHERE id = 4"_s,
                              whole));
    ASSERT_TRUE(answer(history, u"Escape"_s));
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, AnUndoThatMeetsAnotherOperatorsChangeAsksWithTheThreeValues) {
    start();
    const QString before = stored(nameOf(6));
    goTo(6, 1);
    editCell(u"Mío"_s);
    key("Down");
    ASSERT_TRUE(waitForStored(nameOf(6), u"Mío"_s));
    ASSERT_TRUE(run(u"sqlite3"_s, {db().path(), u"UPDATE MA_contactos SET Nombre_y_Apellido = "
                                                "'Ajeno' WHERE id = 6;"_s}));
    key("ctrl+h");
    const QString history = waitWindow(u"^Historial de cambios$"_s);
    ASSERT_TRUE(answer(history, u"alt+d"_s, false));
    // "Volver al anterior": the value from before the change, over the other operator's.
    ASSERT_TRUE(answer(waitWindow(u"^Registro modificado después del cambio$"_s), u"alt+v"_s));
    EXPECT_TRUE(waitForStored(nameOf(6), before));
    ASSERT_TRUE(answer(history, u"Escape"_s));
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, OnAServerAnUndoMeetsPsqlsChangeAndADeletedRecordKeepsItsKey) {
    PostgresServer server;
    ASSERT_TRUE(server.running());
    const QString database = u"historial"_s;
    server.createDatabase(database, PostgresServer::demoScript());
    const auto onServer = [&](const QString& sql) { return server.psql(database, sql); };
    launch(server.parameterString(database));

    goTo(6, 1);
    editCell(u"Mío"_s);
    key("Down");
    ASSERT_TRUE(waitUntil(
        [&] {
            return onServer(u"SELECT nombre_y_apellido FROM ma_contactos WHERE id = 6"_s) ==
                   u"Mío"_s;
        },
        10s));
    onServer(u"UPDATE ma_contactos SET nombre_y_apellido = 'Ajeno' WHERE id = 6"_s);
    key("ctrl+h");
    QString history = waitWindow(u"^Historial de cambios$"_s);
    ASSERT_TRUE(answer(history, u"alt+d"_s, false));
    // "Dejar el actual": the other operator's name stays, and nothing else was changed.
    ASSERT_TRUE(answer(waitWindow(u"^Registro modificado después del cambio$"_s), u"alt+a"_s));
    // That was the change's only field: nothing is left to write, and the operator is told so.
    ASSERT_TRUE(answer(waitWindow(u"^Deshacer este cambio$"_s), u"Return"_s));
    ASSERT_TRUE(answer(history, u"Escape"_s));
    EXPECT_EQ(onServer(u"SELECT nombre_y_apellido FROM ma_contactos WHERE id = 6"_s), u"Ajeno"_s);

    const QString whole =
        onServer(u"SELECT nombre_y_apellido || domicilio FROM ma_contactos WHERE id = 9"_s);
    goTo(9, 1);
    key("Delete");
    ASSERT_TRUE(answer(waitWindow(u"^Elimar Registro"_s), u"alt+a"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return onServer(u"SELECT count(*) FROM ma_contactos WHERE id = 9"_s) == u"0"_s; },
        10s));
    key("ctrl+h");
    history = waitWindow(u"^Historial de cambios$"_s);
    ASSERT_TRUE(answer(history, u"alt+d"_s, false));
    EXPECT_TRUE(waitUntil(
        [&] {
            return onServer(u"SELECT nombre_y_apellido || domicilio FROM ma_contactos "
                            "WHERE id = 9"_s) == whole;
        },
        10s));
    ASSERT_TRUE(answer(history, u"Escape"_s));
    ASSERT_TRUE(closeProgram());
}
