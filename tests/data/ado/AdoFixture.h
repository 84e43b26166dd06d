#pragma once

#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "shared/RuntimeError.h"
#include "support/Errors.h"
#include "support/OdbcDrivers.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <gtest/gtest.h>

// A contacts table with one column of each type the suite's tables use, on a real SQLite file.
inline const QString contactsSchema = QStringLiteral(
    "CREATE TABLE MA_contactos (id integer primary key, nombre varchar(50), direccion "
    "varchar(300), notas text,"
    " nacimiento date, alta datetime, saldo money, importe numeric(12,2), activo bit, edad int,"
    " apodo nvarchar(40), codigo char(10), peso real, altura float, grande bigint, chico smallint,"
    " mini tinyint, hora time, marca timestamp);"
    "INSERT INTO MA_contactos VALUES (1, 'Ana Muñoz', 'Calle Mayor 1', 'Cliente desde 1999', "
    "'1980-02-29',"
    " '2020-01-31 10:11:12', 1234.5678, 99.5, 1, 44, 'Anita', 'A1', 60.5, 1.7, 9000000000, -5, 7, "
    "'08:30:00',"
    " '2021-06-01 00:00:00');"
    "INSERT INTO MA_contactos (id, nombre, activo) VALUES (2, 'José O''Brien', 0);"
    "INSERT INTO MA_contactos (id, nombre, edad, saldo) VALUES (3, 'Zoë Peña', 30, 10);"
    "CREATE TABLE vacia (id integer primary key, texto varchar(20));");

// A Spanish locale for the test, the default one again afterwards.
struct SpanishLocale {
    SpanishLocale() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    ~SpanishLocale() { QLocale::setDefault(QLocale::c()); }
};

// The two roads to a SQLite file: SQLite's own library (the program's), and the SQLite ODBC
// driver, which keeps a real engine under the ODBC code that SQL Server and Oracle take. Tests
// of the ADO classes run on both (the ODBC one skipped where the driver is not installed).
enum class SqliteRoad { Native, Odbc };

inline std::string roadName(const ::testing::TestParamInfo<SqliteRoad>& info) {
    return info.param == SqliteRoad::Odbc ? "Odbc" : "Native";
}

#define ON_EVERY_SQLITE_ROAD(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Roads, suite,                                                         \
                             ::testing::Values(SqliteRoad::Native, SqliteRoad::Odbc), roadName)

struct OnEverySqliteRoad : ::testing::TestWithParam<SqliteRoad> {
    void SetUp() override {
        if (odbc() && !OdbcDrivers::installed(QStringLiteral("SQLite3")))
            GTEST_SKIP() << "the SQLite ODBC driver (SQLite3) is not installed";
    }
    bool odbc() const { return GetParam() == SqliteRoad::Odbc; }
    // The connection string of a test database on this road.
    QString connectionString(const TestDatabase& db) const {
        return db.connectionString() + (odbc() ? QStringLiteral("Driver=SQLite3;") : QString());
    }
    // The name errors carry as their source on this road.
    QString source() const { return odbc() ? QStringLiteral("SQLite3") : QStringLiteral("SQLite"); }
};

struct AdoFixture : OnEverySqliteRoad {
    TestDatabase db{contactsSchema};
    ado::Connection cnn;
    void SetUp() override {
        OnEverySqliteRoad::SetUp();
        if (IsSkipped()) return;
        cnn.setCursorLocation(ado::adUseClient);
        cnn.Open(connectionString(db));
    }
};
