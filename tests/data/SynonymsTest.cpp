/*
 * Checks that SS_TSinonimos, given SQL text and an administrator flag, swaps the listed table
 * names for their synonyms. It swaps a name only where it follows from, from(, select, max(, a
 * comma or (for MA_CUENTAS alone) a brace, and is followed by the listed delimiters, in either
 * letter case. Longer or qualified names, other whitespace, quoted texts, bracketed or
 * double-quoted names and comments stay as written. A name marked with @Admin_ loses only the
 * mark, and with the flag set unmarked names are left alone too.
 */
#include "data/Synonyms.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each pair is a name as written in statements and the synonym expected in its place; the last
// synonym is not the name with a prefix, so the expected text cannot be built by prefixing alone.
const std::pair<QString, QString> rows[] = {
    {u"MA_CUENTAS"_s, u"SS_MA_CUENTAS"_s},
    {u"V_TA_DEPOSITO"_s, u"SS_V_TA_DEPOSITO"_s},
    {u"MV_ASIENTOS"_s, u"SS_MV_ASIENTOS"_s},
    {u"V_TA_FAMILIAS"_s, u"SS_V_TA_FAMILIAS"_s},
    {u"V_TA_CAJAS"_s, u"SS_V_TA_CAJAS"_s},
    {u"AC_CUENTASDIARIO"_s, u"SS_AC_CUENTASDIARIO"_s},
    {u"AC_CUENTASDIARIO_CCOSTO"_s, u"SS_AC_CUENTAS_DIARIO_CCOSTO"_s},
};

TEST(Synonyms, EveryNameInEveryPositionForAnOperator) {
    // Each pair is the text before and after a name, for example "select max(" + "v_ta_cajas" +
    // ".codigo)" must come back as "select max(SS_V_TA_CAJAS.codigo)".
    const std::pair<QString, QString> positions[] = {
        {u"select * from "_s, u" where"_s}, {u"select * from("_s, u" x)"_s},
        {u"select "_s, u".codigo"_s},       {u"select max("_s, u".codigo)"_s},
        {u"select a,"_s, u".codigo"_s},
    };
    for (const auto& [name, synonym] : rows) {
        for (const auto& [before, after] : positions) {
            // The lower-case spelling must give the same upper-case synonym, so matching ignores
            // letter case while the replacement keeps the synonym's spelling.
            for (const QString& written : {name, name.toLower()}) {
                EXPECT_EQ(SS_TSinonimos(before + written + after, false), before + synonym + after)
                    << written.toStdString();
            }
        }
        // The brace position belongs to MA_CUENTAS alone.
        const QString braced = u"{"_s + name + u".codigo}"_s;
        EXPECT_EQ(SS_TSinonimos(braced, false),
                  name == u"MA_CUENTAS"_s ? u"{SS_MA_CUENTAS.codigo}"_s : braced);
    }
}

TEST(Synonyms, OtherPositionsAndLongerNamesStayAsWritten) {
    // These put the name at the end of the text, before a comma, before a closing parenthesis,
    // before CR LF or a tab, inside a longer name or behind a schema prefix; each must come back
    // unchanged.
    for (const QString& sql : {u"select * from MA_CUENTAS"_s, u"select * from MA_CUENTAS, B"_s,
                               u"select * from (select * from MA_CUENTAS)"_s,
                               u"from MA_CUENTAS\r\nwhere"_s, u"from MA_CUENTAS_AUX where"_s,
                               u"from dbo.MA_CUENTAS where"_s, u"from MA_CUENTAS\twhere"_s}) {
        EXPECT_EQ(SS_TSinonimos(sql, false), sql);
    }
    // AC_CUENTASDIARIO is a prefix of AC_CUENTASDIARIO_CCOSTO, and each must get its own synonym,
    // so the shorter name must not match inside the longer one.
    EXPECT_EQ(SS_TSinonimos(
                  u"from AC_CUENTASDIARIO a join AC_CUENTASDIARIO_CCOSTO c on a.x = c.x"_s, false),
              u"from SS_AC_CUENTASDIARIO a join SS_AC_CUENTAS_DIARIO_CCOSTO c on a.x = c.x"_s);
}

TEST(Synonyms, MarkedNamesAndAdministrators) {
    for (bool admin : {false, true}) {
        // Whatever the flag, the @Admin_ mark is dropped and the name behind it is not replaced.
        EXPECT_EQ(SS_TSinonimos(u"select * from @Admin_V_TA_CAJAS where"_s, admin),
                  u"select * from V_TA_CAJAS where"_s);
        // Without the flag a marked lower-case name comes back in its listed upper-case spelling;
        // with the flag, as written after the mark.
        EXPECT_EQ(SS_TSinonimos(u"select * from @admin_ma_cuentas where"_s, admin),
                  admin ? u"select * from ma_cuentas where"_s
                        : u"select * from MA_CUENTAS where"_s);
    }
    const QString sql =
        u"select ma_cuentas.codigo from ma_cuentas join V_TA_CAJAS on (V_TA_CAJAS.id = 1)"_s;
    // With the flag set, unmarked names are not rewritten at all.
    EXPECT_EQ(SS_TSinonimos(sql, true), sql);
    // Without the flag, names after select, from, join and an opening parenthesis are all
    // replaced, including those followed by .codigo and .id.
    EXPECT_EQ(
        SS_TSinonimos(sql, false),
        u"select SS_MA_CUENTAS.codigo from SS_MA_CUENTAS join SS_V_TA_CAJAS on (SS_V_TA_CAJAS.id = 1)"_s);
}

TEST(Synonyms, QuotedTextsNamesAndCommentsStayAsWritten) {
    for (bool admin : {false, true}) {
        // Single-quoted texts, a double-quoted name, a bracketed name and a -- comment running to
        // CR LF each hide names and the mark from rewriting.
        const QString sql =
            u"update t set notas = ' MA_CUENTAS ', correo = 'x@Admin_y', n = '(V_TA_CAJAS.a' "
            "where \" MA_CUENTAS \" = [ MA_CUENTAS.x] -- @admin_ MA_CUENTAS \r\n"_s;
        EXPECT_EQ(SS_TSinonimos(sql, admin), sql);
    }
    // The statement's own names around them are still rewritten.
    EXPECT_EQ(SS_TSinonimos(u"select ' MA_CUENTAS ' from MA_CUENTAS where n='it''s MA_CUENTAS "
                            "' and @Admin_V_TA_CAJAS.x = 1"_s,
                            false),
              u"select ' MA_CUENTAS ' from SS_MA_CUENTAS where n='it''s MA_CUENTAS ' and "
              "V_TA_CAJAS.x = 1"_s);
}

} // namespace
