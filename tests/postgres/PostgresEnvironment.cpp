#include "PostgresEnvironment.h"

#include "support/OdbcDrivers.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<PostgresServer> server;

// Starting a cluster costs a second or two: once for the whole program, not once per test. It
// takes TLS connections too, for the tests of an encrypted connection.
class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server = std::make_unique<PostgresServer>(PostgresServer::Tls::SelfSigned);
        ASSERT_TRUE(server->running());
    }
    void TearDown() override { server.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

} // namespace

PostgresServer& postgres() {
    return *server;
}

std::string roadName(const ::testing::TestParamInfo<PostgresRoad>& info) {
    return info.param == PostgresRoad::Odbc ? "Odbc" : "Native";
}

void OnEveryPostgresRoad::SetUp() {
    if (odbc() && !OdbcDrivers::installed(QStringLiteral("PostgreSQL Unicode")))
        GTEST_SKIP() << "psqlODBC (PostgreSQL Unicode) is not installed";
}

QString OnEveryPostgresRoad::roadKeys() const {
    return odbc() ? QStringLiteral("Driver={PostgreSQL Unicode};") : QString();
}

QString OnEveryPostgresRoad::connectionString(const QString& database, const QString& user) const {
    return postgres().connectionString(database, user) + roadKeys();
}

QString OnEveryPostgresRoad::source() const {
    return odbc() ? QStringLiteral("PostgreSQL Unicode") : QStringLiteral("PostgreSQL");
}
