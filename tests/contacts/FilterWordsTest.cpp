// The applied filter in the operator's words.
#include "contacts/text/FilterWords.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace FilterWords;
using FilterText::Selection;

namespace {

// ADO types of the fields the tests compare.
constexpr long text = 202, integer = 3, real = 5, money = 6, numeric = 131, date = 135, yesNo = 11,
               unknown = -1;

std::string words(const QString& caption, long type, const QString& op, const QString& value) {
    return comparison(caption, type, op, value).toStdString();
}

std::string picked(long type, const std::optional<QString>& value, Selection how) {
    return selection(u"Campo"_s, type, value, how).toStdString();
}

TEST(FilterWords, EachOperatorOfTheBuilderInWordsUnderASpanishLocale) {
    ScopedLocale es(ScopedLocale::argentina());
    // Texts between double quotes, as typed.
    EXPECT_EQ(words(u"Localidad"_s, text, u"="_s, u"Rosario"_s), "Localidad es \"Rosario\"");
    EXPECT_EQ(words(u"Localidad"_s, text, u"<>"_s, u"Rosario"_s), "Localidad no es \"Rosario\"");
    EXPECT_EQ(words(u"Nombre"_s, text, u">"_s, u"M"_s), "Nombre mayor que \"M\"");
    EXPECT_EQ(words(u"Nombre"_s, unknown, u"<="_s, u"O'Connor"_s),
              "Nombre menor o igual que \"O'Connor\"");
    // Numbers in the operator's form, with their decimals; money with two at least.
    EXPECT_EQ(words(u"Importe"_s, money, u">"_s, u"1000,5"_s), "Importe mayor que 1.000,50");
    EXPECT_EQ(words(u"Importe"_s, money, u">="_s, u"1.000,50"_s),
              "Importe mayor o igual que 1.000,50");
    EXPECT_EQ(words(u"Saldo"_s, numeric, u"<"_s, u"-1234,125"_s), "Saldo menor que -1.234,125");
    EXPECT_EQ(words(u"Saldo"_s, real, u"="_s, u"10.6"_s), "Saldo es 10,6");
    EXPECT_EQ(words(u"Edad"_s, integer, u"<>"_s, u"30"_s), "Edad no es 30");
    EXPECT_EQ(words(u"Edad"_s, integer, u"<="_s, u"1e3"_s), "Edad menor o igual que 1.000");
    // Dates as the grid writes them, before or after one another.
    EXPECT_EQ(words(u"Fecha"_s, date, u"="_s, u"3/5/2024"_s), "Fecha es 03/05/2024");
    EXPECT_EQ(words(u"Fecha"_s, date, u">"_s, u"03/05/2024"_s), "Fecha posterior a 03/05/2024");
    EXPECT_EQ(words(u"Fecha"_s, date, u">="_s, u"3/5/24"_s), "Fecha es 03/05/2024 o posterior");
    EXPECT_EQ(words(u"Fecha"_s, date, u"<"_s, u"1/12/2023"_s), "Fecha anterior a 01/12/2023");
    EXPECT_EQ(words(u"Fecha"_s, date, u"<="_s, u"1/12/2023"_s), "Fecha es 01/12/2023 o anterior");
    // Yes/no as the grid shows it, whichever word the operator typed.
    EXPECT_EQ(words(u"Activo"_s, yesNo, u"="_s, u"sí"_s), "Activo es Verdadero");
    EXPECT_EQ(words(u"Activo"_s, yesNo, u"<>"_s, u"0"_s), "Activo no es Falso");
}

TEST(FilterWords, LikePatternsReadAsTheirParts) {
    ScopedLocale es(ScopedLocale::argentina());
    EXPECT_EQ(words(u"Nombre"_s, text, u"Like"_s, u"%pe%"_s), "Nombre contiene \"pe\"");
    EXPECT_EQ(words(u"Nombre"_s, text, u"Like"_s, u"A%"_s), "Nombre empieza con \"A\"");
    EXPECT_EQ(words(u"Nombre"_s, text, u"like"_s, u"%ez"_s), "Nombre termina con \"ez\"");
    // Without a wildcard a Like finds the whole text only.
    EXPECT_EQ(words(u"Nombre"_s, text, u"Like"_s, u"Ana"_s), "Nombre es \"Ana\"");
    EXPECT_EQ(words(u"Nombre"_s, text, u"Like"_s, u"%"_s),
              "Nombre tiene un texto cualquiera (no nulo)");
    // A wildcard inside the text: the pattern itself.
    EXPECT_EQ(words(u"Nombre"_s, text, u"Like"_s, u"A_a%"_s),
              "Nombre coincide con el patrón \"A_a%\"");
    EXPECT_EQ(words(u"Nombre"_s, text, u"Like"_s, u"%a%b%"_s),
              "Nombre coincide con el patrón \"%a%b%\"");
    // A pattern is a text whatever the field holds.
    EXPECT_EQ(words(u"Edad"_s, integer, u"Like"_s, u"1%"_s), "Edad empieza con \"1\"");
}

TEST(FilterWords, ConditionsFromACellInWords) {
    ScopedLocale es(ScopedLocale::argentina());
    EXPECT_EQ(picked(text, u"Rosario"_s, Selection::Equal), "Campo es \"Rosario\"");
    EXPECT_EQ(picked(text, u"Rosario"_s, Selection::Different), "Campo no es \"Rosario\"");
    EXPECT_EQ(picked(text, u""_s, Selection::Equal), "Campo es \"\"");
    EXPECT_EQ(picked(text, std::nullopt, Selection::Equal), "Campo está vacío (nulo)");
    EXPECT_EQ(picked(date, std::nullopt, Selection::Different), "Campo tiene un valor (no nulo)");
    // The text looked for is told as typed: its % and _ are letters there.
    EXPECT_EQ(picked(text, u"50%_x"_s, Selection::Contains), "Campo contiene \"50%_x\"");
    EXPECT_EQ(picked(money, u"1.000,5"_s, Selection::Equal), "Campo es 1.000,50");
    EXPECT_EQ(picked(date, u"03/05/2024"_s, Selection::Equal), "Campo es 03/05/2024");
    EXPECT_EQ(picked(date, u"03/05/2024 10:30:00"_s, Selection::Different),
              "Campo no es 03/05/2024");
    EXPECT_EQ(picked(yesNo, u"Falso"_s, Selection::Equal), "Campo es Falso");
}

TEST(FilterWords, NumbersAndDatesFollowTheCLocaleToo) {
    ScopedLocale c(QLocale::c());
    EXPECT_EQ(words(u"Importe"_s, money, u">"_s, u"1000.5"_s), "Importe mayor que 1,000.50");
    EXPECT_EQ(words(u"Saldo"_s, numeric, u"="_s, u"-0.25"_s), "Saldo es -0.25");
    EXPECT_EQ(words(u"Fecha"_s, date, u"="_s, u"03/05/2024"_s), "Fecha es 03/05/2024");
    EXPECT_EQ(picked(yesNo, u"True"_s, Selection::Different), "Campo no es Verdadero");
    EXPECT_EQ(picked(text, std::nullopt, Selection::Equal), "Campo está vacío (nulo)");
}

TEST(FilterWords, ConditionsJoinAsTheBuilderJoinedThem) {
    const Term a{Connector::None, u"A"_s}, b{Connector::And, u"B"_s}, c{Connector::Or, u"C"_s},
        d{Connector::And, u"D"_s};
    EXPECT_EQ(joined({}), u""_s);
    EXPECT_EQ(joined({a}), u"A"_s);
    EXPECT_EQ(joined({a, b, d}), u"A y B y D"_s);
    // Each connector joins everything before it: where it changes, that goes in parentheses.
    EXPECT_EQ(joined({a, c, d}), u"(A o C) y D"_s);
    EXPECT_EQ(joined({a, b, c}), u"(A y B) o C"_s);
    EXPECT_EQ(joined({a, c, d, b, c}), u"((A o C) y D y B) o C"_s);
    // The first condition's connector joins nothing.
    EXPECT_EQ(joined({Term{Connector::Or, u"A"_s}, b}), u"A y B"_s);
}

TEST(FilterWords, TheBoxHasWordsOnlyWhileItHoldsTheBuildersText) {
    Criterion box;
    EXPECT_FALSE(box.termsOf(u""_s)) << "an empty box is no filter";
    box.added(u""_s, Connector::And, u"A"_s, u"a = 1"_s);
    box.added(u"a = 1"_s, Connector::Or, u"B"_s, u"a = 1\n Or b = 2"_s);
    const std::optional<Terms> terms = box.termsOf(u"a = 1\n Or b = 2"_s);
    ASSERT_TRUE(terms);
    EXPECT_EQ(joined(*terms), u"A o B"_s);
    // A box the operator typed into has no words, nor what the builder adds to it afterwards.
    EXPECT_FALSE(box.termsOf(u"a = 1\n Or b = 3"_s));
    box.added(u"a = 1\n Or b = 3"_s, Connector::And, u"C"_s, u"a = 1\n Or b = 3\nAnd c = 4"_s);
    EXPECT_FALSE(box.termsOf(u"a = 1\n Or b = 3\nAnd c = 4"_s));
    // An emptied box starts afresh.
    box.added(u"  "_s, Connector::And, u"D"_s, u"d = 5"_s);
    ASSERT_TRUE(box.termsOf(u"d = 5"_s));
    EXPECT_EQ(joined(*box.termsOf(u"d = 5"_s)), u"D"_s);
    // A text set with its words, or as written by hand.
    box.set(u"(x)\nAnd y"_s, Terms{{Connector::None, u"X"_s}, {Connector::And, u"Y"_s}});
    EXPECT_EQ(joined(*box.termsOf(u"(x)\nAnd y"_s)), u"X y Y"_s);
    box.set(u"z"_s, std::nullopt);
    EXPECT_FALSE(box.termsOf(u"z"_s));
}

} // namespace
