// The history of writes keeps exact values, stays within its limits, survives a killed writer
// and sets a damaged file aside instead of misreading it.
#include "contacts/history/Journal.h"
#include "shared/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Builds an entry that changes one name field of record `key` in the demo table, from `before` to
// `after`; tests append further fields to it or set `when` and `undoes` before appending.
Journal::Entry update(const QString& key, const QString& before, const QString& after) {
    Journal::Entry e;
    e.operatorName = u"juan"_s;
    e.database = u"Provider=SQLite;Data Source=/tmp/demo.db"_s;
    e.table = u"MA_contactos"_s;
    e.key = key;
    e.fields << Journal::Field{u"Nombre_y_Apellido"_s, Variant(before), Variant(after)};
    return e;
}

// Matches every entry for the demo database and table, leaving `key` and `from` at their defaults;
// tests copy it and set one of those to narrow the result.
Journal::Query all() {
    Journal::Query q;
    q.database = u"Provider=SQLite;Data Source=/tmp/demo.db"_s;
    q.table = u"MA_contactos"_s;
    return q;
}

// Masks with 0777 so only permission bits are compared. The stat result is not checked, so a
// missing path reads as 0 from the zero-initialised struct.
int mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

// Reads the file directly through SQLite, read-only and without Journal, returning the first
// column of the first row. It returns -1 when no row comes back, as happens while the table does
// not exist yet.
std::int64_t rows(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

TEST(Journal, KeepsEveryValueExactlyWithItsTypeAndAnswersNewestFirst) {
    QTemporaryDir dir;
    const QString path = Journal::fileIn(dir.path());
    Journal j(path);
    EXPECT_EQ(j.opened(), Journal::Opened::Created);
    // Only the owner can read the history: the file is 0600 and the folder fileIn chose for it is
    // 0700.
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(mode(QFileInfo(path).absolutePath()), 0700);

    Journal::Entry e = update(u"18"_s, u"Peña, José 'el de'"_s, u"Ñandú"_s);
    // Each stored type gets a case: a double whose last digit ordinary printing precision would
    // drop, Currency, null, a leap-day date-time, a bool, a 64-bit integer and an empty string.
    e.fields << Journal::Field{u"Saldo"_s, Variant(-947.3200000000001), Variant(1234.5)}
             << Journal::Field{u"Importe"_s, Variant(Currency{123456789}), Variant::null()}
             << Journal::Field{u"Alta"_s, Variant(QDateTime(QDate(2024, 2, 29), QTime(13, 5))),
                               Variant(true)}
             << Journal::Field{u"Cantidad"_s, Variant(42LL), Variant(u""_s)};
    const std::int64_t first = j.append(e);
    const std::int64_t second = j.append(update(u"3"_s, u"a"_s, u"b"_s));
    EXPECT_GT(second, first);

    // Newest first: key "3", appended last, is at index 0, and the five-field entry is at index 1.
    const QList<Journal::Entry> found = j.entries(all());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].key, u"3"_s);
    const Journal::Entry& back = found[1];
    EXPECT_EQ(back.operatorName, u"juan"_s);
    // update() never sets `when`, so append must have stamped it.
    EXPECT_TRUE(back.when.isValid());
    // The fields come back in the order they were appended: the name first, then the four added
    // above.
    ASSERT_EQ(back.fields.size(), 5);
    EXPECT_EQ(back.fields[0].before, Variant(u"Peña, José 'el de'"_s));
    EXPECT_EQ(back.fields[0].after, Variant(u"Ñandú"_s));
    // Not a digit changed, whatever the locale: an undo writes back what was stored.
    EXPECT_EQ(back.fields[1].before, Variant(-947.3200000000001));
    EXPECT_EQ(back.fields[2].before, Variant(Currency{123456789}));
    EXPECT_TRUE(back.fields[2].after.isNull());
    EXPECT_EQ(back.fields[3].before.toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 5)));
    EXPECT_EQ(back.fields[3].after, Variant(true));
    EXPECT_EQ(back.fields[4].before, Variant(42LL));
    EXPECT_EQ(back.fields[4].after, Variant(u""_s));

    Journal::Query byKey = all();
    byKey.key = u"18"_s;
    EXPECT_EQ(j.entries(byKey).size(), 1);
    Journal::Query otherDb = all();
    otherDb.database = u"Provider=SQLite;Data Source=/tmp/otra.db"_s;
    // The connection string is part of the filter, so the same table under another database
    // matches nothing.
    EXPECT_TRUE(j.entries(otherDb).isEmpty());
    Journal::Query future = all();
    future.from = QDateTime::currentDateTimeUtc().addSecs(3600);
    EXPECT_TRUE(j.entries(future).isEmpty());

    // An undo points at what it undid, and is an entry of its own.
    Journal::Entry undo = update(u"3"_s, u"b"_s, u"a"_s);
    undo.undoes = second;
    // undone becomes true only once an entry naming `second` in `undoes` is appended. entry gives
    // an empty result for an id never issued, such as 9999.
    EXPECT_FALSE(j.undone(second));
    const std::int64_t third = j.append(undo);
    EXPECT_TRUE(j.undone(second));
    ASSERT_TRUE(j.entry(third));
    EXPECT_EQ(j.entry(third)->undoes, second);
    EXPECT_FALSE(j.entry(9999));

    // Reopened, it is the same history.
    Journal again(path);
    EXPECT_EQ(again.opened(), Journal::Opened::Existing);
    EXPECT_EQ(again.entries(all()).size(), 3);
}

