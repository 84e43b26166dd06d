// Two operators on the same records: the program, driven with real keys and clicks, and another
// operator who writes into the same database from a process of their own (this test, through the
// SQLite library, or psql on a PostgreSQL server). Grid row r shows the demo record of id r;
// columns 1 Nombre_y_Apellido, 3 Localidad, 9 Saldo.
#include "OperatorScenario.h"
#include "support/PostgresServer.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString nameAndPlace(int id) {
    return u"SELECT Nombre_y_Apellido || '|' || Localidad FROM MA_contactos WHERE id = %1"_s.arg(
        id);
}

QString name(int id) {
    return u"SELECT Nombre_y_Apellido FROM MA_contactos WHERE id = %1"_s.arg(id);
}

} // namespace

TEST_F(OperatorScenario, ARowIsWrittenAtTheFirstMoveByKeyClickOrWithTheEditorOpen) {
    start();
    const GridLayout grid = measureGrid(1);
    // By key: Down, once.
    goTo(2, 1);
    editCell(u"Primera tecla"_s);
    key("Down");
    EXPECT_TRUE(waitForStored(name(2), u"Primera tecla"_s));
    // By a click on another row.
    goTo(4, 1);
    editCell(u"Primer clic"_s);
    click(grid.at(7));
    EXPECT_TRUE(waitForStored(name(4), u"Primer clic"_s));
    // A click on another row with the editor still open.
    goTo(5, 1);
    key("Return ctrl+a");
    typeText(u"Editor abierto"_s);
    click(grid.at(8));
    EXPECT_TRUE(waitForStored(name(5), u"Editor abierto"_s));
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, OtherOperatorsChangesAreDecidedFieldByFieldAndADeletedRecordIsOffered) {
    start();
    // The other operator changed the name; this one changes the name and the locality. "No" to
    // the name keeps the other's name, and the locality is written.
    db().exec(u"UPDATE MA_contactos SET Nombre_y_Apellido = 'Ajena' WHERE id = 6"_s);
    goTo(6, 1);
    editCell(u"Mía"_s);
    key("Right Right");
    editCell(u"Río Cuarto"_s);
    key("Down");
    ASSERT_TRUE(answer(waitWindow(u"^Registro modificado$"_s), u"alt+n"_s));
    EXPECT_TRUE(waitForStored(nameAndPlace(6), u"Ajena|Río Cuarto"_s));

    // Changed again while the question is open: asked again with the new value; "Sí" writes.
    db().exec(u"UPDATE MA_contactos SET Nombre_y_Apellido = 'Ajena' WHERE id = 7"_s);
    goTo(7, 1);
    editCell(u"Mía también"_s);
    key("Down");
    const QString first = waitWindow(u"^Registro modificado$"_s);
    db().exec(u"UPDATE MA_contactos SET Nombre_y_Apellido = 'Ajena otra vez' WHERE id = 7"_s);
    ASSERT_TRUE(answer(first, u"alt+s"_s));
    ASSERT_TRUE(answer(waitWindow(u"^Registro modificado$"_s), u"alt+s"_s));
    EXPECT_TRUE(waitForStored(name(7), u"Mía también"_s));

    // Deleted by the other operator: "Insertar de nuevo" writes the row as a new record.
    db().exec(u"DELETE FROM MA_contactos WHERE id = 9"_s);
    goTo(9, 1);
    editCell(u"Vuelve"_s);
    key("Down");
    ASSERT_TRUE(answer(waitWindow(u"^Registro eliminado$"_s), u"alt+i"_s));
    EXPECT_TRUE(waitForStored(
        u"SELECT count(*) || '|' || min(id > 9) FROM MA_contactos WHERE Nombre_y_Apellido = 'Vuelve'"_s,
        u"1|1"_s));
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, AKilledRunsRowIsWrittenFieldByFieldOrDroppedWhenItsRecordIsGone) {
    start();
    goTo(4, 1);
    editCell(u"Mía"_s);
    key("Right Right");
    editCell(u"Río Tercero"_s);
    ASSERT_TRUE(waitUntil([&] { return !keptWith(u"Río Tercero"_s).isEmpty(); }, 10s));
    kill();
    // Meanwhile the other operator changes the name.
    db().exec(u"UPDATE MA_contactos SET Nombre_y_Apellido = 'Ajena' WHERE id = 4"_s);
    restart(false);
    ASSERT_TRUE(answer(waitWindow(u"^Cambios sin grabar recuperados$"_s), u"alt+s"_s));
    ASSERT_TRUE(answer(waitWindow(u"^Registro modificado$"_s), u"alt+n"_s));
    EXPECT_TRUE(waitForStored(nameAndPlace(4), u"Ajena|Río Tercero"_s));
    EXPECT_TRUE(waitUntil([&] { return keptWith(u"Río Tercero"_s).isEmpty(); }, 10s));

    // A kept row whose record the other operator deleted: "Descartar" removes the file.
    goTo(5, 1);
    editCell(u"Se pierde"_s);
    ASSERT_TRUE(waitUntil([&] { return !keptWith(u"Se pierde"_s).isEmpty(); }, 10s));
    kill();
    db().exec(u"DELETE FROM MA_contactos WHERE id = 5"_s);
    restart(false);
    ASSERT_TRUE(answer(waitWindow(u"^Cambios sin grabar recuperados$"_s), u"alt+d"_s));
    EXPECT_TRUE(waitUntil([&] { return keptWith(u"Se pierde"_s).isEmpty(); }, 10s));
    EXPECT_EQ(stored(u"SELECT count(*) FROM MA_contactos WHERE Nombre_y_Apellido = 'Se pierde'"_s),
              u"0"_s);
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, ARefusedValueNeverHoldsTheWindowOpen) {
    start();
    goTo(3, 9);
    key("Return ctrl+a");
    typeText(u"abc"_s);
    key("Down");
    ASSERT_TRUE(answer(waitWindow(u"^Valor no válido$"_s), u"Return"_s));
    // Closing asks whether the earlier value stays: "No" goes back to the cell, "Sí" closes.
    ASSERT_TRUE(answer(mainWindow(), u"alt+F4"_s, false));
    ASSERT_TRUE(answer(waitWindow(u"^Valor no válido$"_s), u"alt+n"_s));
    EXPECT_TRUE(running());
    const QString saldo = stored(u"SELECT Saldo FROM MA_contactos WHERE id = 3"_s);
    ASSERT_TRUE(answer(mainWindow(), u"alt+F4"_s, false));
    ASSERT_TRUE(answer(waitWindow(u"^Valor no válido$"_s), u"alt+s"_s));
    EXPECT_TRUE(waitForExit());
    EXPECT_EQ(stored(u"SELECT Saldo FROM MA_contactos WHERE id = 3"_s), saldo);
}

