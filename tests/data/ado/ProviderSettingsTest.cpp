// ADO connection strings turned into ODBC ones, per provider.
#include "data/ado/ProviderSettings.h"
#include "data/ado/AdoConnectionString.h"
#include "data/ado/AdoTypes.h"
#include "shared/RuntimeError.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <map>

using ado::ProviderSettings;

// Expectations trace ADO's reading rules: keys match whatever their case and the spaces around
// them, values are trimmed, an entry without "=" (Extra) is not kept, and unknown keys such as
// Desconocida do no harm.
TEST(ProviderSettings, ConnectionStringsAreReadAsAdoReadsThem) {
    const ado::AdoConnectionString s(
        QStringLiteral(" PROVIDER = SQLOLEDB ;Server=srv;Database =Ventas;uid=juan; Pwd={a;b}}c} "
                       ";Extra;Pwd2='x''y';;Desconocida=1"));
    EXPECT_EQ(s.value({QStringLiteral("provider")}), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(s.value({QStringLiteral("DATABASE")}), QStringLiteral("Ventas"));
    EXPECT_EQ(s.value({QStringLiteral("UId")}), QStringLiteral("juan"));
    // Inside braces ";" is part of the value and "}}" stands for one "}", so {a;b}}c} reads as
    // a;b}c; in quotes "''" stands for one quote, giving x'y.
    EXPECT_EQ(s.value({QStringLiteral("pwd")}), QStringLiteral("a;b}c"));
    EXPECT_EQ(s.value({QStringLiteral("pwd2")}), QStringLiteral("x'y"));
    EXPECT_FALSE(s.has({QStringLiteral("Extra")}));
}

TEST(ProviderSettings, SqlServerGoesThroughFreeTdsOrTheConfiguredDriver) {
    // On the FreeTDS road the ",1500" after the server name becomes a Port entry of its own, keys
    // come out as UID and PWD, unknown entries are dropped and TDS_Version=7.4 is added at the
    // end.
    ProviderSettings s =
        ProviderSettings::resolve(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv01,1500;Database "
                                                 "=VENTAS;UId=juan;Pwd=se;creto;Desconocida=1;"));
    EXPECT_EQ(s.dialect, ado::Dialect::SqlServer);
    // "se" is the password: the rest after ";" is another (unknown, ignored) entry.
    EXPECT_EQ(
        s.odbcString,
        QStringLiteral("Driver={FreeTDS};Server=srv01;Port=1500;Database=VENTAS;UID=juan;PWD=se;"
                       "TDS_Version=7.4;"));
    // An empty Provider still gives the FreeTDS string; the third argument's password takes the
    // place of the string's, and its "}" makes it go braced with the brace doubled: otra} becomes
    // {otra}}}.
    s = ProviderSettings::resolve(
        QStringLiteral("Provider=;Server=h:2000;Database=d;UId=u;Pwd={p;w};"), QString(),
        QStringLiteral("otra}"));
    EXPECT_EQ(
        s.odbcString,
        QStringLiteral(
            "Driver={FreeTDS};Server=h;Port=2000;Database=d;UID=u;PWD={otra}}};TDS_Version=7.4;"));
    // The text after "\" names an instance, not a port, so Server keeps it whole and no Port entry
    // is written.
    s = ProviderSettings::resolve(
        QStringLiteral("Provider=SQLOLEDB;Server=h\\SQLEXPRESS;Database=d;UId=u;Pwd=p;"));
    EXPECT_EQ(s.odbcString,
              QStringLiteral(
                  "Driver={FreeTDS};Server=h\\SQLEXPRESS;Database=d;UID=u;PWD=p;TDS_Version=7.4;"));

    // With the environment variable set, its driver is named, the server text passes as written
    // ("h,1433", no Port split) and no TDS_Version is added.
    const ScopedEnv driver("CONTACTOS_SQLSERVER_DRIVER", "ODBC Driver 18 for SQL Server");
    s = ProviderSettings::resolve(
        QStringLiteral("Provider=SQLOLEDB;Server=h,1433;Database=d;UId=u;Pwd=p;"));
    EXPECT_EQ(s.odbcString,
              QStringLiteral(
                  "Driver={ODBC Driver 18 for SQL Server};Server=h,1433;Database=d;UID=u;PWD=p;"));
}

