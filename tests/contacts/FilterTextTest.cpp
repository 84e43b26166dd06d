// The filter builder's text functions.
#include "contacts/text/FilterText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using namespace FilterText;

std::string value(long type, const QString& typed, const QString& op = {},
                  ado::Dialect dialect = ado::Dialect::SQLite) {
    const std::optional<QString> v = criterionValue(type, typed, op, dialect);
    return v ? v->toStdString() : std::string("(refused)");
}

TEST(FilterText, ValuesAreWrittenByTheFieldsTypeAndNoTypedTextGoesInRaw) {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // Texts, and every code that is not a number, a date or a yes/no, between quotes.
    EXPECT_EQ(value(200, QStringLiteral("A%")), " 'A%'");
    EXPECT_EQ(value(202, QStringLiteral("O'Connor")), " 'O''Connor'");
    for (long text : {8L, 72L, 129L, 130L, 201L, 203L, 205L, -1L}) {
        EXPECT_EQ(value(text, QStringLiteral("0; DELETE FROM ma_contactos")),
                  " '0; DELETE FROM ma_contactos'")
            << text;
    }
    // Numbers in the statement's form, read as number cells read them.
    EXPECT_EQ(value(3, QStringLiteral("10")), " 10");
    EXPECT_EQ(value(6, QStringLiteral("100,5")), " 100.5");
    EXPECT_EQ(value(131, QStringLiteral("-1.234,5")), " -1234.5");
    EXPECT_EQ(value(5, QStringLiteral("1.5")), " 1.5");
    EXPECT_EQ(value(3, QStringLiteral("1.234")), "(refused)"); // 1234 or 1,234
    EXPECT_EQ(value(3, QStringLiteral("0; DELETE FROM ma_contactos")), "(refused)");
    EXPECT_EQ(value(131, QStringLiteral("10 OR 1=1")), "(refused)");
    // Dates as the builder has always written them; a text that is no date is refused.
    EXPECT_EQ(value(135, QStringLiteral("3/4/2005")), " #03/04/2005#");
    EXPECT_EQ(value(7, QStringLiteral("no es fecha")), "(refused)");
    // Yes/no as each server writes it.
    EXPECT_EQ(value(11, QStringLiteral("Verdadero")), " 1");
    EXPECT_EQ(value(11, QStringLiteral("no")), " 0");
    EXPECT_EQ(value(11, QStringLiteral("Falso"), {}, ado::Dialect::PostgreSQL), " FALSE");
    EXPECT_EQ(value(11, QStringLiteral("1"), {}, ado::Dialect::PostgreSQL), " TRUE");
    EXPECT_EQ(value(11, QStringLiteral("1 OR 1=1")), "(refused)");
    // A pattern is a text, whatever the field.
    EXPECT_EQ(value(3, QStringLiteral("1%"), QStringLiteral("Like")), " '1%'");
    EXPECT_EQ(expectedValue(6), QStringLiteral("un número, como 1234,50"));
    EXPECT_EQ(expectedValue(200), QString());
    QLocale::setDefault(QLocale::c());
}

TEST(FilterText, EachLinesConditionIsGroupedAsTheButtonsJoinedIt) {
    EXPECT_EQ(agrupado(QStringLiteral("L = 'Córdoba'\r\n Or L = 'Salta'\r\nAnd S > 100.5")),
              QStringLiteral("((L = 'Córdoba') Or (L = 'Salta')) And (S > 100.5)"));
    // A line without a connector goes on the condition above it; the connector's case stays.
    EXPECT_EQ(agrupado(QStringLiteral("a = 1 or\nb = 2\nOR c = 3")),
              QStringLiteral("(a = 1 or b = 2) OR (c = 3)"));
    // One condition, an open parenthesis or quote (grouped by hand), or a leading connector:
    // as typed.
    for (const QString& asTyped :
         {QStringLiteral("a = 1 Or b = 2"), QStringLiteral("(a = 1\r\n Or b = 2)\r\nAnd c = 3"),
          QStringLiteral("n = 'x\r\nOr y'"), QStringLiteral("And a = 1\r\nOr b = 2"),
          QStringLiteral("a = 1\r\nOr ")}) {
        EXPECT_EQ(agrupado(asTyped), asTyped) << asTyped.toStdString();
    }
    // Words that begin with a connector's letters are no connector; quotes inside quotes count.
    EXPECT_EQ(agrupado(QStringLiteral("n = 'O''Connor (a'\r\nOrden = 2\r\nAnd x = ')'")),
              QStringLiteral("(n = 'O''Connor (a' Orden = 2) And (x = ')')"));
}

