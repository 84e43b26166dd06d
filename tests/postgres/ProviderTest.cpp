// The PostgreSQL provider against a real server, through libpq and through psqlODBC: types, the
// dialect step, errors and new keys.
#include "PostgresEnvironment.h"
#include "data/ado/AdoTypes.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "shared/RuntimeError.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Name of the database that SetUpTestSuite creates and that each test's connection opens.
const QString demo = QStringLiteral("proveedor");

struct PostgresProvider : OnEveryPostgresRoad {
    // Runs once for the suite, before any fixture's SetUp. It adds four tables to the demo script:
    // tipos for type mapping, otros for less common types, altas for new keys and cifras for
    // locating edited rows. altas and cifras are changed by later tests.
    static void SetUpTestSuite() {
        postgres().createDatabase(
            demo,
            PostgresServer::demoScript() +
                QStringLiteral(
                    "CREATE TABLE tipos (clave bigint PRIMARY KEY, momento timestamp, letra "
                    "char(4),"
                    " chico smallint, real8 double precision, largo varchar);"
                    "INSERT INTO tipos VALUES (9000000000, '2021-06-01 10:11:12', 'ab', -5, 1.5,"
                    " repeat('x', 3000));"
                    "CREATE TABLE altas (id serial PRIMARY KEY, nombre varchar(20), activo boolean,"
                    " saldo numeric(19,4));"
                    "CREATE TABLE cifras (id int PRIMARY KEY, grande numeric(19,4), libre numeric,"
                    " doble double precision, dia date, hora timestamp, si boolean);"
                    "INSERT INTO cifras VALUES (1, 123456789012.3457, 0.3, 0.1, '2005-04-03',"
                    " '2005-04-03 10:11:12', true);"
                    "CREATE TABLE otros (id int PRIMARY KEY, zona timestamptz, hora timetz,"
                    " plata money, clave uuid, datos json, lapso interval, fin date);"
                    "INSERT INTO otros VALUES (1, '2021-06-01 10:11:12.345+00', '08:30:00+00',"
                    " -1234.56, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": 1}',"
                    " '1 day 02:00:00', 'infinity');"));
        // A database-level setting takes effect only for sessions opened afterwards, so the
        // connections made in SetUp see UTC. That is why the timestamptz '10:11:12.345+00' in
        // otros reads back as 10:11:12.345.
        postgres().psql(demo, QStringLiteral("ALTER DATABASE %1 SET timezone = 'UTC'").arg(demo));
    }
    // A fresh connection per test, opened in SetUp. Tests that need other logins or drivers open
    // their own connections.
    ado::Connection cnn;
    void SetUp() override {
        OnEveryPostgresRoad::SetUp();
        // A skipped road never opens cnn, so first() and the tests are not reached on it.
        if (IsSkipped()) return;
        // Set before Open. The SQLite connection in the demo comparison is set the same way, so
        // both sides read alike.
        cnn.setCursorLocation(ado::adUseClient);
        cnn.Open(connectionString(demo));
    }
    // The first field of the first row of a statement as the program reads it.
    Variant first(const QString& sql) {
        // Forward-only and read-only are enough, because only the first field of the first row is
        // taken.
        ado::Recordset rs;
        rs.Open(sql, cnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        // An empty result gives an empty Variant instead of reading past Eof, so callers can test
        // isNull.
        return rs.Eof() ? Variant() : rs.Fields(0).Value();
    }
};

// Instantiates every TEST_P below once for each road, so each expectation runs against both
// drivers.
ON_EVERY_POSTGRES_ROAD(PostgresProvider);

// Returns the RuntimeError that f throws. Exceptions of any other type propagate to the test. If
// nothing is thrown, it records a non-fatal failure and returns an error numbered 0, so the
// caller's number checks fail as well.
template <class F> RuntimeError errorOf(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return RuntimeError(0, QString(), QString());
}

