// Recordsets and commands on real SQLite files: the rewriting on the way and the handlers.
#include "data/DB_Dll.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

const QString schema =
    QStringLiteral("CREATE TABLE T (Codigo varchar(10) PRIMARY KEY, Nombre varchar(30));"
                   "INSERT INTO T VALUES ('A', 'uno'), ('B', 'dos');"
                   "CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM T;");

TEST(RecordsetsCommands, AbrirRecordsetRewritesForSynonymsAndReopens) {
    TestDatabase db(schema);
    DB_Dll dll;
    dll.OpenServerADODB(false, 3, db.connectionString(), false);
    dll.gEsAdmin = false;
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM V_TA_CAJAS WHERE Codigo = 'B'");
    dll.AbrirRecordset(sql, rs);
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM SS_V_TA_CAJAS WHERE Codigo = 'B'"));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("Nombre")).Value(), Variant(QStringLiteral("dos")));
    // An open recordset is closed first and opened on the new statement.
    QString other = QStringLiteral("SELECT * FROM T ORDER BY Codigo");
    dll.AbrirRecordset(other, rs);
    EXPECT_EQ(rs.RecordCount(), 2);
    dll.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    dll.CierraRecordset(rs); // a closed recordset: nothing happens
    ado::Recordset never;
    dll.CierraRecordset(never);
}

TEST(RecordsetsCommands, AbrirRecordsetReportsFailuresWithItsLabel) {
    TestDatabase db(schema);
    DB_Dll dll;
    dll.OpenServerADODB(false, 3, db.connectionString(), false);
    ScriptedPrompts operatorAnswers;
    operatorAnswers.reportError(Prompt::Retry).reportError(Prompt::Abort);
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM Falta");
    dll.AbrirRecordset(sql, rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    const auto shown = operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(shown.size(), 2u); // retried once
    EXPECT_EQ(shown[0].title, QStringLiteral("AbrirRecordset"));
    EXPECT_EQ(shown[0].number, ado::adErrNoSuchTable);
}

TEST(RecordsetsCommands, EjecutaConsultaSQLShowsOnlyUnexpectedFailures) {
    TestDatabase db(schema);
    DB_Dll dll;
    ScriptedPrompts operatorAnswers;
    operatorAnswers.reportError(Prompt::Abort); // no ta_usuarios: the mark cannot be read
    dll.OpenServerADODB(false, 3, db.connectionString(), true);
    EXPECT_TRUE(dll.gOpenFlag);
    EXPECT_FALSE(dll.gEsAdmin);

    long affected = 0;
    QString sql = QStringLiteral("UPDATE V_TA_CAJAS SET Nombre = 'x' WHERE Codigo = 'Z'");
    dll.EjecutaConsultaSQL(sql, &affected);
    EXPECT_EQ(sql, QStringLiteral("UPDATE SS_V_TA_CAJAS SET Nombre = 'x' WHERE Codigo = 'Z'"));
    // A missing table shows nothing.
    QString missing = QStringLiteral("UPDATE Falta SET a = 1");
    dll.EjecutaConsultaSQL(missing);
    // A marker asks for the base table; no synonym rewriting.
    QString marked = QStringLiteral("UPDATE @Admin_T SET Nombre = 'tres' WHERE Codigo = 'B'");
    dll.EjecutaConsultaSQL(marked, &affected);
    EXPECT_EQ(marked, QStringLiteral("UPDATE T SET Nombre = 'tres' WHERE Codigo = 'B'"));
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = 'B'")),
              QStringLiteral("tres"));
    // A statement with DELETE anywhere gets no synonym rewriting.
    QString del = QStringLiteral("DELETE FROM T WHERE Nombre = 'V_TA_CAJAS '");
    dll.EjecutaConsultaSQL(del);
    EXPECT_EQ(del, QStringLiteral("DELETE FROM T WHERE Nombre = 'V_TA_CAJAS '"));
    EXPECT_TRUE(operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message).empty());
}