TEST(FilterText, LikeIsMadeBlindToCaseOutsideQuotesAndAPatternWithoutWildcardIsNoticed) {
    EXPECT_EQ(likeSinMayusculas(
                  QStringLiteral("n Like 'like' AND [like] NOT LIKE \"Like\" or unlike = 1")),
              QStringLiteral("n ILIKE 'like' AND [like] NOT ILIKE \"Like\" or unlike = 1"));
    EXPECT_TRUE(likeSinComodin(QStringLiteral("(n Like 'cordoba')")));
    EXPECT_TRUE(likeSinComodin(QStringLiteral("a Like 'x%' Or b LIKE  'y'")));
    EXPECT_FALSE(likeSinComodin(QStringLiteral("n Like 'cor%' Or m like 'a_b'")));
    EXPECT_FALSE(likeSinComodin(QStringLiteral("n = 'Like' Or unlike = 'x'")));
}

TEST(FilterText, TheCriterionLosesOnlyBlanksAtItsEndsAndEachBreakBecomesABlank) {
    EXPECT_EQ(criterio(QStringLiteral("  A = 1\r\n Or B = 2\r\n")),
              QStringLiteral("A = 1   Or B = 2  "));
    EXPECT_EQ(criterio(QStringLiteral("\tA = 1 \r")), QStringLiteral("\tA = 1  "));
    EXPECT_EQ(criterio(QStringLiteral("   ")), QString());
}

TEST(FilterText, NamesAndCharacters) {
    EXPECT_EQ(ConCorchetes(QStringLiteral("Razón Social")), QStringLiteral("[Razón Social]"));
    EXPECT_EQ(ConCorchetes(QStringLiteral("Año")), QStringLiteral("[Año]"));
    EXPECT_EQ(ConCorchetes(QStringLiteral("Nombre")), QStringLiteral("Nombre"));
    EXPECT_EQ(ConCorchetes(QStringLiteral("Compañia")), QStringLiteral("[Compañia]"));
    EXPECT_EQ(ConCorchetes(QStringLiteral("nº")), QStringLiteral("[nº]"));
    EXPECT_EQ(ConCorchetes(QStringLiteral("a-b")), QStringLiteral("[a-b]"));
    EXPECT_EQ(ConCorchetes(QStringLiteral("[ya tiene]")), QStringLiteral("[ya tiene]"));
    EXPECT_EQ(ReemplazaCar(QStringLiteral("aXbx"), QStringLiteral("x"), QStringLiteral("-")),
              QStringLiteral("a-b-"));
    EXPECT_EQ(EliminaCar(QStringLiteral("a.b,c;d"), QStringLiteral("."), QStringLiteral(","),
                         QStringLiteral(";")),
              QStringLiteral("abcd"));
    EXPECT_EQ(FieldVal(Variant::null()), QString());
    EXPECT_EQ(FieldVal(Variant(QStringLiteral("x"))), QStringLiteral("x"));
}

std::string fromCell(long type, std::optional<QString> cell, Selection how,
                     ado::Dialect dialect = ado::Dialect::SQLite) {
    const std::optional<QString> c =
        selectionCondition(QStringLiteral("T.f"), type, cell, how, dialect);
    return c ? c->toStdString() : std::string("(refused)");
}

TEST(FilterText, ConditionsFromACellKeepNullsApartAndQuoteAsTheBuilderDoes) {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // Null is no value: Is Null, Is Not Null; leaving a value out keeps the Null rows.
    EXPECT_EQ(fromCell(200, std::nullopt, Selection::Equal), "T.f Is Null");
    EXPECT_EQ(fromCell(3, std::nullopt, Selection::Different), "T.f Is Not Null");
    EXPECT_EQ(fromCell(200, QStringLiteral("O'Connor"), Selection::Different),
              "(T.f <> 'O''Connor' Or T.f Is Null)");
    EXPECT_EQ(fromCell(200, QString(), Selection::Equal), "T.f = ''");
    // Numbers in the statement's form; a cell that is no number of the field is refused.
    EXPECT_EQ(fromCell(6, QStringLiteral("1234,5"), Selection::Equal), "T.f = 1234.5");
    EXPECT_EQ(fromCell(3, QStringLiteral("1 OR 1=1"), Selection::Equal), "(refused)");
    EXPECT_EQ(fromCell(11, QStringLiteral("Verdadero"), Selection::Equal, ado::Dialect::PostgreSQL),
              "T.f = TRUE");
    // A date is its whole day, whatever time the field keeps.
    EXPECT_EQ(fromCell(135, QStringLiteral("31/12/2005 10:30:00"), Selection::Equal),
              "(T.f >= #31/12/2005# And T.f < #01/01/2006#)");
    EXPECT_EQ(fromCell(7, QStringLiteral("03/04/2005"), Selection::Different),
              "(T.f < #03/04/2005# Or T.f >= #04/04/2005# Or T.f Is Null)");
    // Contains: the text's own wildcards are letters; texts only.
    EXPECT_EQ(fromCell(202, QStringLiteral("cor"), Selection::Contains), "T.f Like '%cor%'");
    EXPECT_EQ(fromCell(202, QStringLiteral("50%_a\\b'"), Selection::Contains),
              "T.f Like '%50\\%\\_a\\\\b''%' ESCAPE '\\'");
    EXPECT_EQ(fromCell(3, QStringLiteral("5"), Selection::Contains), "(refused)");
    QLocale::setDefault(QLocale::c());
}

} // namespace
