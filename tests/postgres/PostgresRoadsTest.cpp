// The PostgreSQL roads beyond types and statements: a table read in steps beside other
// statements, the command time-out, a transaction the server undid, rights, TLS, the program's
// name and a server that goes away and comes back.
#include "PostgresEnvironment.h"
#include "data/ado/AdoTypes.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "shared/RuntimeError.h"
#include "support/Errors.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

const QString database = QStringLiteral("caminos");
// Only the start of a description is compared with this, so whatever follows it may vary.
const QString lostText = QStringLiteral("Se perdió la conexión con la base de datos");
constexpr int tableRows = 5000;

// Each test gets a client-cursor connection, open on the database of the suite over the road of
// its parameter.
struct PostgresRoads : OnEveryPostgresRoad {
    static void SetUpTestSuite() {
        // Built once for the suite and shared by every test in it, so tests that change rows put
        // them back; the rights come from the demo script, which the operador test relies on.
        postgres().createDatabase(
            database,
            PostgresServer::demoScript() +
                QStringLiteral("CREATE TABLE filas (id int PRIMARY KEY, texto varchar(40));"
                               "INSERT INTO filas SELECT i, 'Fila ' || i FROM "
                               "generate_series(1, %1) AS i;")
                    .arg(tableRows),
            PostgresServer::OperatorRights::AsTheScriptGrants);
    }
    ado::Connection cnn;
    void SetUp() override {
        OnEveryPostgresRoad::SetUp();
        // A skip in the base SetUp only leaves that function, so without this return the
        // connection would still be opened on a road without its driver.
        if (IsSkipped()) return;
        cnn.setCursorLocation(ado::adUseClient);
        cnn.Open(connectionString(database));
    }
    // Reads the first column of the first row as display text, or an empty text when the statement
    // leaves no open recordset (an UPDATE) or no rows.
    QString first(ado::Connection& c, const QString& sql) {
        auto rs = c.Execute(sql);
        return rs->State() == ado::adStateOpen && !rs->Eof()
                   ? rs->Fields(0).Value().toDisplayString()
                   : QString();
    }
    // psql is a separate process and session, so it sees only what has been committed.
    QString onServer(const QString& sql) { return postgres().psql(database, sql); }
};
// Runs each test twice, Native and Odbc, named by roadName.
ON_EVERY_POSTGRES_ROAD(PostgresRoads);

TEST_P(PostgresRoads, ATableReadInStepsLetsOtherStatementsAndOtherSessionsWrite) {
    const QString sql = QStringLiteral("SELECT * FROM filas ORDER BY id");
    ado::Recordset partly;
    std::unique_ptr<ado::RecordFeed> feed =
        partly.OpenPartly(sql, cnn, ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText, 10);
    ASSERT_TRUE(feed);
    // Only the first block of 10 rows is in the recordset until the feed reads more.
    EXPECT_EQ(partly.RecordCount(), 10);
    // What the grid asks of its fields meanwhile needs no statement of its own.
    EXPECT_TRUE(partly.Fields(0).Attributes() & ado::adFldKeyColumn);
    // id is the primary key, so it is a key column and not nullable, and this comes while the
    // cursor is still open.
    EXPECT_FALSE(partly.Fields(0).Attributes() & ado::adFldIsNullable);
    EXPECT_EQ(partly.Fields(1).Properties(QStringLiteral("BASETABLENAME")),
              Variant(QStringLiteral("filas")));
    // Another operator writes a row not read yet, and the statement's snapshot keeps it as it
    // was; another statement runs on the same connection.
    ado::Connection other;
    other.Open(connectionString(database));
    long affected = 0;
    // Row 4000 is far beyond the 10 rows read so far.
    other.Execute(QStringLiteral("UPDATE filas SET texto = 'Cambiada' WHERE id = 4000"), &affected);
    EXPECT_EQ(affected, 1);
    // A second statement on the same connection runs while the partly read cursor is still open.
    EXPECT_EQ(first(cnn, QStringLiteral("SELECT count(*) FROM filas")), QString::number(tableRows));
    // Each read adds up to 333 rows and answers true at the end; after the first 10, 4990 rows
    // remain, so this takes at least 15 reads.
    while (!feed->read(333)) {
    }
    ASSERT_EQ(partly.RecordCount(), tableRows);
    partly.MoveLast();
    EXPECT_EQ(partly.Fields(1).Value(), Variant(QStringLiteral("Fila %1").arg(tableRows)));
    partly.setAbsolutePosition(4000);
    // The recordset still shows the text from when the statement began, not the other session's
    // change.
    EXPECT_EQ(partly.Fields(1).Value(), Variant(QStringLiteral("Fila 4000")));
    // Puts row 4000 back for the later tests and the other road on the shared table.
    other.Execute(QStringLiteral("UPDATE filas SET texto = 'Fila 4000' WHERE id = 4000"));

    // Stopped half-way, the rows read stay, and the connection goes on at once.
    ado::Recordset stopped;
    feed =
        stopped.OpenPartly(sql, cnn, ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText, 10);
    ASSERT_TRUE(feed);
    EXPECT_FALSE(feed->read(100));
    feed->stop();
    // The first block of 10 plus the one read of 100.
    EXPECT_EQ(stopped.RecordCount(), 110);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(first(cnn, QStringLiteral("SELECT texto FROM filas WHERE id = 2")),
              QStringLiteral("Fila 2"));
    // The connection answers at once, so stopping does not wait for the remaining rows to arrive.
    EXPECT_LT(clock.elapsed(), 5000);
    // A row of it is written through the recordset as any other.
    stopped.setAbsolutePosition(5);
    stopped.Fields(QStringLiteral("texto")).setValue(QStringLiteral("Quinta"));
    stopped.Update();
    EXPECT_EQ(onServer(QStringLiteral("SELECT texto FROM filas WHERE id = 5")),
              QStringLiteral("Quinta"));
}

