#pragma once

#include "support/PostgresServer.h"

#include <gtest/gtest.h>
#include <string>

// The one PostgreSQL server of this test program: started before the first test, stopped and
// removed after the last.
PostgresServer& postgres();

// The two roads to the server: libpq (the program's), and psqlODBC, which keeps a real server
// under the ODBC code that SQL Server and Oracle take. Provider tests run on both (the ODBC one
// skipped where the driver is not installed).
enum class PostgresRoad { Native, Odbc };

std::string roadName(const ::testing::TestParamInfo<PostgresRoad>& info);

#define ON_EVERY_POSTGRES_ROAD(suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Roads, suite, ::testing::Values(PostgresRoad::Native, PostgresRoad::Odbc), roadName)

struct OnEveryPostgresRoad : ::testing::TestWithParam<PostgresRoad> {
    void SetUp() override;
    bool odbc() const { return GetParam() == PostgresRoad::Odbc; }
    // The server's connection string on this road.
    QString connectionString(const QString& database,
                             const QString& user = QStringLiteral("admin")) const;
    // What the road adds to a connection string.
    QString roadKeys() const;
    // The name errors carry as their source on this road.
    QString source() const;
};
