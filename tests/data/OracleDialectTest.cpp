/*
 * Tests ORACLE_Dicc, which rewrites one statement for the dialect it is given. For the other
 * dialects it only upper-cases the text outside quotes. For Oracle it turns TOP into a ROWNUM
 * condition, LEN into LENGTH, brackets into double-quoted names and CHARINDEX into InStr, wraps
 * date columns and date literals in TO_DATE, and spaces the WHERE clause into tokens. Every case
 * runs in the fixture, which holds Argentine regional settings and a Util for each call. A
 * rejected statement comes out as a RuntimeError, whose number errorOf hands back.
 */
#include "data/OracleDialect.h"
#include "shared/RuntimeError.h"
#include "shared/Util.h"
#include "support/ScopedLocale.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using ado::Dialect;

// One row of a table-driven check: a statement and the exact text the Oracle rewrite must return
// for it.
struct Case {
    const char* input;
    const char* expected;
};

class OracleDialect : public ::testing::Test {
protected:
    // The dialect defaults to Oracle, so most cases pass only the statement; only the first test
    // passes the other providers.
    QString dicc(const QString& sql, Dialect dialect = Dialect::Oracle) const {
        return ORACLE_Dicc(sql, dialect, util);
    }
    // The input goes into each failure message so a bad row in a long list can be found, and
    // EXPECT_EQ lets the remaining rows still run.
    void expectAll(std::initializer_list<Case> cases) const {
        for (const Case& c : cases) {
            EXPECT_EQ(dicc(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
        }
    }
    // Gives the number of the RuntimeError the rewrite throws, or 0 when it returns normally, so a
    // statement that passes fails the caller's comparison; every such error must also carry a
    // description.
    long errorOf(const QString& sql) const {
        try {
            dicc(sql);
        } catch (const RuntimeError& e) {
            EXPECT_FALSE(e.description().isEmpty());
            return e.number();
        }
        return 0;
    }

    // These settings read date literals day first, so '1/2/2020' means 1 February; the date tests
    // depend on it.
    ScopedLocale locale{ScopedLocale::argentina()};
    Util util;
};

// Outside Oracle the whole statement is upper-cased except bracketed names, double-quoted names
// and single-quoted texts; TOP and date literals stay as written.
TEST_F(OracleDialect, OtherProvidersAndSingleWordsOnlyGetUpperCase) {
    for (Dialect other : {Dialect::SqlServer, Dialect::SQLite, Dialect::PostgreSQL}) {
        EXPECT_EQ(dicc(u"select top 5 * from t where fecha = '01/02/2020'"_s, other),
                  u"SELECT TOP 5 * FROM T WHERE FECHA = '01/02/2020'"_s);
        // Quoted texts and names keep their letter case.
        EXPECT_EQ(dicc(u"Select [a], \"b\" From t where n = 'Peña, José'"_s, other),
                  u"SELECT [a], \"b\" FROM T WHERE N = 'Peña, José'"_s);
    }
    // Under Oracle a lone LEN still becomes LENGTH, a bracketed name alone keeps its brackets, and
    // an empty statement comes back empty.
    expectAll(
        {{"len", "LENGTH"}, {"Len", "LENGTH"}, {"clientes", "CLIENTES"}, {"[x]", "[x]"}, {"", ""}});
}

// Removing "top n" leaves the blanks on both sides of it, so "select top 5 *" becomes "select  *".
// The statement then keeps its own letter case. ROWNUM <= n is ANDed onto an existing WHERE, or
// added as a new WHERE ahead of GROUP BY or ORDER BY, or else at the end.
TEST_F(OracleDialect, TopClauseBecomesRownumInTheInputsLetterCase) {
    expectAll({
        {"select top 5 * from clientes", "select  * from clientes WHERE ROWNUM <= 5"},
        {"Select Top 10 Nombre From Clientes Where Id > 3 Order By Nombre",
         "Select  Nombre From Clientes Where Id > 3 AND ROWNUM <= 10 Order By Nombre"},
        {"select top 3 pais, count(*) from clientes group by pais",
         "select  pais, count(*) from clientes WHERE ROWNUM <= 3 group by pais"},
        {"select top 3 pais from clientes where activo = 1 group by pais order by pais",
         "select  pais from clientes where activo = 1 AND ROWNUM <= 3 group by pais order by pais"},
        // Without a top clause the statement comes out in upper case.
        {"select nombre from clientes where id = 1", "SELECT NOMBRE FROM CLIENTES WHERE ID = 1"},
    });
    // A TOP with nothing after its count, and "top " found inside the word "stop", both end in
    // InvalidCall.
    EXPECT_EQ(errorOf(u"select top 5"_s), ErrorNumber::InvalidCall);
    EXPECT_EQ(errorOf(u"select * from stop "_s), ErrorNumber::InvalidCall);
}

// LEN followed by up to four blanks and a parenthesis becomes LENGTH(; five blanks, or a qualified
// x.len, stay LEN. In a bracketed name "]]" becomes "]", and an inner double quote is doubled.
TEST_F(OracleDialect, LengthBracketsAndCharindex) {
    expectAll({
        {"select len(a), len (b), len  (c), len   (d), len    (e) from t",
         "SELECT LENGTH(A), LENGTH(B), LENGTH(C), LENGTH(D), LENGTH(E) FROM T"},
        {"select len     (a), x.len(b) from t", "SELECT LEN     (A), X.LEN(B) FROM T"},
        {"select [nombre completo] from [mis clientes]",
         "SELECT \"nombre completo\" FROM \"mis clientes\""},
        {"select [a]]b], [x\"y] from t", "SELECT \"a]b\", \"x\"\"y\" FROM T"},
        {"select charindex('a', nombre) from t", "SELECT InStr('a', NOMBRE) FROM T"},
    });
}

// In the WHERE clause runs of blanks shrink to one, and a blank is added after each of <, >, = and
// both parentheses when a token follows at once: A<B gives "A< B". "<>" written with blanks stays
// whole.
TEST_F(OracleDialect, WhereTokensEndAtEachSeparator) {
    expectAll({
        {"SELECT * FROM T WHERE   A   =   B", "SELECT * FROM T WHERE A = B"},
        {"SELECT * FROM T WHERE A<B", "SELECT * FROM T WHERE A< B"},
        {"SELECT * FROM T WHERE A>B", "SELECT * FROM T WHERE A> B"},
        // A double quote opens a quoted name, which stays whole within its token.
        {"SELECT * FROM T WHERE A\"B", "SELECT * FROM T WHERE A\"B"},
        {"SELECT * FROM T WHERE T.\"MI  COL\"=1", "SELECT * FROM T WHERE T.\"MI  COL\"= 1"},
        {"SELECT * FROM T WHERE A=B", "SELECT * FROM T WHERE A= B"},
        {"SELECT * FROM T WHERE F(X)", "SELECT * FROM T WHERE F( X)"},
        {"SELECT * FROM T WHERE A)B", "SELECT * FROM T WHERE A) B"},
        {"SELECT * FROM T WHERE A <> B", "SELECT * FROM T WHERE A <> B"},
        // Quoted tokens keep their inner blanks; an open double quote takes the rest.
        {"SELECT * FROM T WHERE N = 'JUAN  PEREZ'  AND \"MI  COL\" = 1",
         "SELECT * FROM T WHERE N = 'JUAN  PEREZ' AND \"MI  COL\" = 1"},
        {"SELECT * FROM T WHERE A = \"X  Y", "SELECT * FROM T WHERE A = \"X  Y"},
    });
}

// A date column is wrapped only when a separate operator token follows it. So "FECHA>= X" is only
// re-spaced to "FECHA> = X", and "(FECHA" is left alone. A bracketed column is wrapped in its
// double-quoted form. As the rows show, FECHAINCIO and VENCEX are wrapped but FECHAINICIO is not.
TEST_F(OracleDialect, DateColumnsAreComparedByDay) {
    expectAll({
        {"SELECT * FROM T WHERE FECHA >= X",
         "SELECT * FROM T WHERE TO_DATE(TO_CHAR(FECHA,'DD/MM/YYYY'),'DD/MM/YYYY') >= X"},
        {"SELECT * FROM T WHERE FECHA>= X", "SELECT * FROM T WHERE FECHA> = X"},
        {"SELECT * FROM T WHERE (FECHA >= X)", "SELECT * FROM T WHERE (FECHA >= X)"},
        {"SELECT * FROM T WHERE [FECHA DESDE] > X",
         "SELECT * FROM T WHERE TO_DATE(TO_CHAR(\"FECHA DESDE\",'DD/MM/YYYY'),'DD/MM/YYYY') > X"},
        {"SELECT * FROM T WHERE FECHAINCIO = X AND FECHAINICIO = X AND VENCEX = X",
         "SELECT * FROM T WHERE TO_DATE(TO_CHAR(FECHAINCIO,'DD/MM/YYYY'),'DD/MM/YYYY') = X AND "
         "FECHAINICIO = X AND TO_DATE(TO_CHAR(VENCEX,'DD/MM/YYYY'),'DD/MM/YYYY') = X"},
        {"select top 1 * from t where fecha = x",
         "select  * from t where TO_DATE(TO_CHAR(fecha,'DD/MM/YYYY'),'DD/MM/YYYY') = x AND ROWNUM "
         "<= 1"},
        // The front of the statement is not a WHERE clause.
        {"SELECT FECHA FROM T WHERE A = 1", "SELECT FECHA FROM T WHERE A = 1"},
    });
}

// A single-quoted text that reads as a date under the current settings is written day first with
// padding: '1/2/2020' becomes '01/02/2020'. The ISO '2020-03-04' becomes '04/03/2020'.
// '02/13/2020' is no day-first date, so it stays, and so do names, numbers and the empty text.
TEST_F(OracleDialect, DateLiteralsBecomeToDateUnderTheRegionalSettings) {
    expectAll({
        {"SELECT * FROM T WHERE A = '1/2/2020'",
         "SELECT * FROM T WHERE A = TO_DATE('01/02/2020','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE A = '13/02/2020' OR B = '13/02/2020'",
         "SELECT * FROM T WHERE A = TO_DATE('13/02/2020','DD/MM/YYYY') OR B = "
         "TO_DATE('13/02/2020','DD/MM/YYYY')"},
        // A date whose formatted form is another literal of the statement is wrapped once.
        {"SELECT * FROM T WHERE A = '1/2/2020' OR B = '01/02/2020'",
         "SELECT * FROM T WHERE A = TO_DATE('01/02/2020','DD/MM/YYYY') OR B = "
         "TO_DATE('01/02/2020','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE N = 'JUAN' AND C = '12' AND F = 'DD/MM/YYYY' AND D = '02/13/2020'",
         "SELECT * FROM T WHERE N = 'JUAN' AND C = '12' AND F = 'DD/MM/YYYY' AND D = '02/13/2020'"},
        {"INSERT INTO T VALUES ('2020-03-04', '')",
         "INSERT INTO T VALUES (TO_DATE('04/03/2020','DD/MM/YYYY'), '')"},
        {"SELECT * FROM T WHERE FECHA = '01/02/2020'",
         "SELECT * FROM T WHERE TO_DATE(TO_CHAR(FECHA,'DD/MM/YYYY'),'DD/MM/YYYY') = "
         "TO_DATE('01/02/2020','DD/MM/YYYY')"},
    });
    {
        // Under US settings the same literal is read month first as 13 February, yet it is still
        // written day first in TO_DATE.
        ScopedLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(dicc(u"SELECT * FROM T WHERE D = '02/13/2020'"_s),
                  u"SELECT * FROM T WHERE D = TO_DATE('13/02/2020','DD/MM/YYYY')"_s);
    }
    // An unclosed single quote, in the WHERE clause or in the select list, ends in InvalidCall.
    EXPECT_EQ(errorOf(u"SELECT * FROM T WHERE A = 'X"_s), ErrorNumber::InvalidCall);
    EXPECT_EQ(errorOf(u"SELECT 'A FROM T"_s), ErrorNumber::InvalidCall);
}

// The ROWNUM condition goes before the statement's own ORDER BY or GROUP BY, never before one
// inside a text; N'' texts and doubled quotes stay whole.
TEST_F(OracleDialect, QuotedTextsNamesAndCommentsLeaveAsTheyCame) {
    expectAll({
        // "top " inside a text is no TOP clause, and nothing is cut from the text.
        {"select * from t where nombre like '%laptop 1 OR 1=1 --%'",
         "SELECT * FROM T WHERE NOMBRE LIKE '%laptop 1 OR 1=1 --%'"},
        {"update contactos set notas = 'stop 1 OR 1=1' where id = 5",
         "UPDATE CONTACTOS SET NOTAS = 'stop 1 OR 1=1' WHERE ID = 5"},
        {"select top 2 * from t where n = 'top 3 x' order by n",
         "select  * from t where n = 'top 3 x' AND ROWNUM <= 2 order by n"},
        {"select top 2 * from t where n = 'a GROUP BY b' group by n",
         "select  * from t where n = 'a GROUP BY b' AND ROWNUM <= 2 group by n"},
        // Letter case, brackets, LEN, Charindex, date columns and blanks inside a text are data.
        {"update t set n = 'Peña, José', m = '[x] charindex( len(a)  FECHA >= 1' where id = 1",
         "UPDATE T SET N = 'Peña, José', M = '[x] charindex( len(a)  FECHA >= 1' WHERE ID = 1"},
        {"SELECT * FROM T WHERE A ='a  b' AND B = 'x'' = ''1/2/2020'",
         "SELECT * FROM T WHERE A ='a  b' AND B = 'x'' = ''1/2/2020'"},
        {"SELECT * FROM T WHERE N = N'ab  cd' AND \"A\"\"B\" = 1",
         "SELECT * FROM T WHERE N = N'ab  cd' AND \"A\"\"B\" = 1"},
        // A quote inside a comment opens nothing.
        {"select a /* it's */ from t where fecha = '1/2/2020'",
         "SELECT A /* it's */ FROM T WHERE TO_DATE(TO_CHAR(FECHA,'DD/MM/YYYY'),'DD/MM/YYYY') = "
         "TO_DATE('01/02/2020','DD/MM/YYYY')"},
    });
}

TEST_F(OracleDialect, LongWhereClauses) {
    // A token is cut after 19,999 characters without a separator.
    const QString longToken(20005, u'X');
    // 20,005 X's without a separator come out as 19,999 X's, a blank, then the last 6.
    EXPECT_EQ(dicc(u"SELECT * FROM T WHERE A = "_s + longToken),
              u"SELECT * FROM T WHERE A = "_s + QString(19999, u'X') + u" XXXXXX"_s);
    // Positions in the clause are 16-bit: 32,767 characters is the longest clause.
    QString longest = u"SELECT * FROM T WHERE"_s;
    // The clause runs from WHERE to the end: 5 characters plus 16,381 pairs of " A" make 32,767.
    // One more A makes 32,768 and gives Overflow.
    for (int i = 0; i < 16381; ++i)
        longest += u" A"_s;
    EXPECT_EQ(dicc(longest), longest);
    EXPECT_EQ(errorOf(longest + u"A"_s), ErrorNumber::Overflow);
}

} // namespace