TEST_P(PostgresProvider, ColumnsMapToTheAdoTypesOfTheOtherRoads) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MA_contactos ORDER BY id"), cnn, ado::adOpenStatic,
            ado::adLockOptimistic);
    // MA_contactos comes from the demo script. The later ORDER BY id makes setAbsolutePosition
    // below pick rows by their place in id order.
    EXPECT_EQ(rs.RecordCount(), 320);
    const auto type = [&](const char* name) { return rs.Fields(QString::fromUtf8(name)).Type(); };
    EXPECT_EQ(type("id"), ado::adInteger);
    // Either the ANSI or the wide variant is accepted because the two roads report text
    // differently. Lengths, by contrast, are compared exactly.
    EXPECT_TRUE(type("Nombre_y_Apellido") == ado::adVarChar ||
                type("Nombre_y_Apellido") == ado::adVarWChar);
    EXPECT_EQ(rs.Fields(QStringLiteral("Nombre_y_Apellido")).DefinedSize(), 50);
    EXPECT_EQ(rs.Fields(QStringLiteral("Observaciones")).DefinedSize(), 300);
    EXPECT_TRUE(type("Notas") == ado::adLongVarChar || type("Notas") == ado::adLongVarWChar);
    EXPECT_TRUE(type("FechaAlta") == ado::adDate || type("FechaAlta") == ado::adDBDate);
    EXPECT_EQ(type("Saldo"), ado::adNumeric);
    EXPECT_EQ(type("Activo"), ado::adBoolean);
    // The server keeps unquoted names in lower case.
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("nombre_y_apellido"));

    // Positions are 1-based: position 1 is the lowest id.
    rs.setAbsolutePosition(6);
    EXPECT_EQ(rs.Fields(1).Value().toString(), QStringLiteral("Ñandú & Cía. <Importaciones>"));
    rs.setAbsolutePosition(7);
    EXPECT_TRUE(rs.Fields(1).Value().isNull());
    rs.setAbsolutePosition(9);
    // Taking only the date lets the check pass whether the road reports adDate or adDBDate.
    EXPECT_EQ(rs.Fields(QStringLiteral("FechaAlta")).Value().toDateTime().date(),
              QDate(2005, 4, 3));
    rs.setAbsolutePosition(1);
    // A numeric column arrives as a value convertible to double; EXPECT_DOUBLE_EQ tolerates the
    // last few bits of rounding.
    EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("Saldo")).Value().toDouble(), -2926.69);
    EXPECT_TRUE(rs.Fields(QStringLiteral("Activo")).Value().toBool());
    rs.setAbsolutePosition(7);
    EXPECT_FALSE(rs.Fields(QStringLiteral("Activo")).Value().toBool());
    rs.setAbsolutePosition(10);
    // The size counts UTF-16 units of the returned QString.
    EXPECT_EQ(rs.Fields(QStringLiteral("Notas")).Value().toString().size(), 230);

    // The same Recordset is closed before it is reopened on a second statement.
    rs.Close();
    rs.Open(QStringLiteral("SELECT * FROM tipos"), cnn, ado::adOpenStatic, ado::adLockReadOnly);
    EXPECT_EQ(rs.Fields(QStringLiteral("clave")).Type(), ado::adBigInt);
    // 9000000000 is above 2147483647, the 32-bit maximum, so this shows the bigint is read whole
    // and not narrowed.
    EXPECT_EQ(rs.Fields(QStringLiteral("clave")).Value().toInt64(), 9000000000LL);
    EXPECT_EQ(rs.Fields(QStringLiteral("momento")).Type(), ado::adDBTimeStamp);
    // A timestamp without zone is compared with a QDateTime built from date and time alone.
    EXPECT_EQ(rs.Fields(QStringLiteral("momento")).Value().toDateTime(),
              QDateTime(QDate(2021, 6, 1), QTime(10, 11, 12)));
    // char(4) pads 'ab' with two spaces up to its declared width, and the padding is kept.
    EXPECT_EQ(rs.Fields(QStringLiteral("letra")).Value().toString(), QStringLiteral("ab  "));
    EXPECT_EQ(rs.Fields(QStringLiteral("chico")).Type(), ado::adSmallInt);
    EXPECT_EQ(rs.Fields(QStringLiteral("real8")).Type(), ado::adDouble);
    // A varchar without a size holds texts of any length, read whole.
    EXPECT_EQ(rs.Fields(QStringLiteral("largo")).Value().toString(), QString(3000, u'x'));
}