TEST(Journal, DropsWhatIsBeyondItsCountAndAge) {
    QTemporaryDir dir;
    const QString path = Journal::fileIn(dir.path());
    // Keeps at most 3 entries, and, as the 91-day entry below shows, none older than 90 days.
    // After five appends, keys 5, 4 and 3 remain.
    Journal j(path, Journal::Limits{3, 90});
    for (int i = 1; i <= 5; ++i)
        j.append(update(QString::number(i), u"a"_s, u"b"_s));
    QList<Journal::Entry> kept = j.entries(all());
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.front().key, u"5"_s);
    EXPECT_EQ(kept.back().key, u"3"_s);
    // Their values go with them.
    EXPECT_EQ(rows(path, "SELECT count(*) FROM valores"), 3);

    Journal::Entry old = update(u"viejo"_s, u"a"_s, u"b"_s);
    old.when = QDateTime::currentDateTimeUtc().addDays(-91);
    j.append(old);
    // The old one takes the place of the oldest within the count, then goes for its age.
    kept = j.entries(all());
    // Trace: of 5, 4, 3 and this one, the count keeps the three appended last (this one, 5, 4) and
    // drops 3. The age limit then drops this one, leaving 2.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].key, u"5"_s);
    EXPECT_EQ(kept[1].key, u"4"_s);
}

TEST(Journal, AWriterKilledMidwayLeavesOnlyWholeEntries) {
    QTemporaryDir dir;
    const QString path = Journal::fileIn(dir.path());
    { Journal create(path); }
    // Forking lets the writer be SIGKILLed without ending the test process. The child ends through
    // _exit, so it never runs gtest or the parent's destructors.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Appends entries of many fields for ever, until it is killed.
        try {
            Journal j(path);
            for (int i = 0;; ++i) {
                Journal::Entry e = update(QString::number(i), u"antes"_s, u"después"_s);
                // Fields 1 to 39 plus the name make 40 per entry, each carrying a 200-character
                // value, so an append takes long enough that the kill is likely to land inside
                // one.
                for (int f = 1; f < 40; ++f)
                    e.fields << Journal::Field{u"campo"_s + QString::number(f), Variant(f),
                                               Variant(QString(200, u'x'))};
                j.append(e);
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    // Wait until it has written some, then kill it in the middle of whatever it is doing.
    for (int i = 0; i < 500 && rows(path, "SELECT count(*) FROM entradas") < 20; ++i)
        ::usleep(10000);
    ::kill(child, SIGKILL);
    // Reaping the child before reopening ensures no writer remains when the parent opens the file.
    int status = 0;
    ::waitpid(child, &status, 0);

    Journal j(path);
    EXPECT_EQ(j.opened(), Journal::Opened::Existing);
    const QList<Journal::Entry> kept = j.entries(all());
    // The poll stops at 20 committed entries or after 500 × 10 ms, about five seconds. Any entry
    // that is visible must hold all 40 fields.
    ASSERT_GE(kept.size(), 20);
    for (const Journal::Entry& e : kept)
        ASSERT_EQ(e.fields.size(), 40) << e.key.toStdString();
    // After the kill, the file still accepts new writes.
    EXPECT_GT(j.append(update(u"luego"_s, u"a"_s, u"b"_s)), 0);
}

TEST(Journal, ADamagedFileIsSetAsideWholeAndANewHistoryBegins) {
    QTemporaryDir dir;
    const QString path = Journal::fileIn(dir.path());
    { Journal create(path); }
    // The bytes come from the index, so the file is overwritten with known content that can be
    // compared after it is moved aside.
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 37 + 11) & 0xff);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(garbage);
    }
    Journal j(path);
    EXPECT_EQ(j.opened(), Journal::Opened::ReplacedDamaged);
    // The damaged file is kept next to the new one under the path plus ".dañado", byte for byte.
    QFile aside(path + u".dañado"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    EXPECT_TRUE(j.entries(all()).isEmpty());
    j.append(update(u"1"_s, u"a"_s, u"b"_s));
    EXPECT_EQ(j.entries(all()).size(), 1);
    // The new history gets mode 0600 again.
    EXPECT_EQ(mode(path), 0600);

    // Another program's database is not taken for a history, nor changed.
    const QString foreign = dir.filePath(u"otra/historial.db"_s);
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(foreign).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE clientes (id int)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Journal other(foreign);
    EXPECT_EQ(other.opened(), Journal::Opened::ReplacedDamaged);
    EXPECT_EQ(rows(foreign + u".dañado"_s, "SELECT count(*) FROM clientes"), 0);
}

TEST(Journal, AFolderThatCannotBeMadeIsAClearError) {
    QTemporaryDir dir;
    // A plain file sits where fileIn would make its "historial" folder, so that folder cannot be
    // created.
    QFile blocker(dir.filePath(u"historial"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        Journal j(Journal::fileIn(dir.path()));
        FAIL() << "a journal opened where its folder is a file";
    } catch (const RuntimeError& e) {
        // The error reports a path access failure and names the folder in its description.
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccess);
        EXPECT_TRUE(e.description().contains(u"historial"_s));
    }
}

} // namespace
