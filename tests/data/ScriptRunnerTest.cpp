/*
 * Tests EjecutaScriptSQL. It normalises a script, cuts it into statements at keywords, and passes
 * each one through a translator and then FiltraSentenciaSQL. It runs what remains on a
 * ScriptTarget, turning transaction words into the target's transaction calls and adding each row
 * count into records. RecordingTarget logs every call in order, so most tests compare that log;
 * one test uses ConnectionTarget over a real SQLite database. On a failure the run rolls back a
 * transaction the script began, rethrows, and leaves the script from the failing statement on.
 */
#include "data/ScriptRunner.h"
#include "data/ConnectionTarget.h"
#include "data/OracleDialect.h"
#include "data/ScriptTarget.h"
#include "data/ado/Connection.h"
#include "shared/RuntimeError.h"
#include "shared/Util.h"
#include "support/ScopedLocale.h"
#include "support/TestDatabase.h"

#include "support/QtPrinters.h"
#include <QStringList>

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Records every call; each execution reports the next count of `rows` (1 when they run out) and
// the execution numbered `failAt` (from 1) is rejected as Oracle would reject it.
class RecordingTarget : public ScriptTarget {
public:
    // Transaction calls are logged by name, so their order among the executed statements can be
    // checked.
    void BeginTrans() override { calls << u"BeginTrans"_s; }
    void CommitTrans() override { calls << u"CommitTrans"_s; }
    void RollbackTrans() override { calls << u"RollbackTrans"_s; }
    // Executions count from 1, so the failing check happens before any row count is returned, and
    // a failAt of 0 never matches. The tests expect the raised error to come out as a RuntimeError
    // with this number and description.
    long Execute(const QString& statement) override {
        calls << statement;
        if (++executions == failAt)
            raiseError(0x80040E14L, u"ORA-00900: invalid SQL statement"_s, u"OraOLEDB"_s);
        // For example, with rows {1, 3} the first two executions report 1 and 3, and any later one
        // reports 1.
        return executions <= long(rows.size()) ? rows[std::size_t(executions - 1)] : 1;
    }
    long ErrorCount() const override { return long(errors.size()); }
    long ErrorNumber(long index) const override { return errors.at(std::size_t(index)); }
    void ClearErrors() override { errors.clear(); }

    QStringList calls;
    std::vector<long> rows;
    // Tests seed this list to see which entries the runner clears when it finishes.
    std::vector<long> errors;
    long executions = 0;
    long failAt = 0;
};

const StatementTranslator unchanged = [](const QString& s) { return s; };

// The script and the count are passed by reference, so a test can also check what is left of the
// script and the total.
QStringList run(QString& script, RecordingTarget& target, long& records,
                const StatementTranslator& t = unchanged) {
    EjecutaScriptSQL(script, records, target, t);
    return target.calls;
}

// GO lines in either case are dropped. Rows {1, 3} added to the starting 5 give 9, and a run that
// finishes leaves the script empty.
TEST(ScriptRunner, TransactionWithGoLinesRunsTwoStatements) {
    QString script = u"BEGIN TRANSACTION\r\nGO\r\nINSERT INTO T (A) VALUES (1)\r\nGO\r\n"
                     "UPDATE T SET A = 2 WHERE A = 1\r\ngo\r\nCOMMIT TRANSACTION\r\nGO\r\n"_s;
    RecordingTarget target;
    target.rows = {1, 3};
    long records = 5;
    EXPECT_EQ(run(script, target, records),
              QStringList({u"BeginTrans"_s, u"INSERT INTO T (A) VALUES (1)"_s,
                           u"UPDATE T SET A = 2 WHERE A = 1"_s, u"CommitTrans"_s}));
    EXPECT_EQ(records, 9);
    EXPECT_TRUE(script.isEmpty());
}