TEST_F(OperatorScenario, TwoOperatorsOnAServerDecideFieldByFieldAndADeletedRecordIsOffered) {
    PostgresServer server;
    ASSERT_TRUE(server.running());
    const QString database = u"dos"_s;
    server.createDatabase(database, PostgresServer::demoScript());
    const auto onServer = [&](const QString& sql) { return server.psql(database, sql); };
    launch(server.parameterString(database));

    // psql changes the name while this operator changes the name and the locality.
    onServer(u"UPDATE ma_contactos SET nombre_y_apellido = 'Ajena' WHERE id = 6"_s);
    goTo(6, 1);
    editCell(u"Mía"_s);
    key("Right Right");
    editCell(u"Río Cuarto"_s);
    key("Down");
    const QString question = waitWindow(u"^Registro modificado$"_s);
    // Changed again while asked: asked again, and "No" keeps the other's name alone.
    onServer(u"UPDATE ma_contactos SET nombre_y_apellido = 'Ajena otra vez' WHERE id = 6"_s);
    ASSERT_TRUE(answer(question, u"alt+s"_s));
    ASSERT_TRUE(answer(waitWindow(u"^Registro modificado$"_s), u"alt+n"_s));
    EXPECT_TRUE(waitUntil(
        [&] {
            return onServer(u"SELECT nombre_y_apellido || '|' || localidad FROM ma_contactos "
                            "WHERE id = 6"_s) == u"Ajena otra vez|Río Cuarto"_s;
        },
        10s));

    // Deleted by psql: inserted again under the key the server numbers.
    onServer(u"DELETE FROM ma_contactos WHERE id = 9"_s);
    goTo(9, 1);
    editCell(u"Vuelve"_s);
    key("Down");
    ASSERT_TRUE(answer(waitWindow(u"^Registro eliminado$"_s), u"alt+i"_s));
    EXPECT_TRUE(waitUntil(
        [&] {
            return onServer(u"SELECT id FROM ma_contactos WHERE nombre_y_apellido = 'Vuelve'"_s) ==
                   u"321"_s;
        },
        10s));
    ASSERT_TRUE(closeProgram());
}
