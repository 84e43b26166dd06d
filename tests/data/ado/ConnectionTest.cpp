// The connection: statements, transactions, schema rowsets and every way opening can go wrong.
#include "AdoFixture.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <sqlite3.h>

using namespace ado;

using ConnectionUse = AdoFixture;
// Each TEST_P runs once on SQLite's own library and once through its ODBC driver; ConnectionUse
// starts with the fixture's open connection, ConnectionOpen with none so each test opens its own.
ON_EVERY_SQLITE_ROAD(ConnectionUse);
using ConnectionOpen = OnEverySqliteRoad;
ON_EVERY_SQLITE_ROAD(ConnectionOpen);

TEST_P(ConnectionUse, ExecuteCountsRecordsAndReturnsResults) {
    long affected = 0;
    // An UPDATE returns a closed recordset and reports the rows it changed through the out
    // parameter: rows 2 and 3 have id > 1, so 2.
    auto none =
        cnn.Execute(QStringLiteral("UPDATE MA_contactos SET edad = 1 WHERE id > 1"), &affected);
    EXPECT_EQ(affected, 2);
    EXPECT_EQ(none->State(), adStateClosed);
    // A statement matching nothing sets the count to 0 rather than leaving the earlier 2.
    cnn.Execute(QStringLiteral("DELETE FROM MA_contactos WHERE id = 99"), &affected);
    EXPECT_EQ(affected, 0);
    // SQLite has no TOP clause, yet this statement returns 2 rows, the first being id 3 by the
    // descending order, so the connection accepts the server form.
    auto rows = cnn.Execute(
        QStringLiteral("SELECT TOP 2 nombre FROM MA_contactos ORDER BY id DESC"), &affected);
    ASSERT_EQ(rows->State(), adStateOpen);
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->Fields(0).Value(), Variant(QStringLiteral("Zoë Peña")));
    // A recordset returned by Execute is read-only.
    EXPECT_EQ(rows->LockType(), adLockReadOnly);
    // adExecuteNoRecords discards even a SELECT's rows and returns a closed recordset.
    EXPECT_EQ(
        cnn.Execute(QStringLiteral("SELECT 1"), nullptr, adCmdText | adExecuteNoRecords)->State(),
        adStateClosed);
}

TEST_P(ConnectionUse, TransactionsCommitAndRollBack) {
    // The first BeginTrans returns 1, and a second while it is open fails, so transactions do not
    // nest.
    EXPECT_EQ(cnn.BeginTrans(), 1);
    EXPECT_EQ(errorOf([&] { cnn.BeginTrans(); }), adErrUnspecified);
    cnn.Execute(QStringLiteral("UPDATE MA_contactos SET nombre = 'deshecho' WHERE id = 1"));
    // A recordset opened on the same connection writes its Update inside the transaction, so the
    // rollback undoes it together with the Execute before it.
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MA_contactos WHERE id = 2"), cnn, adOpenStatic,
            adLockOptimistic);
    rs.Fields(QStringLiteral("nombre")).setValue(QStringLiteral("también deshecho"));
    rs.Update();
    cnn.RollbackTrans();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 1")),
              QStringLiteral("Ana Muñoz"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 2")),
              QStringLiteral("José O'Brien"));

    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("UPDATE MA_contactos SET nombre = 'hecho' WHERE id = 1"));
    cnn.CommitTrans();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 1")),
              QStringLiteral("hecho"));
    // With no transaction open, CommitTrans fails with adErrNoTransaction.
    EXPECT_EQ(errorOf([&] { cnn.CommitTrans(); }), adErrNoTransaction);
    // Back in autocommit: a plain statement is there for everyone at once.
    cnn.Execute(QStringLiteral("UPDATE MA_contactos SET nombre = 'suelto' WHERE id = 1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 1")),
              QStringLiteral("suelto"));
}

