// What the roads to SQLite do beyond the ADO classes' common behaviour: texts whatever the C
// library's locale, the connection from one thread at a time, the road chosen by name.
#include "AdoFixture.h"
#include "data/ado/Link.h"

#include <QThread>
#include <clocale>
#include <string>

using namespace ado;

namespace {

const QString lettersOutsideAscii = QStringLiteral("Ñandú & Zoë «Peña» 😀");

// The C library's locale for one test, as the program runs under LC_ALL=C.
struct CLocale {
    std::string previous = std::setlocale(LC_ALL, nullptr);
    CLocale() { std::setlocale(LC_ALL, "C"); }
    ~CLocale() { std::setlocale(LC_ALL, previous.c_str()); }
};

} // namespace

// SQLite's ODBC driver reads a statement's literals in the locale's encoding, and under "C" it
// stores other letters than the ones written: the program's own road takes the statement in
// UTF-8, whatever the locale.
TEST(SqliteProvider, StatementLiteralsKeepTheirLettersUnderTheCLocale) {
    const CLocale c;
    TestDatabase db(contactsSchema);
    Connection cnn;
    cnn.Open(db.connectionString());
    long affected = 0;
    cnn.Execute(QStringLiteral("UPDATE MA_contactos SET nombre = '%1' WHERE id = 2")
                    .arg(lettersOutsideAscii),
                &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 2")),
              lettersOutsideAscii);
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT id FROM MA_contactos WHERE nombre = '%1'")
                              .arg(lettersOutsideAscii))
                  ->Fields(0)
                  .Value(),
              Variant(2));
}

// A text of several statements runs them all, as SQL Server and PostgreSQL take one (SQLite's
// ODBC driver refuses it); the rows are the last statement's.
TEST(SqliteProvider, ATextOfSeveralStatementsRunsThemAll) {
    TestDatabase db(contactsSchema);
    Connection cnn;
    cnn.Open(db.connectionString());
    long affected = 0;
    cnn.Execute(QStringLiteral("UPDATE MA_contactos SET edad = 1 WHERE id = 1; -- uno\n"
                               "UPDATE MA_contactos SET edad = 2 WHERE id > 1;"),
                &affected);
    EXPECT_EQ(affected, 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(edad) FROM MA_contactos")),
              QStringLiteral("1,2,2"));
    const auto rows = cnn.Execute(QStringLiteral("UPDATE MA_contactos SET edad = 5 WHERE id = 3; "
                                                 "SELECT edad FROM MA_contactos WHERE id = 3"));
    ASSERT_EQ(rows->State(), adStateOpen);
    EXPECT_EQ(rows->Fields(0).Value(), Variant(5));
    // A failing statement stops the text there.
    EXPECT_EQ(errorOf([&] {
                  cnn.Execute(QStringLiteral("UPDATE MA_contactos SET edad = 7 WHERE id = 1; "
                                             "SELECT * FROM no_existe; UPDATE MA_contactos SET "
                                             "edad = 7 WHERE id = 2"));
              }),
              adErrNoSuchTable);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(edad) FROM MA_contactos")),
              QStringLiteral("7,2,5"));
}

TEST(SqliteProvider, TheRoadIsChosenByTheStringOrTheEnvironment) {
    TestDatabase db(contactsSchema);
    Connection native;
    native.Open(db.connectionString());
    ASSERT_NE(native.link(), nullptr);
    EXPECT_EQ(native.link()->source(), QStringLiteral("SQLite"));
    if (!OdbcDrivers::installed(QStringLiteral("SQLite3")))
        GTEST_SKIP() << "the SQLite ODBC driver (SQLite3) is not installed";
    Connection named;
    named.Open(db.connectionString() + QStringLiteral("Driver={SQLite3};"));
    EXPECT_EQ(named.link()->source(), QStringLiteral("SQLite3"));
    qputenv("CONTACTOS_SQLITE_DRIVER", "SQLite3");
    Connection chosen;
    chosen.Open(db.connectionString());
    qunsetenv("CONTACTOS_SQLITE_DRIVER");
    EXPECT_EQ(chosen.link()->source(), QStringLiteral("SQLite3"));
    // Both roads read the same rows alike.
    for (Connection* c : {&native, &named, &chosen}) {
        EXPECT_EQ(c->Execute(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 3"))
                      ->Fields(0)
                      .Value(),
                  Variant(QStringLiteral("Zoë Peña")));
    }
}

using Threads = OnEverySqliteRoad;
ON_EVERY_SQLITE_ROAD(Threads);

// A connection is used from one thread at a time, and connections on several threads share
// nothing: loads and writes of their own run side by side and each finds what it wrote.
TEST_P(Threads, ConnectionsOnSeveralThreadsWorkSideBySide) {
    constexpr int workers = 3;
    constexpr int rounds = 40;
    std::vector<std::unique_ptr<TestDatabase>> files;
    for (int w = 0; w < workers; ++w)
        files.push_back(std::make_unique<TestDatabase>(contactsSchema));
    std::vector<QString> failures(workers);
    std::vector<QThread*> threads;
    for (int w = 0; w < workers; ++w) {
        const QString connection = connectionString(*files[std::size_t(w)]);
        QString& failure = failures[std::size_t(w)];
        threads.push_back(QThread::create([connection, w, &failure] {
            try {
                Connection cnn;
                cnn.Open(connection);
                for (int i = 0; i < rounds; ++i) {
                    Recordset rs;
                    rs.Open(QStringLiteral("MA_contactos"), cnn, adOpenKeyset, adLockOptimistic,
                            adCmdTable);
                    rs.AddNew();
                    rs.Fields(QStringLiteral("nombre"))
                        .setValue(QStringLiteral("Hilo %1 vuelta %2 ñ").arg(w).arg(i));
                    rs.Update();
                    const Variant key = rs.Fields(QStringLiteral("id")).Value();
                    const Variant read =
                        cnn.Execute(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = %1")
                                        .arg(key.toInt64()))
                            ->Fields(0)
                            .Value();
                    if (read != Variant(QStringLiteral("Hilo %1 vuelta %2 ñ").arg(w).arg(i))) {
                        failure = QStringLiteral("read back: ") + read.toDisplayString();
                        return;
                    }
                }
            } catch (const RuntimeError& e) {
                failure = e.description();
            }
        }));
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        EXPECT_TRUE(t->wait(120000));
        delete t;
    }
    for (int w = 0; w < workers; ++w) {
        EXPECT_TRUE(failures[std::size_t(w)].isEmpty()) << failures[std::size_t(w)].toStdString();
        EXPECT_EQ(
            files[std::size_t(w)]->scalar(QStringLiteral("SELECT count(*) FROM MA_contactos")),
            QString::number(3 + rounds));
    }
}
