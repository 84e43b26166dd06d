// Value lookups and schema helpers on real SQLite files.
#include "data/DB_Dll.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The first row's Codigo has blanks on both sides and the third row holds a NULL name and date, so
// tests can tell trimmed from exact comparisons and Null from empty; Vacia stays empty for the
// aggregate cases.
const QString schema = QStringLiteral(
    "CREATE TABLE T (Codigo varchar(10), Nombre varchar(30), Importe numeric(10,2), Alta date);"
    "INSERT INTO T VALUES ('  A1 ', 'uno', 12, '2005-04-03'), ('B2', 'dos', 12.5, '2006-01-31'), "
    "('C3', NULL, -4, NULL);"
    "CREATE TABLE Vacia (n int);");

// Each test gets a fresh database file and a DB_Dll opened on it, with the default locale set to
// Spanish (Argentina) so values are read with a decimal comma and day before month, and reset to C
// afterwards.
struct Fixture : ::testing::Test {
    TestDatabase db{schema};
    DB_Dll dll;
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        dll.OpenServerADODB(false, 3, db.connectionString(), false);
        // gOpenFlag is what shows the open succeeded; if it is false the fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(dll.gOpenFlag);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using ValueLookups = Fixture;

TEST_F(ValueLookups, MaximumMinimumAndLastCode) {
    // The Importe values 12, 12.5 and -4 give a maximum of 12.5 and a minimum of -4, both returned
    // as doubles.
    EXPECT_EQ(dll.BuscaMaximo(QStringLiteral("T"), QStringLiteral("Importe")), Variant(12.5));
    EXPECT_EQ(dll.BuscaMinimo(QStringLiteral("T"), QStringLiteral("Importe")), Variant(-4.0));
    // The fourth argument is a condition added to the query; with Importe <= 12 the maximum drops
    // from 12.5 to 12.
    EXPECT_EQ(dll.BuscaMaximo(QStringLiteral("T"), QStringLiteral("Importe"), {},
                              QStringLiteral(" Importe <= 12 ")),
              Variant(12.0));
    // The aggregate row of an empty table holds Null, which reads as 0.
    EXPECT_EQ(dll.BuscaMaximo(QStringLiteral("Vacia"), QStringLiteral("n")), Variant(0.0));
    // A given but empty condition leaves a bare WHERE, which the database rejects.
    EXPECT_THROW(dll.BuscaMaximo(QStringLiteral("T"), QStringLiteral("Importe"), {}, QString()),
                 RuntimeError);
    // Over Codigo, whose values mix letters and digits, the expected result is 0; the next call
    // reads Importe of the row picked by the condition, B2, giving 12.5.
    EXPECT_EQ(dll.BuscaUltimoCodigo(QStringLiteral("T"), QStringLiteral("Codigo"), 8, QString()),
              Variant(0.0));
    EXPECT_EQ(dll.BuscaUltimoCodigo(QStringLiteral("T"), QStringLiteral("Importe"), 8,
                                    QStringLiteral("Codigo = 'B2'")),
              Variant(12.5));
}

TEST_F(ValueLookups, ExistenceTrimsOnlyInTheShortForm) {
    // ExisteEnTabla compares without surrounding blanks, so both 'A1' and ' A1' find the stored '
    // A1 '.
    EXPECT_TRUE(dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("A1")));
    EXPECT_TRUE(
        dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral(" A1"), QStringLiteral("Codigo")));
    // ExisteEnTablaST compares the exact text, so only '  A1 ' with its blanks finds the row.
    EXPECT_FALSE(dll.ExisteEnTablaST(QStringLiteral("T"), QStringLiteral("A1")));
    EXPECT_TRUE(dll.ExisteEnTablaST(QStringLiteral("T"), QStringLiteral("  A1 ")));
    EXPECT_FALSE(dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("Z9")));
    // Numbers are read up to the decimal comma: 12,5 is searched as 12.
    EXPECT_TRUE(dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("12,5"),
                                  QStringLiteral("Importe"), nullptr, 5));
    // 13,5 is searched as 13, which no row holds.
    EXPECT_FALSE(dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("13,5"),
                                   QStringLiteral("Importe"), nullptr, 5));
    // The exact form also finds a negative number stored as -4.
    EXPECT_TRUE(dll.ExisteEnTablaST(QStringLiteral("T"), QStringLiteral("-4"),
                                    QStringLiteral("Importe"), nullptr, 3));
    // A condition replaces the comparison, with or without its own WHERE.
    EXPECT_TRUE(
        dll.ExisteEnTabla(QStringLiteral("T"), {}, {}, nullptr, 8, QStringLiteral("Importe > 12")));
    // A condition carrying its own WHERE follows the table name as written, so it can also give
    // the table an alias and refer to it.
    EXPECT_TRUE(dll.ExisteEnTabla(QStringLiteral("T"), {}, {}, nullptr, 8,
                                  QStringLiteral("AS X WHERE X.Importe > 12")));
    // No row has Importe over 100, so the condition form reports false.
    EXPECT_FALSE(dll.ExisteEnTablaST(QStringLiteral("T"), {}, {}, nullptr, 8,
                                     QStringLiteral("Importe > 100")));
    // A quote in the searched value cannot break the statement.
    EXPECT_FALSE(dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("x' OR '1'='1")));
    // Off Oracle the statement goes as built: a text in lower case is searched as it is, on a
    // database that compares texts with their letter case.
    EXPECT_TRUE(
        dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("uno"), QStringLiteral("Nombre")));
    EXPECT_FALSE(
        dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("UNO"), QStringLiteral("Nombre")));
}

