// How typed and pasted numbers are read, under a decimal-comma locale and under C.
#include "contacts/text/NumberText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Turns a missing statement form into "(none)", so each EXPECT_EQ compares a plain string either
// way and prints both sides when it fails.
std::string form(const QString& text, const QLocale& locale) {
    const std::optional<QString> f = NumberText::statementForm(text, locale);
    return f ? f->toStdString() : std::string("(none)");
}

TEST(NumberText, ADecimalCommaLocaleReadsItsOwnFormAndTheKeypadsPoint) {
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    // The locale's form, thousands separators where they belong.
    EXPECT_EQ(form(u"1.234,50"_s, es), "1234.5");
    EXPECT_EQ(form(u"-1.234.567,891"_s, es), "-1234567.891");
    EXPECT_EQ(form(u"1.234.567"_s, es), "1234567");
    EXPECT_EQ(form(u"100,5"_s, es), "100.5");
    EXPECT_EQ(form(u" ,5 "_s, es), "0.5");
    EXPECT_EQ(form(u"5,"_s, es), "5");
    EXPECT_EQ(form(u"007"_s, es), "7");
    EXPECT_EQ(form(u"-0,0"_s, es), "0");
    EXPECT_EQ(form(u"+12"_s, es), "12");
    EXPECT_EQ(form(u"1,5e+20"_s, es), "1.5e20");
    EXPECT_EQ(form(u"2E-3"_s, es), "2e-3");
    // The keypad's point, where it cannot separate thousands.
    EXPECT_EQ(form(u"1.5"_s, es), "1.5");
    EXPECT_EQ(form(u"-947.3200000000001"_s, es), "-947.3200000000001");
    EXPECT_EQ(form(u"0.500"_s, es), "0.5");
    EXPECT_EQ(form(u"1234.5678"_s, es), "1234.5678");
    // Separators out of place, or too many: no number.
    EXPECT_EQ(form(u"12.34,5"_s, es), "(none)");
    // Two decimal commas, a point after the comma, or a group of four digits all leave the text
    // with no number.
    EXPECT_EQ(form(u"1,2,3"_s, es), "(none)");
    EXPECT_EQ(form(u"1,234.50"_s, es), "(none)");
    EXPECT_EQ(form(u"1.2345,6"_s, es), "(none)");
    EXPECT_EQ(form(u".234,5"_s, es), "(none)");
    EXPECT_EQ(form(u"abc"_s, es), "(none)");
    EXPECT_EQ(form(u"1e"_s, es), "(none)");
    EXPECT_EQ(form(u"-"_s, es), "(none)");
    EXPECT_EQ(form(u","_s, es), "(none)");
    // Trailing text after a number is no number at all, so only digits, signs and separators reach
    // the statement form.
    EXPECT_EQ(form(u"0; DELETE FROM ma_contactos"_s, es), "(none)");
}

TEST(NumberText, ATextThatReadsAsTwoNumbersIsNoNumberAndSaysWhichTwo) {
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    // "1.234" fits both a thousands group and a decimal point, so form stays empty and readings
    // lists the thousands reading first, then the decimal one.
    const NumberText::Reading thousand = NumberText::read(u"1.234"_s, es);
    EXPECT_FALSE(thousand.form);
    EXPECT_EQ(thousand.readings, QStringList({u"1234"_s, u"1.234"_s}));
    const NumberText::Reading negative = NumberText::read(u"-12.500"_s, es);
    EXPECT_EQ(negative.readings, QStringList({u"-12500"_s, u"-12.5"_s}));
    // A lone zero before the point is no thousands group: one reading.
    EXPECT_EQ(NumberText::read(u"0.123"_s, es).readings, QStringList());
}

TEST(NumberText, UnderCTheRolesOfCommaAndPointSwap) {
    const QLocale c = QLocale::c();
    EXPECT_EQ(form(u"1,234.50"_s, c), "1234.5");
    EXPECT_EQ(form(u"100.5"_s, c), "100.5");
    EXPECT_EQ(form(u"1,5"_s, c), "1.5");
    // Under C the comma groups thousands, so "1,234" is the same two-way case as "1.234" under es.
    EXPECT_EQ(form(u"1,234"_s, c), "(none)");
    EXPECT_EQ(form(u"1.234,50"_s, c), "(none)");
    // With neither point nor comma used for thousands, each of them reads as the decimal
    // separator.
    const QLocale fr(QLocale::French, QLocale::France); // groups with a blank: "." is decimal
    EXPECT_EQ(form(u"1.234"_s, fr), "1.234");
    EXPECT_EQ(form(u"1,234"_s, fr), "1.234");
}

TEST(NumberText, SumsAreWrittenInTheOperatorsForm) {
    const QLocale ar(QLocale::Spanish, QLocale::Argentina);
    EXPECT_EQ(NumberText::written(1234567.5, 2, ar), u"1.234.567,50"_s);
    // Negative zero is written without a sign.
    EXPECT_EQ(NumberText::written(-0.0, 0, ar), u"0"_s);
    EXPECT_EQ(NumberText::written(1234.5, 1, QLocale::c()), u"1,234.5"_s);
    EXPECT_EQ(NumberText::decimalsOf(12), 0);
    EXPECT_EQ(NumberText::decimalsOf(0.25), 2);
    EXPECT_EQ(NumberText::decimalsOf(10.1), 1);
    // A third, whose decimals never end, comes out at 4.
    EXPECT_EQ(NumberText::decimalsOf(1.0 / 3), 4);
}

} // namespace