// Types the suite's tables do not use still read: as their kind where they have one, as the
// server writes them otherwise, and a date beyond the calendar as Null. (psqlODBC reads money as
// Null, "infinity" as a date of its own and a time with its zone as a text: its road keeps them.)
TEST_P(PostgresProvider, OtherTypesReadAsTheirKindOrTheirText) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM otros"), cnn, ado::adOpenStatic, ado::adLockReadOnly);
    EXPECT_EQ(rs.Fields(QStringLiteral("zona")).Value().toDateTime().date(), QDate(2021, 6, 1));
    // Lowered first, since the case of the uuid's text may differ by road.
    EXPECT_EQ(rs.Fields(QStringLiteral("clave")).Value().toString().toLower(),
              QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"));
    EXPECT_EQ(rs.Fields(QStringLiteral("datos")).Value().toString(), QStringLiteral("{\"a\": 1}"));
    EXPECT_EQ(rs.Fields(QStringLiteral("lapso")).Value().toString(),
              QStringLiteral("1 day 02:00:00"));
    // The checks below run only on the libpq road, for the reasons given above the test.
    if (odbc()) return;
    // The milliseconds (345) survive, and the hour matches because the database's timezone is UTC.
    EXPECT_EQ(rs.Fields(QStringLiteral("zona")).Value().toDateTime(),
              QDateTime(QDate(2021, 6, 1), QTime(10, 11, 12, 345)));
    EXPECT_EQ(rs.Fields(QStringLiteral("hora")).Value().toDateTime().time(), QTime(8, 30));
    // Currency holds the amount scaled by 10000: -1234.56 × 10000 = -12345600.
    EXPECT_EQ(rs.Fields(QStringLiteral("plata")).Value(), Variant(Currency{-12345600}));
    // The 'infinity' stored in the date column reads as Null.
    EXPECT_TRUE(rs.Fields(QStringLiteral("fin")).Value().isNull());
}

TEST_P(PostgresProvider, SuiteStatementsRunThroughTheDialectStep) {
    // The SQL Server and Access forms used here (TOP, brackets, dbo schema, a #date# literal,
    // ISNULL, LEN) have to reach the same row as the plain PostgreSQL query.
    EXPECT_EQ(first(QStringLiteral("SELECT TOP 1 [Nombre_y_Apellido] FROM [dbo].[MA_contactos] "
                                   "WHERE FechaAlta = #03/04/2005# ORDER BY id DESC"))
                  .toString(),
              first(QStringLiteral("SELECT nombre_y_apellido FROM ma_contactos WHERE id = 10"))
                  .toString());
    // The expectation requires the double-quoted upper-case name to find the column that the
    // server keeps in lower case.
    EXPECT_EQ(
        first(QStringLiteral("SELECT \"VALOR\" FROM TA_CONFIGURACION WHERE [CLAVE] = 'PERIODO'"))
            .toString(),
        QStringLiteral("2026"));
    EXPECT_EQ(
        first(QStringLiteral("SELECT ISNULL(Localidad, '(sin)') FROM MA_contactos WHERE id = 29"))
            .toString(),
        QStringLiteral("(sin)"));
    EXPECT_EQ(first(QStringLiteral("SELECT LEN(LTRIM(RTRIM(VALOR))) FROM ta_configuracion "
                                   "WHERE CLAVE = 'TituloClientes'"))
                  .toInt64(),
              8);
    // Execute writes the number of affected rows through this pointer.
    long affected = 0;
    cnn.Execute(QStringLiteral(
                    "UPDATE [ta_configuracion] SET VALOR = VALOR WHERE CLAVE LIKE 'NOM[_]PCLASE%'"),
                &affected);
    EXPECT_EQ(affected, 0); // brackets inside a literal are left alone (no SQL Server pattern here)
    cnn.Execute(QStringLiteral(
                    "UPDATE [ta_configuracion] SET VALOR = VALOR WHERE CLAVE LIKE 'NOM_PCLASE%'"),
                &affected);
    // In LIKE, _ matches any single character, so 'NOM_PCLASE%' matches 8 keys. The bracketed form
    // matched none because the brackets are taken as literal characters.
    EXPECT_EQ(affected, 8);
}