// The translator upper-cases and converts the date first; the filter then drops SET NOCOUNT ON and
// strips the IF NOT EXISTS guard. IF EXISTS and its DELETE run as two statements, so four
// executions of 1 row each make records 4.
TEST(ScriptRunner, StatementsAreTranslatedBeforeTheyAreFiltered) {
    ScopedLocale locale(ScopedLocale::argentina());
    Util util;
    const StatementTranslator toOracle = [&](const QString& s) {
        return ORACLE_Dicc(s, ado::Dialect::Oracle, util);
    };
    QString script =
        u"SET NOCOUNT ON\r\nbegin trans\r\ninsert into t (fecha) values ('1/2/2020')\r\n"
        "IF NOT EXISTS (SELECT * FROM T WHERE A = 1) INSERT INTO T (A) VALUES (1)\r\n"
        "IF EXISTS (SELECT * FROM T) DELETE FROM T\r\nrollback transaction"_s;
    RecordingTarget target;
    long records = 0;
    EXPECT_EQ(run(script, target, records, toOracle),
              QStringList({u"BeginTrans"_s,
                           u"INSERT INTO T (FECHA) VALUES (TO_DATE('01/02/2020','DD/MM/YYYY'))"_s,
                           u"INSERT INTO T (A) VALUES (1)"_s, u"IF EXISTS (SELECT * FROM T)"_s,
                           u"DELETE FROM T"_s, u"RollbackTrans"_s}));
    EXPECT_EQ(records, 4);
}

TEST(ScriptRunner, KeywordsSplitOnlyAtTheScriptsOwnWords) {
    // COMMITTED in a quoted text is data, and so is a longer word that holds a keyword; a SET
    // NOCOUNT the normalisation does not know drops its statement.
    QString script =
        u"UPDATE T SET E = 'COMMITTED', LASTUPDATE = 1, BACKDROP = 2 WHERE ROLLBACK_ID = 1 "
        "INSERT INTO T VALUES (1) SET NOCOUNT  ON DELETE FROM T  "_s;
    RecordingTarget target;
    long records = 0;
    // Words that only contain a keyword, or sit in a text, split nothing. The double blank in "SET
    // NOCOUNT  ON" escapes normalisation, so it stays inside the INSERT's statement, and the
    // filter drops that whole statement.
    EXPECT_EQ(run(script, target, records),
              QStringList({u"UPDATE T SET E = 'COMMITTED', LASTUPDATE = 1, BACKDROP = 2 WHERE "
                           "ROLLBACK_ID = 1"_s,
                           u"DELETE FROM T"_s}));

    // Text before the first keyword is passed over; the statements after it are cut whole.
    script = u"  -- carga\r\nINSERT INTO A VALUES (1)\r\nINSERT INTO B VALUES (2)"_s;
    target.calls.clear();
    EXPECT_EQ(run(script, target, records),
              QStringList({u"INSERT INTO A VALUES (1)"_s, u"INSERT INTO B VALUES (2)"_s}));
    EXPECT_TRUE(script.isEmpty());

    // Once the script is trimmed, a keyword that needed its trailing blank is no longer there.
    script = u"DELETE FROM A DELETE "_s;
    target.calls.clear();
    // The trimmed script ends in "DELETE" with no blank, so it is not cut off as a statement and
    // stays in the script.
    EXPECT_EQ(run(script, target, records), QStringList({u"DELETE FROM A"_s}));
    EXPECT_EQ(script, u"DELETE"_s);
}

