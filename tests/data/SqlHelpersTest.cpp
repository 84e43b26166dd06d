/*
 * Tests the SQL helpers: type-class checks over ADO type codes, given as a number or as a Variant;
 * SQLValue, which writes a value as literal text chosen by a marker argument; and the name
 * splitters, some of which cut the name they are given in place.
 */
#include "data/SqlHelpers.h"
#include "shared/RuntimeError.h"
#include "shared/Util.h"
#include "support/Errors.h"
#include "support/ScopedLocale.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SqlHelpers, TypeClasses) {
    // Each class accepts only its listed codes in these checks: 6 is currency, not numeric, and
    // 129 is not text.
    for (long code : {7, 133, 137, 134, 135, 64})
        EXPECT_TRUE(adodate(code)) << code;
    for (long code : {8, 201, 203, 200, 202, 130})
        EXPECT_TRUE(ADOText(code)) << code;
    for (long code : {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17})
        EXPECT_TRUE(ADONumeric(code)) << code;
    EXPECT_TRUE(ADOCurrency(6L));
    EXPECT_TRUE(ADOBoolean(11L));
    EXPECT_FALSE(ADOText(129L));
    EXPECT_FALSE(ADONumeric(6L));
    EXPECT_FALSE(ADONumeric(139L));
    EXPECT_FALSE(adodate(8L));
    EXPECT_FALSE(ADOBoolean(3L));

    // A Variant holding 7 or the text "202" counts as a code. 7.5, an empty Variant and null do
    // not, and text that is no number raises TypeMismatch.
    EXPECT_TRUE(adodate(Variant(7)));
    EXPECT_TRUE(ADOText(Variant(u"202"_s)));
    EXPECT_FALSE(adodate(Variant(7.5)));
    EXPECT_FALSE(ADONumeric(Variant()));
    EXPECT_FALSE(ADOCurrency(Variant::null()));
    EXPECT_EQ(errorOf([] { ADOBoolean(Variant(u"texto"_s)); }), ErrorNumber::TypeMismatch);
}

TEST(SqlHelpers, SqlValueLiterals) {
    ScopedLocale locale(ScopedLocale::argentina());
    Util util;
    const auto value = [&](const Variant& v, const QString& tipo) {
        return SQLValue(v, tipo, util).toString();
    };
    // With no marker the value becomes quoted text, and null becomes NULL.
    EXPECT_EQ(SQLValue(Variant(u"Juan"_s), util).toString(), u"'Juan'"_s);
    EXPECT_EQ(SQLValue(Variant(u"O'Brien"_s), util).toString(), u"'O'Brien'"_s);
    EXPECT_EQ(SQLValue(Variant::null(), util).toString(), u"NULL"_s);
    // The "'" marker quotes the value using the local comma decimal and a day-first date. "@"
    // writes a bare number with a dot, reading "1.234,56" under local rules, and gives 0 for empty
    // or null.
    EXPECT_EQ(value(Variant(12.5), u"'"_s), u"'12,5'"_s);
    EXPECT_EQ(value(Variant(QDateTime(QDate(2020, 2, 1), QTime(0, 0))), u"'"_s), u"'01/02/2020'"_s);
    EXPECT_EQ(value(Variant(12.5), u"@"_s), u"12.5"_s);
    EXPECT_EQ(value(Variant(u"1.234,56"_s), u"@"_s), u"1234.56"_s);
    EXPECT_EQ(value(Variant(-3), u"@"_s), u"-3"_s);
    EXPECT_EQ(value(Variant(), u"@"_s), u"0"_s);
    EXPECT_EQ(value(Variant::null(), u"@"_s), u"0"_s);
    // "#", or an empty marker, writes the text bare, and null becomes NULL.
    EXPECT_EQ(value(Variant(u"Juan"_s), u"#"_s), u"Juan"_s);
    EXPECT_EQ(value(Variant(u"Juan"_s), QString()), u"Juan"_s);
    EXPECT_EQ(value(Variant::null(), u"#"_s), u"NULL"_s);
}