TEST_F(ValueLookups, ExistenceLeavesTheCallersRecordsetOnTheMatch) {
    // rs already holds an open result on Vacia; the lookup must reuse it and leave it positioned
    // on the matching row of T.
    ado::Recordset rs;
    QString other = QStringLiteral("SELECT * FROM Vacia");
    dll.AbrirRecordset(other, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_TRUE(dll.ExisteEnTabla(QStringLiteral("T"), QStringLiteral("B2"),
                                  QStringLiteral("Codigo"), &rs));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    // Field names are matched regardless of letter case, so NOMBRE reads the Nombre column of row
    // B2.
    EXPECT_EQ(rs.Fields(QStringLiteral("NOMBRE")).Value(), Variant(QStringLiteral("dos")));
    // C3's Nombre is NULL, and the reused recordset gives it as a Null value rather than an empty
    // text.
    EXPECT_TRUE(dll.ExisteEnTablaST(QStringLiteral("T"), QStringLiteral("C3"),
                                    QStringLiteral("Codigo"), &rs, 8, {}, true));
    EXPECT_TRUE(rs.Fields(QStringLiteral("Nombre")).Value().isNull());
}

TEST_F(ValueLookups, DatosTablaReturnsOneColumnOfTheFirstMatch) {
    // The searched value is trimmed, so 'B2 ' finds B2, and the Nombre of the first match comes
    // back as text.
    EXPECT_EQ(dll.DatosTabla(QStringLiteral("T"), QStringLiteral("B2 "), QStringLiteral("Nombre")),
              QStringLiteral("dos"));
    // A NULL column and a missing row both give an empty string, so the result alone cannot tell
    // them apart.
    EXPECT_EQ(dll.DatosTabla(QStringLiteral("T"), QStringLiteral("C3"), QStringLiteral("Nombre")),
              QString());
    EXPECT_EQ(dll.DatosTabla(QStringLiteral("T"), QStringLiteral("Z9"), QStringLiteral("Nombre")),
              QString());
    EXPECT_EQ(dll.DatosTabla(QStringLiteral("T"), QStringLiteral("A1"), QStringLiteral("Nombre"),
                             QStringLiteral("Codigo"), 8, QString(), false),
              QString()); // untrimmed column: '  A1 ' is not 'A1'
    // With the Spanish (Argentina) default locale, 03/04/2005 is read day first and matches the
    // stored 2005-04-03.
    EXPECT_EQ(dll.DatosTabla(QStringLiteral("T"), QStringLiteral("03/04/2005"),
                             QStringLiteral("Codigo"), QStringLiteral("Alta"), 7),
              QStringLiteral("  A1 "));
    // The only row with Importe 12 is A1, and its Codigo is returned with its blanks kept.
    EXPECT_EQ(dll.DatosTabla(QStringLiteral("T"), QStringLiteral("12"), QStringLiteral("Codigo"),
                             QStringLiteral("Importe"), 3, QStringLiteral("Nombre = 'uno'")),
              QStringLiteral("  A1 "));
}

TEST_F(ValueLookups, FailuresAskAbortRetryIgnore) {
    // ScriptedPrompts queues the operator's answers; the first message box gets Abort.
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Abort);
    // Querying a missing table fails in the database; the lookup shows one Abort/Retry/Ignore box
    // and, after Abort, returns false instead of raising.
    EXPECT_FALSE(dll.ExisteEnTablaST(QStringLiteral("NoHay"), QStringLiteral("x")));
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(boxes[0].buttons, Prompt::Buttons::AbortRetryIgnore);
    // The box text must name the failing table, in any letter case.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("NoHay"), Qt::CaseInsensitive))
        << boxes[0].text.toStdString();
}