TEST_P(PostgresRoads, AStatementOverTheCommandTimeOutIsCancelledAndTheConnectionGoesOn) {
    // One second against a sleep of 30; the bound of 15 seconds below shows the statement was
    // cancelled, not waited out.
    cnn.setCommandTimeout(1);
    QElapsedTimer clock;
    clock.start();
    QString description;
    EXPECT_NE(errorOf([&] { cnn.Execute(QStringLiteral("SELECT pg_sleep(30)")); }, &description),
              0);
    EXPECT_LT(clock.elapsed(), 15000);
    if (!odbc()) {
        EXPECT_TRUE(description.contains(QStringLiteral("tiempo de espera")))
            << description.toStdString();
    }
    // After the cancel the same connection still runs statements.
    EXPECT_EQ(first(cnn, QStringLiteral("SELECT 7")), QStringLiteral("7"));
}

TEST_P(PostgresRoads, RightsTheServerRefusesAreTheirOwnErrorInSpanish) {
    ado::Connection operador;
    operador.Open(connectionString(database, QStringLiteral("operador")));
    QString description;
    EXPECT_EQ(errorOf([&] { operador.Execute(QStringLiteral("SELECT * FROM MA_CUENTAS")); },
                      &description),
              ado::adErrPermissionDenied);
    EXPECT_TRUE(description.startsWith(QStringLiteral("No tiene permiso en la base de datos")))
        << description.toStdString();
    // The server folds the unquoted name to lower case, and the message carries it that way.
    EXPECT_TRUE(description.contains(QStringLiteral("ma_cuentas")));
    ASSERT_GE(operador.Errors().Count(), 1);
    EXPECT_EQ(operador.Errors().Item(0).SQLState, QStringLiteral("42501"));
    // The synonym the operator reads.
    EXPECT_EQ(first(operador, QStringLiteral("SELECT count(*) FROM SS_MA_CUENTAS")),
              QStringLiteral("4"));
}

TEST_P(PostgresRoads, TlsWhenAskedForAndTheProgramsNameOnTheServer) {
    const QString encrypted =
        QStringLiteral("SELECT CASE WHEN ssl THEN 'cifrada' ELSE 'sin cifrar' END FROM "
                       "pg_stat_ssl WHERE pid = pg_backend_pid()");
    ado::Connection plain, secure;
    // The SSLMode key goes after the road's keys; the server of the environment accepts TLS with a
    // self-signed certificate.
    plain.Open(connectionString(database) + QStringLiteral("SSLMode=disable;"));
    secure.Open(connectionString(database) + QStringLiteral("SSLMode=require;"));
    EXPECT_EQ(first(plain, encrypted), QStringLiteral("sin cifrar"));
    EXPECT_EQ(first(secure, encrypted), QStringLiteral("cifrada"));
    EXPECT_EQ(first(secure, QStringLiteral("SHOW standard_conforming_strings")),
              QStringLiteral("on"));
    // The fixture's connection gave no name, yet the server sees one.
    EXPECT_EQ(first(cnn, QStringLiteral("SHOW application_name")), QStringLiteral("contactos"));
}