TEST(RecordsetsCommands, OtherFailuresAreShownUnderTheirTitle) {
    TestDatabase db(schema);
    DB_Dll dll;
    ado::Connection& cnn = dll.gCnn();
    (void)cnn; // never opened: executing on it is not one of the quiet codes
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Ok);
    QString sql = QStringLiteral("UPDATE T SET Nombre = 'x'");
    dll.EjecutaConsultaSQL(sql);
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(boxes[0].icon, Prompt::Icon::Critical);
}

TEST(RecordsetsCommands, TheDialectIsTheProvidersNotAWordOfTheConnectionString) {
    // "oracle" in the file's name does not make a SQLite connection an Oracle one: statements go
    // to the database as written, and no script runner cuts them.
    TestDatabase db(QStringLiteral("CREATE TABLE T (Codigo varchar(10), Nombre varchar(30));"
                                   "INSERT INTO T VALUES ('a', 'uno');"),
                    QStringLiteral("oracle.db"));
    DB_Dll dll;
    dll.OpenServerADODB(false, 3, db.connectionString(), false);
    ASSERT_TRUE(dll.gOpenFlag);
    EXPECT_EQ(dll.dialect(), ado::Dialect::SQLite);
    QString update = QStringLiteral("UPDATE T SET Nombre = 'Pena, Jose' WHERE Codigo = 'a'");
    long affected = 0;
    dll.EjecutaConsultaSQL(update, &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nombre FROM T")), QStringLiteral("Pena, Jose"));
    ado::Recordset rs;
    QString select = QStringLiteral("SELECT top 1 Nombre FROM T WHERE Codigo = 'a'");
    dll.AbrirRecordset(select, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    ASSERT_FALSE(rs.BOF());
    EXPECT_EQ(rs.Fields(QStringLiteral("Nombre")).Value(), Variant(QStringLiteral("Pena, Jose")));
    // Nor does a password that holds the word.
    dll.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=x;Database =y;UId=u;Pwd=oracle123;");
    dll.gCnn().Close();
    EXPECT_EQ(dll.dialect(), ado::Dialect::SqlServer);
    EXPECT_EQ(dll.ORACLE_Dicc(QStringLiteral("select top 5 * from t where n = 'Peña'")),
              QStringLiteral("SELECT TOP 5 * FROM T WHERE N = 'Peña'"));
    dll.gConnString =
        QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=p;");
    EXPECT_EQ(dll.ORACLE_Dicc(QStringLiteral("select top 5 * from t where n = 'Peña'")),
              QStringLiteral("select  * from t where n = 'Peña' AND ROWNUM <= 5"));
}

TEST(RecordsetsCommands, WordsInsideQuotedTextsDecideNothing) {
    TestDatabase db(
        QStringLiteral("CREATE TABLE T (Codigo varchar(10), Nombre varchar(30));"
                       "CREATE TABLE SS_V_TA_CAJAS (Codigo varchar(10), Nombre varchar(30));"
                       "INSERT INTO SS_V_TA_CAJAS VALUES ('B', 'dos');"));
    DB_Dll dll;
    dll.OpenServerADODB(false, 3, db.connectionString(), false);
    dll.gEsAdmin = false;
    // "DELETE" and the marker inside a text neither skip the synonyms nor lose characters.
    QString sql = QStringLiteral(
        "UPDATE V_TA_CAJAS SET Nombre = 'DELETE @Admin_x V_TA_CAJAS ' WHERE Codigo = 'B'");
    long affected = 0;
    dll.EjecutaConsultaSQL(sql, &affected);
    EXPECT_EQ(sql, QStringLiteral("UPDATE SS_V_TA_CAJAS SET Nombre = 'DELETE @Admin_x V_TA_CAJAS ' "
                                  "WHERE Codigo = 'B'"));
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nombre FROM SS_V_TA_CAJAS WHERE Codigo = 'B'")),
              QStringLiteral("DELETE @Admin_x V_TA_CAJAS "));
    // The statement's own DELETE and marker keep their meaning; a text's marker stays.
    QString del = QStringLiteral("DELETE FROM @Admin_T WHERE Nombre = '@Admin_x'");
    dll.EjecutaConsultaSQL(del);
    EXPECT_EQ(del, QStringLiteral("DELETE FROM T WHERE Nombre = '@Admin_x'"));
}

} // namespace