using SchemaHelpers = Fixture;

TEST_F(SchemaHelpers, TablesAndColumnsAreFoundIgnoringCaseAndBlanks) {
    // Table names are matched after trimming and without regard to letter case.
    EXPECT_TRUE(dll.ExisteTablaDB(QStringLiteral(" t ")));
    EXPECT_TRUE(dll.ExisteTablaDB(QStringLiteral("VACIA")));
    EXPECT_FALSE(dll.ExisteTablaDB(QStringLiteral("Otra")));
    EXPECT_TRUE(dll.ExisteCampoDB(QStringLiteral("T"), QStringLiteral(" NOMBRE ")));
    EXPECT_FALSE(dll.ExisteCampoDB(QStringLiteral("T"), QStringLiteral("Falta")));
    // gProveedor is read by ExisteCampoDB on each call, so changing it after opening takes effect
    // at once.
    dll.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    EXPECT_TRUE(dll.ExisteCampoDB(QStringLiteral("T"),
                                  QStringLiteral("Falta"))); // never looked up on Oracle
}

TEST_F(SchemaHelpers, VerCampoDBAddsAMissingColumnOnce) {
    // A missing column is added with the given type and default value, and existing rows then read
    // that default: 0 for B2.
    EXPECT_TRUE(dll.VerCampoDB(QStringLiteral("T"), QStringLiteral("Nuevo"), true,
                               QStringLiteral("int"), true, Variant(0)));
    EXPECT_TRUE(dll.ExisteCampoDB(QStringLiteral("T"), QStringLiteral("Nuevo")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nuevo FROM T WHERE Codigo = 'B2'")),
              QStringLiteral("0"));
    EXPECT_TRUE(dll.VerCampoDB(QStringLiteral("T"), QStringLiteral("Nuevo"), true,
                               QStringLiteral("int"), true));
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "SELECT count(*) FROM pragma_table_info('T') WHERE name = 'Nuevo'")),
              QStringLiteral("1"));
    // A missing table is neither reported nor created.
    EXPECT_TRUE(dll.VerCampoDB(QStringLiteral("NoHay"), QStringLiteral("X"), true,
                               QStringLiteral("int"), true));
    // sqlite_master has no entry named NoHay, so the call did not create the table.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'NoHay'")),
              QStringLiteral("0"));
}

} // namespace