// stSTF cuts the name it is given in place, so each call's result depends on the calls before it.
// A name without a dot gives InvalidCall for part 0, while -1 returns it whole.
TEST(SqlHelpers, NameParts) {
    QString name = u"dbo.TABLA.CAMPO"_s;
    EXPECT_EQ(stSTF(name, 1), u"TABLA.CAMPO"_s);
    EXPECT_EQ(name, u"TABLA.CAMPO"_s);
    name = u"dbo.TABLA.CAMPO"_s;
    EXPECT_EQ(stSTF(name, 0), u"TABLA.CAMPO"_s);
    EXPECT_EQ(stSTF(name, 1), u"CAMPO"_s);
    EXPECT_EQ(stSTF(name, 0), u"TABLA"_s);
    EXPECT_EQ(name, u"TABLA.CAMPO"_s);
    name = u"TABLA"_s;
    EXPECT_EQ(stSTF(name, -1), u"TABLA"_s);
    EXPECT_EQ(errorOf([&] { stSTF(name, 0); }), ErrorNumber::InvalidCall);

    name = u"dbo.TABLA"_s;
    // The owner is cut from the variable itself, so a second call finds nothing more to remove.
    EXPECT_EQ(StripOwner(name), u"TABLA"_s);
    EXPECT_EQ(StripOwner(name), u"TABLA"_s);
    EXPECT_EQ(name, u"TABLA"_s);

    // Brackets are added only to a name with a blank that does not already start with a bracket.
    EXPECT_EQ(AddBrackets(u"Mi Tabla"_s), u"[Mi Tabla]"_s);
    EXPECT_EQ(AddBrackets(u"Tabla"_s), u"Tabla"_s);
    EXPECT_EQ(AddBrackets(u"[Mi Tabla"_s), u"[Mi Tabla"_s);
    // StripBrackets drops both the first and the last character whenever the text starts with "[",
    // which is why "[Mi Tabla" loses its last letter; "[" alone gives InvalidCall.
    EXPECT_EQ(StripBrackets(u"[Mi Tabla]"_s), u"Mi Tabla"_s);
    EXPECT_EQ(StripBrackets(u"[Mi Tabla"_s), u"Mi Tabl"_s);
    EXPECT_EQ(StripBrackets(u"[]"_s), QString());
    EXPECT_EQ(StripBrackets(u"Tabla]"_s), u"Tabla]"_s);
    EXPECT_EQ(errorOf([] { StripBrackets(u"["_s); }), ErrorNumber::InvalidCall);
    // The character before "->" goes too, so the blank is lost in "CLIENTES ->SRV01" but the S
    // goes in "CLIENTES->SRV01". A leading "->" gives InvalidCall.
    EXPECT_EQ(StripConnect(u"CLIENTES ->SRV01"_s), u"CLIENTES"_s);
    EXPECT_EQ(StripConnect(u"CLIENTES->SRV01"_s), u"CLIENTE"_s);
    EXPECT_EQ(StripConnect(u"A->X"_s), QString());
    EXPECT_EQ(StripConnect(u"CLIENTES"_s), u"CLIENTES"_s);
    EXPECT_EQ(errorOf([] { StripConnect(u"->X"_s); }), ErrorNumber::InvalidCall);

    // The folder is cut at the last backslash or slash; a name without one, or an empty one, gives
    // an empty result.
    EXPECT_EQ(StripFileName(u"C:\\Suite\\datos\\consultas.qln"_s), u"C:\\Suite\\datos"_s);
    EXPECT_EQ(StripFileName(u"C:\\Suite\\"_s), u"C:\\Suite"_s);
    EXPECT_EQ(StripFileName(u"/opt/suite/consultas.qln"_s), u"/opt/suite"_s);
    EXPECT_EQ(StripFileName(u"consultas.qln"_s), QString());
    EXPECT_EQ(StripFileName(QString()), QString());
}

} // namespace