TEST_P(ConnectionUse, SchemaRowsetsOfTablesAndColumns) {
    // MAXcontactos differs from MA_contactos only where '_' would match any character as a LIKE
    // wildcard, so a restriction on MA_contactos must not pick it up.
    db.exec(QStringLiteral("CREATE TABLE MAXcontactos (x int); CREATE VIEW v_contactos AS SELECT "
                           "id, nombre FROM MA_contactos;"));
    // The tables rowset lists views too, with TABLE_TYPE telling TABLE from VIEW.
    auto tables = cnn.OpenSchema(adSchemaTables);
    QStringList names;
    for (; !tables->Eof(); tables->MoveNext()) {
        names << tables->Fields(QStringLiteral("TABLE_NAME")).Value().toString() + u':' +
                     tables->Fields(QStringLiteral("TABLE_TYPE")).Value().toString();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("MA_contactos:TABLE")))
        << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("v_contactos:VIEW")));

    // The suite restricts by catalog (its database name), schema, table and column: the catalog
    // means nothing to SQLite, and "_" in a name is not a wildcard.
    auto columns = cnn.OpenSchema(
        adSchemaColumns, {db.path(), QString(), QStringLiteral("MA_contactos"), QString()});
    QStringList found;
    for (; !columns->Eof(); columns->MoveNext()) {
        EXPECT_EQ(columns->Fields(QStringLiteral("TABLE_NAME")).Value(),
                  Variant(QStringLiteral("MA_contactos")));
        found << columns->Fields(QStringLiteral("COLUMN_NAME")).Value().toString();
    }
    // MA_contactos declares 19 columns, and every row is checked to belong to it, so none of
    // MAXcontactos's come back.
    ASSERT_EQ(found.size(), 19);
    EXPECT_EQ(found.first(), QStringLiteral("id"));
    // The table name matches regardless of case here, and the column restriction narrows the
    // result to one row.
    columns = cnn.OpenSchema(adSchemaColumns, {QString(), QString(), QStringLiteral("ma_contactos"),
                                               QStringLiteral("nombre")});
    ASSERT_EQ(columns->RecordCount(), 1);
    // varchar(50) gives adVarChar with a maximum length of 50, and positions count from 1, so
    // nombre, the second column, is 2.
    EXPECT_EQ(columns->Fields(QStringLiteral("DATA_TYPE")).Value(), Variant(adVarChar));
    EXPECT_EQ(columns->Fields(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).Value(), Variant(50));
    EXPECT_EQ(columns->Fields(QStringLiteral("ORDINAL_POSITION")).Value(), Variant(2));
    EXPECT_TRUE(
        cnn.OpenSchema(adSchemaColumns, {QString(), QString(), QStringLiteral("MA_contactos"),
                                         QStringLiteral("falta")})
            ->Eof());
    // An unsupported schema kind fails with adErrFeatureNotAvailable.
    EXPECT_EQ(errorOf([&] { cnn.OpenSchema(12); }), adErrFeatureNotAvailable);
}