TEST_P(PostgresProvider, ALockedRowIsWaitedForABoundedTime) {
    // Unless the server sets a lock time-out for the user or the database, the connection's own.
    EXPECT_EQ(first(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("5s"));
    ado::Connection shorter;
    // The Lock Timeout keyword is in seconds: 2 reads back from the server as "2s".
    shorter.Open(connectionString(demo) + QStringLiteral("Lock Timeout=2;"));
    ado::Recordset rs;
    rs.Open(QStringLiteral("SHOW lock_timeout"), shorter, ado::adOpenStatic, ado::adLockReadOnly);
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("2s"));
    // A role setting takes effect only in new sessions, so it is set before operador opens. It
    // then outranks the connection's own value.
    postgres().psql(demo, QStringLiteral("ALTER ROLE operador SET lock_timeout = '750ms'"));
    ado::Connection operador;
    operador.Open(connectionString(demo, QStringLiteral("operador")));
    rs.Close();
    rs.Open(QStringLiteral("SHOW lock_timeout"), operador, ado::adOpenStatic, ado::adLockReadOnly);
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("750ms"));
    // Reset so that later tests, and the other road's run, see the connection's default again.
    postgres().psql(demo, QStringLiteral("ALTER ROLE operador RESET lock_timeout"));
}

TEST_P(PostgresProvider, ErrorsKeepTheServersStateAndCode) {
    // 42P01, 42601 and 23505 are PostgreSQL's SQLSTATEs for an undefined table, a syntax error and
    // a unique violation. Each one maps to its own ado error number.
    const RuntimeError missing = errorOf([&] { first(QStringLiteral("SELECT * FROM no_existe")); });
    EXPECT_EQ(missing.number(), ado::adErrNoSuchTable);
    // ASSERT stops the test before Item(0) is read if no driver record was kept.
    ASSERT_GE(cnn.Errors().Count(), 1);
    EXPECT_EQ(cnn.Errors().Item(0).SQLState, QStringLiteral("42P01"));
    EXPECT_EQ(cnn.Errors().Item(0).Source, source());
    EXPECT_EQ(errorOf([&] { first(QStringLiteral("SELEC 1")); }).number(), ado::adErrCommandText);
    EXPECT_EQ(cnn.Errors().Item(0).SQLState, QStringLiteral("42601"));
    EXPECT_EQ(errorOf([&] {
                  // The insert repeats an existing 'admin' key, which causes the unique violation.
                  cnn.Execute(QStringLiteral("INSERT INTO ta_usuarios VALUES ('admin', 1, NULL)"));
              }).number(),
              ado::adErrIntegrity);
    EXPECT_EQ(cnn.Errors().Item(0).SQLState, QStringLiteral("23505"));
    // The connection goes on working after a failed statement.
    EXPECT_EQ(first(QStringLiteral("SELECT count(*) FROM ta_usuarios")).toInt64(), 3);

    // A refused login names no password, neither in the error nor in the driver's records.
    ado::Connection wrong;
    const QString secret = QStringLiteral("NoEsLaClave-55");
    // The real password in the connection string is swapped for a wrong one, so the refusal comes
    // from the server's authentication step.
    const QString withWrongPassword =
        connectionString(demo).replace(PostgresServer::password(), secret);
    const RuntimeError refused = errorOf([&] { wrong.Open(withWrongPassword); });
    EXPECT_FALSE(refused.description().contains(secret));
    ASSERT_GE(wrong.Errors().Count(), 1);
    for (long i = 0; i < wrong.Errors().Count(); ++i) {
        // An SQLSTATE is always five characters, on both roads.
        EXPECT_EQ(wrong.Errors().Item(i).SQLState.size(), 5);
        EXPECT_FALSE(wrong.Errors().Item(i).Description.contains(secret));
    }
    EXPECT_TRUE(refused.description().contains(QStringLiteral("password authentication failed")))
        << refused.description().toStdString();
    // The driver's words come after a Spanish line that says what happened.
    EXPECT_TRUE(refused.description().startsWith(
        QStringLiteral("No se pudo conectar con la base de datos.\n")));
    EXPECT_TRUE(missing.description().startsWith(
        QStringLiteral("La base de datos no tiene una tabla o vista que nombra la sentencia.\n")))
        << missing.description().toStdString();
    // The Spanish line comes first, and the server's own text, naming the table, follows it.
    EXPECT_TRUE(missing.description().contains(QStringLiteral("no_existe")));
}