TEST(ProviderSettings, OracleSqliteAndUnknownProviders) {
    // Oracle's Data Source becomes DBQ, and User Id and Password become UID and PWD.
    ProviderSettings s = ProviderSettings::resolve(QStringLiteral(
        "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;"));
    EXPECT_EQ(s.dialect, ado::Dialect::Oracle);
    EXPECT_EQ(s.odbcString, QStringLiteral("Driver={Oracle};DBQ=ORCL;UID=scott;PWD=tiger;"));
    EXPECT_EQ(s.driverVariable, QStringLiteral("CONTACTOS_ORACLE_DRIVER"));

    // SQLite's own library, unless an ODBC driver is named.
    s = ProviderSettings::resolve(QStringLiteral("Provider=SQLite;Data Source=/tmp/a b.db;"));
    EXPECT_EQ(s.dialect, ado::Dialect::SQLite);
    EXPECT_EQ(s.road, ado::Road::Sqlite);
    // The SQLite road keeps the path apart in databaseFile, its space included, and builds no ODBC
    // string.
    EXPECT_EQ(s.databaseFile, QStringLiteral("/tmp/a b.db"));
    EXPECT_EQ(s.source, QStringLiteral("SQLite"));
    EXPECT_TRUE(s.odbcString.isEmpty());
    // A Driver entry turns the road to ODBC; the driver's name becomes source, and StepAPI,
    // NoCreat and a Timeout of 5000 are added.
    s = ProviderSettings::resolve(
        QStringLiteral("Provider=SQLite;Data Source=/tmp/a b.db;Driver={SQLite3};"));
    EXPECT_EQ(s.road, ado::Road::Odbc);
    EXPECT_EQ(
        s.odbcString,
        QStringLiteral("Driver={SQLite3};Database=/tmp/a b.db;StepAPI=1;NoCreat=1;Timeout=5000;"));
    EXPECT_EQ(s.source, QStringLiteral("SQLite3"));
    // The driver knows no braces: a path with ";" goes as a file: URI.
    const ScopedEnv driver("CONTACTOS_SQLITE_DRIVER", "SQLite3");
    // The provider name matches in lower case too; a Busy Timeout of 1 comes out as Timeout=1000,
    // and in the file: URI ";" becomes %3B and "%" becomes %25, so /tmp/x;y%.db gives
    // file:/tmp/x%3By%25.db.
    s = ProviderSettings::resolve(
        QStringLiteral("Provider=sqlite;Data Source={/tmp/x;y%.db};Busy Timeout=1"));
    EXPECT_EQ(
        s.odbcString,
        QStringLiteral(
            "Driver={SQLite3};Database=file:/tmp/x%3By%25.db;StepAPI=1;NoCreat=1;Timeout=1000;"));

    QString description;
    // A provider with no road raises RuntimeError with adErrProviderNotFound, and the description
    // carries the provider's name as written.
    try {
        ProviderSettings::resolve(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;"));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::adErrProviderNotFound);
        EXPECT_TRUE(e.description().contains(QStringLiteral("Microsoft.Jet.OLEDB.4.0")));
    }
    // A SQLite string without a Data Source is refused as well; dialectOf reads the provider
    // alone, trimming the spaces around its key and value.
    EXPECT_THROW(ProviderSettings::resolve(QStringLiteral("Provider=SQLite;")), RuntimeError);
    EXPECT_EQ(ProviderSettings::dialectOf(QStringLiteral("Provider=OraOLEDB.Oracle.1;")),
              ado::Dialect::Oracle);
    EXPECT_EQ(ProviderSettings::dialectOf(QStringLiteral("Provider = SQLite ;")),
              ado::Dialect::SQLite);
}

TEST(ProviderSettings, PostgresStreamsThroughACursorAndReadsItsPortEitherWay) {
    // What the PostgreSQL ODBC road appends after the connection's own keys: a fetching cursor of
    // 10000 rows, plain booleans, long unknown texts, and libpq options naming the program and
    // setting keepalives and a TCP user timeout.
    const QString streaming = QStringLiteral(
        "UseDeclareFetch=1;Fetch=10000;BoolsAsChar=0;UnknownsAsLongVarchar=1;"
        "MaxVarcharSize=65535;pqopt=application_name=contactos keepalives=1 keepalives_idle=30 "
        "keepalives_interval=10 keepalives_count=3 tcp_user_timeout=60000;");
    ProviderSettings s = ProviderSettings::resolve(
        QStringLiteral("Provider=PostgreSQL;Server=db.local;Port=5433;Database=ventas;Uid=juan;"
                       "Pwd={p;w};Driver={PostgreSQL Unicode};"));
    EXPECT_EQ(s.dialect, ado::Dialect::PostgreSQL);
    EXPECT_EQ(s.road, ado::Road::Odbc);
    EXPECT_EQ(s.newKey, ado::NewKey::Returning);
    EXPECT_EQ(s.driverVariable, QStringLiteral("CONTACTOS_POSTGRESQL_DRIVER"));
    // Server becomes Servername and the braced password stays braced: {p;w} goes out as {p;w}.
    EXPECT_EQ(s.odbcString,
              QStringLiteral("Driver={PostgreSQL Unicode};Servername=db.local;Port=5433;"
                             "Database=ventas;UID=juan;PWD={p;w};") +
                  streaming);
    // The port in the server text, the default port, an IPv6 address; the driver's own keys pass
    // through, in place of the program's value for them; the lock time-out is the program's.
    const ScopedEnv odbc("CONTACTOS_POSTGRESQL_DRIVER", "PostgreSQL Unicode");
    s = ProviderSettings::resolve(
        QStringLiteral("Provider=PostgreSQL;Server=10.0.0.5:6000;Database=d;Uid=u;Pwd=p;Fetch=50;"
                       "SSLMode=require;Lock Timeout=2"));
    EXPECT_TRUE(s.odbcString.contains(QStringLiteral("Servername=10.0.0.5;Port=6000;")));
    EXPECT_TRUE(s.odbcString.contains(QStringLiteral(";Fetch=50;")));
    EXPECT_FALSE(s.odbcString.contains(QStringLiteral("Fetch=10000")));
    EXPECT_TRUE(s.odbcString.endsWith(QStringLiteral("SSLMode=require;")));
    EXPECT_FALSE(s.odbcString.contains(QStringLiteral("Lock")));
    EXPECT_EQ(s.lockTimeoutSeconds, 2);
    // Without a server, localhost and the default port 5432 are written.
    s = ProviderSettings::resolve(QStringLiteral("Provider=PostgreSQL;Database=d;"));
    EXPECT_TRUE(s.odbcString.contains(QStringLiteral("Servername=localhost;Port=5432;")));
    // A bracketed address gives the port after "]"; an unbracketed one with several colons,
    // fe80::1, is all host and gets 5432.
    s = ProviderSettings::resolve(QStringLiteral("Provider=PostgreSQL;Server=[::1]:7000;"));
    EXPECT_TRUE(s.odbcString.contains(QStringLiteral("Servername=::1;Port=7000;")));
    s = ProviderSettings::resolve(QStringLiteral("Provider=PostgreSQL;Server=fe80::1;"));
    EXPECT_TRUE(s.odbcString.contains(QStringLiteral("Servername=fe80::1;Port=5432;")));

    s = ProviderSettings::resolve(
        QStringLiteral("Provider=PostgreSQL;Server=h;Driver={PostgreSQL ANSI};"));
    // The Driver entry's name is used as given, so the ANSI driver can be chosen.
    EXPECT_TRUE(s.odbcString.startsWith(QStringLiteral("Driver={PostgreSQL ANSI};")));

    // The form the program builds from a server text with or without its port.
    EXPECT_EQ(ProviderSettings::postgresConnectionString(QStringLiteral("srv:5433"),
                                                         QStringLiteral("db"), QStringLiteral("u"),
                                                         QStringLiteral("p")),
              QStringLiteral("Provider=PostgreSQL;Server=srv;Port=5433;Database=db;Uid=u;Pwd=p;"));
    // A server text without a port writes no Port entry.
    EXPECT_EQ(ProviderSettings::postgresConnectionString(QStringLiteral("srv"),
                                                         QStringLiteral("db"), QStringLiteral("u"),
                                                         QStringLiteral("p")),
              QStringLiteral("Provider=PostgreSQL;Server=srv;Database=db;Uid=u;Pwd=p;"));
    // A password typed with ";" in it reaches the driver whole.
    const QString typed = ProviderSettings::postgresConnectionString(
        QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("u"), QStringLiteral("a;b}c"));
    // Whatever form the built string gives the password, resolve turns a;b}c into the braced
    // {a;b}}c} with ";" kept and "}" doubled.
    EXPECT_TRUE(
        ProviderSettings::resolve(typed).odbcString.contains(QStringLiteral(";PWD={a;b}}c};")));
}

TEST(ProviderSettings, PostgresTlsModesAreTheDriversOwnInLowerCase) {
    const QString withTls = ProviderSettings::postgresConnectionString(
        QStringLiteral("srv:5433"), QStringLiteral("db"), QStringLiteral("u"), QStringLiteral("p"),
        QStringLiteral("Verify-Full"));
    // The TLS mode goes into the ADO string as typed, Verify-Full; only resolving lowers it.
    EXPECT_EQ(withTls, QStringLiteral("Provider=PostgreSQL;Server=srv;Port=5433;Database=db;Uid=u;"
                                      "Pwd=p;SSLMode=Verify-Full;"));
    EXPECT_TRUE(ProviderSettings::resolve(withTls + QStringLiteral("Driver=PostgreSQL Unicode;"))
                    .odbcString.endsWith(QStringLiteral(";SSLMode=verify-full;")));
    // Without a Driver entry the string takes the libpq road, where the mode becomes the sslmode
    // option in lower case.
    const ProviderSettings native = ProviderSettings::resolve(withTls);
    EXPECT_EQ(native.road, ado::Road::Postgres);
    EXPECT_TRUE(std::find(native.libpqOptions.begin(), native.libpqOptions.end(),
                          std::pair{QByteArray("sslmode"), QByteArray("verify-full")}) !=
                native.libpqOptions.end());
    try {
        // A mode outside the driver's own is refused with adErrInvalidArgument, naming the value
        // and the key, rather than passed on.
        ProviderSettings::resolve(QStringLiteral("Provider=PostgreSQL;Server=h;SSLMode=si;"));
        ADD_FAILURE() << "an unknown mode was taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::adErrInvalidArgument);
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"si\" (SSLMode) no es válido")));
    }
}