TEST_P(ConnectionUse, RejectedStatementsCarryTheirOleDbCodesAndDiagnostics) {
    // What the operator reads: what happened, in Spanish, then the provider's own words.
    struct Case {
        const char* sql;
        long number;
        const char* said;
    };
    // The cases are a missing table, a misspelt keyword, an unknown column, a truncated WHERE, a
    // duplicate primary key (id 1 exists) and an integer overflow at run time.
    const Case cases[] = {
        {"SELECT * FROM no_existe", adErrNoSuchTable,
         "La base de datos no tiene una tabla o vista que nombra la sentencia."},
        {"SELEC nombre FROM MA_contactos", adErrCommandText,
         "La base de datos no aceptó la sentencia"},
        {"SELECT falta FROM MA_contactos", adErrCommandText,
         "La base de datos no aceptó la sentencia"},
        {"SELECT * FROM MA_contactos WHERE", adErrCommandText,
         "La base de datos no aceptó la sentencia"},
        {"INSERT INTO MA_contactos (id) VALUES (1)", adErrIntegrity,
         "La base de datos rechazó el cambio porque no cumple una de sus reglas"},
        {"SELECT abs(-9223372036854775808)", adErrUnspecified, "La base de datos informó un error"},
    };
    for (const Case& c : cases) {
        QString description;
        // errorOf returns the number of the error raised and fills description with the text the
        // operator reads.
        EXPECT_EQ(errorOf([&] { cnn.Execute(QString::fromUtf8(c.sql)); }, &description), c.number)
            << c.sql;
        ASSERT_GE(cnn.Errors().Count(), 1);
        const ProviderError& e = cnn.Errors().Item(0);
        EXPECT_EQ(e.Number, c.number);
        EXPECT_TRUE(description.startsWith(QString::fromUtf8(c.said))) << description.toStdString();
        // The description is the Spanish line, a newline, then the first provider record's trimmed
        // text, so everything after the first newline must equal it.
        EXPECT_EQ(description.mid(description.indexOf(u'\n') + 1), e.Description.trimmed())
            << c.sql;
        // The Spanish wording goes only into the description, never into the provider record.
        EXPECT_FALSE(e.Description.contains(QStringLiteral("La base de datos")));
        // SQLite's own library says a constraint apart, as the servers' 23000; its ODBC driver
        // says HY000 for everything.
        EXPECT_EQ(e.SQLState, !odbc() && c.number == adErrIntegrity ? QStringLiteral("23000")
                                                                    : QStringLiteral("HY000"));
        EXPECT_NE(e.NativeError, 0);
        // Source names the road, SQLite or SQLite3, so the operator can tell which driver spoke.
        EXPECT_EQ(e.Source, source());
        // The extended result code: a primary key, not only a constraint.
        if (!odbc() && c.number == adErrIntegrity) {
            EXPECT_EQ(e.NativeError, 1555);
        }
    }
    // Errors is refilled on each failure, so Item(0) now describes the last case, the overflow.
    EXPECT_EQ(cnn.Errors().Item(0).NativeError, 1); // SQLITE_ERROR
    // Items are indexed from 0, so Item(Count()) is one past the end and fails with
    // adErrItemNotFound.
    EXPECT_EQ(errorOf([&] { cnn.Errors().Item(cnn.Errors().Count()); }), adErrItemNotFound);
    cnn.Errors().Clear();
    EXPECT_EQ(cnn.Errors().Count(), 0);
    // The connection is still usable after its failures.
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT count(*) FROM MA_contactos"))->Fields(0).Value(),
              Variant(3));
}

TEST_P(ConnectionUse, ClosedConnectionsAndOpenOnesRefuseWhatTheyCannotDo) {
    // On an open connection, Open without arguments and a new connection string both fail with
    // adErrObjectOpen.
    EXPECT_EQ(errorOf([&] { cnn.Open(); }), adErrObjectOpen);
    EXPECT_EQ(errorOf([&] { cnn.setConnectionString(QStringLiteral("x")); }), adErrObjectOpen);
    // The command timeout and default database can still be set while open.
    cnn.setCommandTimeout(5);
    cnn.setDefaultDatabase(QStringLiteral("VENTAS")); // a value only, on SQLite
    EXPECT_EQ(cnn.DefaultDatabase(), QStringLiteral("VENTAS"));
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT 1"))->RecordCount(), 1);
    cnn.Close();
    EXPECT_EQ(cnn.State(), adStateClosed);
    EXPECT_EQ(errorOf([&] { cnn.Execute(QStringLiteral("SELECT 1")); }), adErrObjectClosed);
    EXPECT_EQ(errorOf([&] { cnn.OpenSchema(adSchemaTables); }), adErrObjectClosed);
    EXPECT_EQ(errorOf([&] { cnn.BeginTrans(); }), adErrObjectClosed);
    // Closing an already closed connection is an error too.
    EXPECT_EQ(errorOf([&] { cnn.Close(); }), adErrObjectClosed);
    Recordset rs;
    // A recordset cannot open on a closed connection.
    EXPECT_EQ(errorOf([&] { rs.Open(QStringLiteral("SELECT 1"), cnn); }), adErrObjectClosed);
    // Open again with the same string.
    cnn.Open();
    EXPECT_EQ(cnn.State(), adStateOpen);
}