TEST_P(PostgresProvider, TheServerTellsTheProgramsSessionsApart) {
    // Seen from another session, as an administrator looks at the server's sessions.
    const qint64 session = first(QStringLiteral("SELECT pg_backend_pid()")).toInt64();
    // The psql helper returns the query's output as text, so the application name that cnn set is
    // compared directly.
    EXPECT_EQ(postgres().psql(demo, QStringLiteral("SELECT application_name FROM pg_stat_activity "
                                                   "WHERE pid = %1")
                                        .arg(session)),
              QStringLiteral("contactos"));
}

TEST_P(PostgresProvider, ANewRecordGetsTheKeyOfItsOwnInsert) {
    // TRUNCATE with RESTART IDENTITY resets the serial column, so the first insert gets 1.
    postgres().psql(demo, QStringLiteral("TRUNCATE altas RESTART IDENTITY"));
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM altas"), cnn, ado::adOpenStatic, ado::adLockOptimistic);
    rs.AddNew();
    rs.Fields(QStringLiteral("nombre")).setValue(QStringLiteral("Primera"));
    rs.Update();
    // The key the server assigned is read back into the recordset by Update.
    EXPECT_EQ(rs.Fields(QStringLiteral("id")).Value().toInt64(), 1);
    // Another session inserts in between: each insert still gets its own row's key.
    postgres().psql(demo, QStringLiteral("INSERT INTO altas (nombre) VALUES ('Ajena')"));
    rs.AddNew();
    rs.Fields(QStringLiteral("nombre")).setValue(QStringLiteral("Segunda"));
    rs.Fields(QStringLiteral("activo")).setValue(true);
    rs.Fields(QStringLiteral("saldo")).setValue(12.5);
    rs.Update();
    // Trace: Primera took 1 and Ajena, from the other session, took 2. The expected 3 is the key
    // of this recordset's own insert.
    EXPECT_EQ(rs.Fields(QStringLiteral("id")).Value().toInt64(), 3);
    // psql prints rows as pipe-separated fields, with NULL for nulls, t for true and numeric(19,4)
    // with four decimals (12.5000).
    EXPECT_EQ(postgres().psql(
                  demo, QStringLiteral("SELECT id, nombre, activo, saldo FROM altas ORDER BY id")),
              QStringLiteral("1|Primera|NULL|NULL\n2|Ajena|NULL|NULL\n3|Segunda|t|12.5000"));
}

TEST_P(PostgresProvider, AnEditedRowIsFoundByTheValuesItWasReadWith) {
    // Each changed field also locates the row by the value it had: a numeric read as a double,
    // a date, a boolean must all find it again, or the write would fail as if someone else had
    // changed the row.
    for (const auto& [field, value] :
         {std::pair{"grande", Variant(5.25)}, std::pair{"libre", Variant(0.1)},
          std::pair{"doble", Variant(2.5)},
          std::pair{"dia", Variant(QDateTime(QDate(2020, 2, 1), QTime(0, 0)))},
          std::pair{"hora", Variant(QDateTime(QDate(2020, 2, 1), QTime(8, 9, 10)))},
          std::pair{"si", Variant(false)}}) {
        // A new recordset for each field reads the row as the previous update left it. Those read
        // values are what the next write uses to locate the row.
        ado::Recordset rs;
        // The lower-case "top 1" also passes through the dialect step.
        rs.Open(QStringLiteral("select top 1 * from cifras where id = 1"), cnn, ado::adOpenDynamic,
                ado::adLockOptimistic);
        rs.Fields(QString::fromUtf8(field)).setValue(value);
        EXPECT_NO_THROW(rs.Update()) << field;
    }
    // Every field holds its new value. grande prints as 5.2500 because of its declared scale of 4.
    EXPECT_EQ(postgres().psql(demo, QStringLiteral("SELECT * FROM cifras")),
              QStringLiteral("1|5.2500|0.1|2.5|2020-02-01|2020-02-01 08:09:10|f"));
    // Someone else's change of the same field still stops the write.
    ado::Recordset rs;
    // The row is read before the outside update, so rs still holds grande = 5.2500.
    rs.Open(QStringLiteral("SELECT * FROM cifras"), cnn, ado::adOpenStatic, ado::adLockOptimistic);
    postgres().psql(demo, QStringLiteral("UPDATE cifras SET grande = 5.2501"));
    rs.Fields(QStringLiteral("grande")).setValue(7.0);
    // The server now holds 5.2501, so locating the row by the old 5.2500 finds nothing, and Update
    // fails with adErrRowNotFound.
    EXPECT_EQ(errorOf([&] { rs.Update(); }).number(), ado::adErrRowNotFound);
}