TEST(ProviderSettings, PostgresThroughLibpqTakesLibpqsOwnKeysAndNamesTheProgram) {
    // Server's port, Database, Uid and Pwd become libpq's host, port, dbname, user and password,
    // the braces taken off p;w; libpq's own keys such as sslrootcert pass through.
    const ProviderSettings s = ProviderSettings::resolve(QStringLiteral(
        "Provider=PostgreSQL;Server=db.local:5433;Database=ventas;Uid=juan;Pwd={p;w};Fetch=50;"
        "sslrootcert=/etc/ca.pem;Lock Timeout=3;Options=-c search_path=gestion;"
        "client_encoding=LATIN1"));
    EXPECT_EQ(s.road, ado::Road::Postgres);
    EXPECT_EQ(s.lockTimeoutSeconds, 3);
    const std::map<QByteArray, QByteArray> options(s.libpqOptions.begin(), s.libpqOptions.end());
    EXPECT_EQ(options.at("host"), "db.local");
    EXPECT_EQ(options.at("port"), "5433");
    EXPECT_EQ(options.at("dbname"), "ventas");
    EXPECT_EQ(options.at("user"), "juan");
    EXPECT_EQ(options.at("password"), "p;w");
    EXPECT_EQ(options.at("application_name"), "contactos");
    EXPECT_EQ(options.at("sslrootcert"), "/etc/ca.pem");
    // Texts come in UTF-8 whatever the string says, and in the forms the program reads.
    EXPECT_EQ(options.at("client_encoding"), "UTF8");
    EXPECT_TRUE(options.at("options").startsWith("-c DateStyle=ISO"));
    EXPECT_TRUE(options.at("options").endsWith(" -c search_path=gestion"));
    // A key of the ODBC driver means nothing to libpq, which would refuse the connection.
    EXPECT_EQ(options.count("Fetch") + options.count("fetch"), 0u);
    // target must not carry the password, even though the options do.
    EXPECT_FALSE(s.target.contains(QStringLiteral("p;w")));
}