TEST_P(PostgresRoads, ATextWithCodeZeroIsRefusedAndAFailedStatementUndoesItselfAlone) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM filas WHERE id = 7"), cnn, ado::adOpenStatic,
            ado::adLockOptimistic);
    // PostgreSQL text cannot hold code zero; CancelUpdate then drops the pending value so the
    // recordset is left clean.
    rs.Fields(QStringLiteral("texto")).setValue(QStringLiteral("a") + QChar(0) + u'b');
    EXPECT_EQ(errorOf([&] { rs.Update(); }), ado::adErrFieldValue);
    rs.CancelUpdate();

    // A statement fails inside the caller's transaction: it alone is undone, as on SQL Server,
    // and the transaction goes on to its commit.
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("UPDATE filas SET texto = 'Hecha' WHERE id = 7"));
    EXPECT_EQ(errorOf([&] { cnn.Execute(QStringLiteral("SELECT * FROM no_existe")); }),
              ado::adErrNoSuchTable);
    // Id 8 already exists, so the primary key refuses the row.
    EXPECT_EQ(
        errorOf([&] { cnn.Execute(QStringLiteral("INSERT INTO filas VALUES (8, 'Repetida')")); }),
        ado::adErrIntegrity);
    EXPECT_EQ(first(cnn, QStringLiteral("SELECT texto FROM filas WHERE id = 7")),
              QStringLiteral("Hecha"));
    cnn.Execute(QStringLiteral("UPDATE filas SET texto = 'También' WHERE id = 9"));
    cnn.CommitTrans();
    // psql gives one row per line; row 8 keeps its text, so the failed insert left nothing behind.
    EXPECT_EQ(onServer(QStringLiteral("SELECT texto FROM filas WHERE id IN (7, 8, 9) ORDER BY id")),
              QStringLiteral("Hecha\nFila 8\nTambién"));
    // Puts rows 7 and 9 back for later tests on the shared table.
    onServer(QStringLiteral("UPDATE filas SET texto = 'Fila ' || id WHERE id IN (7, 9)"));
}

struct PostgresRoadsAway : PostgresRoads {
    // The server is started again after each test, so a test that fails while the server is
    // stopped does not leave it down for the rest of the program.
    void TearDown() override { postgres().start(); }
};
ON_EVERY_POSTGRES_ROAD(PostgresRoadsAway);

TEST_P(PostgresRoadsAway, AServerStoppedIsALostLinkAndTheNextUseConnectsAgain) {
    // A value other than the default, checked again after the reconnection.
    cnn.setCommandTimeout(360);
    ASSERT_EQ(first(cnn, QStringLiteral("SELECT 1")), QStringLiteral("1"));
    postgres().stop();
    QString description;
    EXPECT_EQ(
        errorOf([&] { first(cnn, QStringLiteral("SELECT count(*) FROM filas")); }, &description),
        ado::adErrInvalidConnection);
    EXPECT_TRUE(description.startsWith(lostText)) << description.toStdString();
    // Still away: the same words again, at once.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(errorOf([&] { first(cnn, QStringLiteral("SELECT 1")); }, &description),
              ado::adErrInvalidConnection);
    EXPECT_TRUE(description.startsWith(lostText)) << description.toStdString();
    // The second failure must come within 20 seconds, even though the command time-out is 360.
    EXPECT_LT(clock.elapsed(), 20000);
    postgres().start();
    // The same connection object connects again on its next use, with no Open call from the test.
    EXPECT_EQ(first(cnn, QStringLiteral("SELECT count(*) FROM filas")), QString::number(tableRows));
    EXPECT_EQ(cnn.CommandTimeout(), 360);
}

} // namespace