TEST_P(ConnectionOpen, AMissingFileIsAConnectionFailureAndNoNewDatabase) {
    TestDatabase db;
    // The path names a file in the test's folder that was never created.
    const QString missing = db.folder() + QStringLiteral("/no_existe.db");
    Connection cnn;
    QString description;
    EXPECT_EQ(
        errorOf([&] { cnn.Open(connectionString(db).replace(db.path(), missing)); }, &description),
        adErrUnspecified);
    EXPECT_TRUE(description.contains(QStringLiteral("No se encuentra el archivo")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(missing));
    // The failed open must not leave a new empty database file behind, as SQLite would create one
    // for a missing path by default.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(cnn.State(), adStateClosed);
    ASSERT_EQ(cnn.Errors().Count(), 1);
    EXPECT_EQ(cnn.Errors().Item(0).SQLState, QStringLiteral("08001"));
}

TEST_P(ConnectionOpen, AFileThatIsNoDatabaseFailsAtOpen) {
    TestDatabase db;
    const QString path = db.folder() + QStringLiteral("/notas.txt");
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so the open itself fails rather than a later
    // statement.
    text.write(QByteArray(4096, 'x'));
    text.close();
    Connection cnn;
    QString description;
    EXPECT_EQ(
        errorOf([&] { cnn.Open(connectionString(db).replace(db.path(), path)); }, &description),
        adErrUnspecified);
    EXPECT_EQ(cnn.State(), adStateClosed);
    ASSERT_GE(cnn.Errors().Count(), 1);
    EXPECT_TRUE(cnn.Errors().Item(0).Description.contains(QStringLiteral("not a database")))
        << cnn.Errors().Item(0).Description.toStdString();
    // The operator reads what happened first, then the provider's words.
    EXPECT_TRUE(
        description.startsWith(QStringLiteral("No se pudo conectar con la base de datos.\n")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("not a database")));
}

TEST(ConnectionDrivers, AWrongDriverNameSaysWhichAndWhereItIsSet) {
    TestDatabase db(contactsSchema);
    // ScopedEnv sets CONTACTOS_SQLITE_DRIVER while driver lives; the connection takes the ODBC
    // driver name from it, so a name no driver has makes the open fail.
    const ScopedEnv driver("CONTACTOS_SQLITE_DRIVER", "SQLite9 inexistente");
    Connection cnn;
    QString description;
    EXPECT_NE(errorOf([&] { cnn.Open(db.connectionString()); }, &description), 0);
    EXPECT_TRUE(description.contains(QStringLiteral("SQLite9 inexistente")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("CONTACTOS_SQLITE_DRIVER")));
    ASSERT_GE(cnn.Errors().Count(), 2); // ours first, then the driver manager's own
    EXPECT_EQ(cnn.Errors().Item(0).SQLState, QStringLiteral("IM002"));
    EXPECT_EQ(cnn.State(), adStateClosed);
    // No Oracle driver is installed here: the Oracle road ends with the same kind of message.
    EXPECT_NE(
        errorOf(
            [&] {
                // The Oracle provider also goes through ODBC, with its driver named by
                // CONTACTOS_ORACLE_DRIVER; the message quotes which kind of driver was sought.
                cnn.Open(QStringLiteral(
                    "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;"));
            },
            &description),
        0);
    EXPECT_TRUE(description.contains(QStringLiteral("\"Oracle\""))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("CONTACTOS_ORACLE_DRIVER")));
}

TEST(ConnectionDrivers, UnknownKeysAreIgnoredAndUnknownProvidersRefused) {
    TestDatabase db(contactsSchema);
    Connection cnn;
    // Keys and values are read with surrounding blanks and in any letter case, and keys it does
    // not know, such as Cualquiera, are skipped.
    cnn.Open(QStringLiteral(
                 " provider = SQLite ; Persist Security Info=False; data source = %1 ;Cualquiera=1")
                 .arg(db.path()));
    EXPECT_EQ(cnn.State(), adStateOpen);
    EXPECT_EQ(cnn.dialect(), Dialect::SQLite);
    cnn.Close();
    QString description;
    // MSDASQL is not a provider the connection knows, so it fails with adErrProviderNotFound and
    // names it.
    EXPECT_EQ(errorOf([&] { cnn.Open(QStringLiteral("Provider=MSDASQL;DSN=x;")); }, &description),
              adErrProviderNotFound);
    EXPECT_TRUE(description.contains(QStringLiteral("MSDASQL")));
}