TEST(ScriptRunner, QuotedTextsAndNamesPassThroughWhole) {
    // Line breaks, GO lines, transaction words, guards and comment marks inside quotes are the
    // row's data; the statements run with them as they were written.
    const QString values = u"('a\r\nGO\r\nb', 'BEGIN TRANSACTION', 'SET NOCOUNT ON', "
                           "'IF NOT EXISTS (x) INSERT ', ' GO ', '--', 'it''s /* no */')"_s;
    QString script = u"SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nGO\r\nINSERT INTO T VALUES "_s +
                     values +
                     u"\r\nGO\r\nUPDATE [Mi Tabla] SET \"DELETE \" = 1 -- it's\r\n"
                     "COMMIT TRANSACTION"_s;
    RecordingTarget target;
    long records = 0;
    // The trailing "-- it's" comment is removed while the quoted values pass unchanged.
    EXPECT_EQ(run(script, target, records),
              QStringList({u"BeginTrans"_s, u"INSERT INTO T VALUES "_s + values,
                           u"UPDATE [Mi Tabla] SET \"DELETE \" = 1"_s, u"CommitTrans"_s}));

    // Comments are dropped before the line breaks go, so none runs on over a statement.
    script = u"INSERT INTO A -- the first table\r\nVALUES (1) /* DELETE FROM A */\r\n"
             "INSERT INTO B VALUES (2)"_s;
    target.calls.clear();
    // Taking out the line comment leaves its surrounding blanks, so A and VALUES end up three
    // blanks apart. The DELETE in the block comment never starts a statement.
    EXPECT_EQ(run(script, target, records),
              QStringList({u"INSERT INTO A   VALUES (1)"_s, u"INSERT INTO B VALUES (2)"_s}));

    // The filter keeps a statement whose SET NOCOUNT or IF NOT EXISTS appears only inside a text.
    for (const QString& kept : {u"INSERT INTO T VALUES ('SET NOCOUNT ON')"_s,
                                u"INSERT INTO T VALUES ('IF NOT EXISTS')"_s}) {
        QString statement = kept;
        EXPECT_EQ(FiltraSentenciaSQL(statement), kept);
    }
}

// With no keyword nothing runs and records stays 7, but the script is left normalised:
// "\r\nGO\r\n" becomes one blank, a lone CR becomes a blank, and a lone LF stays.
TEST(ScriptRunner, ScriptsWithoutKeywordsAreLeftNormalised) {
    QString script = u"SELECT * FROM T\r\nGO\r\nEXEC P\rX\nY"_s;
    RecordingTarget target;
    long records = 7;
    EXPECT_TRUE(run(script, target, records).isEmpty());
    EXPECT_EQ(script, u"SELECT * FROM T EXEC P X\nY"_s);
    EXPECT_EQ(records, 7);

    QString text =
        u"SET NOCOUNT ON x set nocount off GO y\r\nGO z BEGIN TRANSACTION COMMIT TRANS ROLLBACK TRANS"_s;
    // normalizeScript on its own removes SET NOCOUNT in both cases and GO words, and shortens the
    // transaction phrases as the expected text shows.
    normalizeScript(text);
    EXPECT_EQ(text, u" x  y z SET TRANSACTION COMMIT ROLLBACK"_s);
}

// The second INSERT fails. The runner calls RollbackTrans for the transaction the script began,
// keeps the error's number, and appends a note to its description. Records holds only the first
// INSERT's 1, and the script keeps the failing statement onward, with COMMIT TRANSACTION already
// normalised to COMMIT.
TEST(ScriptRunner, AFailureEndsTheRunRollsItsTransactionBackAndLeavesTheRest) {
    QString script = u"BEGIN TRANSACTION INSERT INTO T VALUES (1) INSERT INTO T VALUES (2) INSERT "
                     u"INTO T VALUES (3) "
                     "COMMIT TRANSACTION"_s;
    RecordingTarget target;
    target.failAt = 2;
    target.errors = {265929};
    long records = 0;
    try {
        EjecutaScriptSQL(script, records, target, unchanged);
        ADD_FAILURE() << "the rejected statement did not stop the run";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 0x80040E14L);
        EXPECT_TRUE(e.description().startsWith(u"ORA-00900: invalid SQL statement"_s));
        EXPECT_TRUE(e.description().contains(u"se deshizo"_s)) << e.description().toStdString();
    }
    EXPECT_EQ(target.calls, QStringList({u"BeginTrans"_s, u"INSERT INTO T VALUES (1)"_s,
                                         u"INSERT INTO T VALUES (2)"_s, u"RollbackTrans"_s}));
    EXPECT_EQ(records, 1);
    EXPECT_EQ(script, u"INSERT INTO T VALUES (2) INSERT INTO T VALUES (3) COMMIT"_s);
    // The error list is left untouched, since clearing it belongs only to a run that finishes.
    EXPECT_EQ(target.errors.size(), 1u); // the clean-up belongs to a finished run

    // Without a transaction of the script's own there is nothing to roll back.
    for (const QString& text : {u"INSERT INTO T VALUES (1) INSERT INTO T VALUES (2)"_s,
                                u"BEGIN TRANSACTION INSERT INTO T VALUES (1) COMMIT TRANSACTION "
                                "INSERT INTO T VALUES (2)"_s}) {
        RecordingTarget other;
        other.failAt = 2;
        script = text;
        // Each script fails outside a transaction it began, because none was opened or the one
        // opened was already committed.
        EXPECT_THROW(EjecutaScriptSQL(script, records, other, unchanged), RuntimeError);
        EXPECT_FALSE(other.calls.contains(u"RollbackTrans"_s))
            << other.calls.join(u"|"_s).toStdString();
    }
}