// Both forms of the demo database hold the same tables and rows (the PostgreSQL one with money
// as numeric and bit as boolean).
TEST_P(PostgresProvider, TheDemoHoldsWhatTheSqliteDemoHolds) {
    TestDatabase sqlite(TestDatabase::demoScript());
    ado::Connection lite;
    lite.setCursorLocation(ado::adUseClient);
    lite.Open(sqlite.connectionString());
    // Reduces both engines' values to comparable text. Booleans become 1 or 0, numbers use four
    // decimals (12.5 and 12.5000 both give "12.5000"), and dates use ISO form. Text-typed values
    // stay as text.
    const auto text = [](const Variant& v) {
        if (v.isNull()) return QStringLiteral("NULL");
        if (v.type() == Variant::Type::Boolean) return QString::number(v.toBool() ? 1 : 0);
        if (v.isNumeric() && v.type() != Variant::Type::Text)
            return QString::number(v.toDouble(), 'f', 4);
        if (v.type() == Variant::Type::Date) return v.toDateTime().toString(Qt::ISODate);
        return v.toString();
    };
    const QStringList tables = {
        QStringLiteral("MA_contactos"),     QStringLiteral("ta_usuarios"),
        QStringLiteral("ta_configuracion"), QStringLiteral("MA_ARTICULOS"),
        QStringLiteral("V_MA_ARTICULOS"),   QStringLiteral("VT_CLIENTES"),
        QStringLiteral("VT_PROVEEDORES"),   QStringLiteral("V_TA_VENDEDORES"),
        QStringLiteral("V_TA_TECNICOS"),    QStringLiteral("V_MA_MANTENIMIENTOS"),
        QStringLiteral("SS_V_TA_FAMILIAS"), QStringLiteral("MA_POSICIONES"),
        QStringLiteral("TA_CCOSTO"),        QStringLiteral("V_MV_FALTANTES")};
    for (const QString& table : tables) {
        ado::Recordset a, b;
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table);
        a.Open(sql, lite, ado::adOpenStatic, ado::adLockReadOnly);
        b.Open(sql, cnn, ado::adOpenStatic, ado::adLockReadOnly);
        // ASSERT stops the table before the row loop if the layouts differ, so the field indexes
        // below stay valid.
        ASSERT_EQ(a.FieldCount(), b.FieldCount()) << table.toStdString();
        ASSERT_EQ(a.RecordCount(), b.RecordCount()) << table.toStdString();
        for (long f = 0; f < a.FieldCount(); ++f)
            EXPECT_EQ(a.Fields(f).Name().toLower(), b.Fields(f).Name()) << table.toStdString();
        // b moves in step with a. The equal record counts checked above keep b from passing its
        // end before a does.
        for (; !a.Eof(); a.MoveNext(), b.MoveNext()) {
            for (long f = 0; f < a.FieldCount(); ++f)
                ASSERT_EQ(text(a.Fields(f).Value()), text(b.Fields(f).Value()))
                    << table.toStdString() << " " << a.Fields(f).Name().toStdString();
        }
    }
}

} // namespace