TEST_P(ConnectionOpen, ALockedDatabaseFailsAfterTheBusyTimeout) {
    TestDatabase db(contactsSchema);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().toUtf8().constData(), &holder), SQLITE_OK);
    // A second SQLite handle holds an exclusive lock, so any read on the same file is blocked
    // until it commits.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Connection cnn;
    QString description;
    const long number = errorOf(
        [&] {
            // Busy Timeout=1 keeps the wait short; the failure may come at Open or at the first
            // statement, so both run inside errorOf.
            cnn.Open(connectionString(db) + QStringLiteral("Busy Timeout=1;"));
            cnn.Execute(QStringLiteral("SELECT count(*) FROM MA_contactos"));
        },
        &description);
    EXPECT_EQ(number, adErrUnspecified);
    EXPECT_TRUE(description.contains(QStringLiteral("bloqueada"))) << description.toStdString();
    ASSERT_GE(cnn.Errors().Count(), 1);
    // NativeError may be an extended result code; its low byte is the primary code, which must be
    // SQLITE_BUSY.
    EXPECT_EQ(cnn.Errors().Item(0).NativeError & 0xff, SQLITE_BUSY);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Once the other process lets go, the same connection works.
    if (cnn.State() != adStateOpen) cnn.Open();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT count(*) FROM MA_contactos"))->Fields(0).Value(),
              Variant(3));
}

TEST_P(ConnectionOpen, TheDatabaseGoingAwayGivesErrorsNotCrashes) {
    auto db = std::make_unique<TestDatabase>(contactsSchema);
    Connection cnn;
    cnn.Open(connectionString(*db));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MA_contactos"), cnn, adOpenStatic, adLockOptimistic);
    db.reset(); // the file and its folder are deleted
    // Whatever SQLite still reaches of the unlinked file, every call either works or raises.
    for (const char* sql : {"SELECT count(*) FROM MA_contactos", "UPDATE MA_contactos SET edad = 2",
                            "CREATE TABLE otra (x int)"}) {
        // A failure is allowed here; the test asks only that nothing crashes.
        try {
            cnn.Execute(QString::fromUtf8(sql));
        } catch (const RuntimeError&) {
        }
    }
    try {
        rs.Fields(QStringLiteral("nombre")).setValue(QStringLiteral("x"));
        rs.Update();
    } catch (const RuntimeError&) {
    }
    // The recordset still reports the three rows it read before the file went away.
    EXPECT_EQ(rs.RecordCount(), 3);
}

TEST(ConnectionDrivers, FreeTdsOnAClosedPortGivesTheDriversDiagnostics) {
    Connection cnn;
    cnn.setCursorLocation(adUseClient);
    QString description;
    const long number = errorOf(
        [&] {
            // Port 1 on the local host has no server listening, so the FreeTDS connection attempt
            // fails.
            cnn.Open(QStringLiteral(
                "PROVIDER=SQLOLEDB;Server=127.0.0.1,1;Database =VENTAS;UId=sa;Pwd=x;"));
        },
        &description);
    EXPECT_NE(number, 0);
    EXPECT_EQ(cnn.State(), adStateClosed);
    ASSERT_GE(cnn.Errors().Count(), 1);
    const ProviderError& first = cnn.Errors().Item(0);
    // The first record carries a connection-class SQLSTATE, and the description is the Spanish
    // line followed by that record's trimmed text.
    EXPECT_TRUE(first.SQLState.startsWith(QStringLiteral("08"))) << first.SQLState.toStdString();
    EXPECT_EQ(description, QStringLiteral("No se pudo conectar con la base de datos.\n") +
                               first.Description.trimmed());
    EXPECT_EQ(first.Source, QStringLiteral("FreeTDS"));
    bool native = false;
    // At least one of the driver's records must keep a nonzero native number.
    for (long i = 0; i < cnn.Errors().Count(); ++i)
        native = native || cnn.Errors().Item(i).NativeError != 0;
    EXPECT_TRUE(native) << "no native code among the driver's records";
}