// The duplicate key on the third statement ends the run after two statements, so records is 2. The
// rollback removes both the new row and the update.
TEST(ScriptRunner, AFailingScriptLeavesNothingOfItsTransactionInARealDatabase) {
    TestDatabase db(u"CREATE TABLE T (A int PRIMARY KEY, N varchar(20));"
                    "INSERT INTO T VALUES (1, 'uno');"_s);
    ado::Connection cnn;
    cnn.Open(db.connectionString());
    ConnectionTarget target(cnn);
    QString script = u"BEGIN TRANSACTION\r\nGO\r\nINSERT INTO T VALUES (2, 'dos')\r\nGO\r\n"
                     "UPDATE T SET N = 'cambiado' WHERE A = 1\r\nGO\r\n"
                     "INSERT INTO T VALUES (1, 'repetido')\r\nGO\r\nCOMMIT TRANSACTION"_s;
    long records = 0;
    EXPECT_THROW(EjecutaScriptSQL(script, records, target, unchanged), RuntimeError);
    EXPECT_EQ(records, 2);
    // Nothing of it stays, and the database is free for another writer at once.
    db.exec(u"INSERT INTO T VALUES (3, 'tres')"_s);
    EXPECT_EQ(db.scalar(u"SELECT group_concat(A || N, ',') FROM T"_s), u"1uno,3tres"_s);
}

// After a finished run, an error list holding only 265929 is emptied. A list with that code and
// another entry, a different code alone, or an empty list stays as it was.
TEST(ScriptRunner, OnlyALoneNoResultNoteIsCleared) {
    for (const auto& [before, after] : std::vector<std::pair<std::vector<long>, std::vector<long>>>{
             {{265929}, {}}, {{265929, 5}, {265929, 5}}, {{5}, {5}}, {{}, {}}}) {
        RecordingTarget target;
        target.errors = before;
        QString script = u"DELETE FROM T"_s;
        long records = 0;
        EjecutaScriptSQL(script, records, target, unchanged);
        EXPECT_EQ(target.errors, after);
    }
}

// Each statement is checked both as returned and as left in place: a dropped one is empty in both,
// a kept one is unchanged.
TEST(ScriptRunner, FilterDropsWhatOracleCannotRun) {
    for (const auto& [statement, kept] :
         std::vector<std::pair<QString, bool>>{{u"set nocount on"_s, false},
                                               {u"if not exists (select 1) "_s, false},
                                               {u"IF EXISTS (x)"_s, true},
                                               {u"INSERT INTO T VALUES (1)"_s, true}}) {
        QString s = statement;
        EXPECT_EQ(FiltraSentenciaSQL(s), kept ? statement : QString());
        EXPECT_EQ(s, kept ? statement : QString());
    }
}

// Starting at 2,147,483,646, adding 2 rows passes 2,147,483,647, so the count overflows and the
// run throws.
TEST(ScriptRunner, RowCountIsThirtyTwoBits) {
    QString script = u"INSERT INTO T VALUES (1)"_s;
    RecordingTarget target;
    target.rows = {2};
    long records = 2147483646;
    EXPECT_THROW(EjecutaScriptSQL(script, records, target, unchanged), RuntimeError);
}

} // namespace
