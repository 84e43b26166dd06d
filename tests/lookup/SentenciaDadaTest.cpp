// The lookup's rewriting of a given statement on random statements with random quoted texts.
#include "lookup/SentenciaConsulta.h"
#include "support/QuotedStatements.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(SentenciaDada, TheViewIsRenamedOnlyOutsideQuotedTexts) {
    // A fixed case first: the view name after FROM gains the T, while the same name inside the
    // quoted LIKE pattern stays as typed.
    EXPECT_EQ(SentenciaConsulta::sentenciaDada(
                  QStringLiteral("select * from V_MA_ARTICULOS where d like '%V_MA_ARTICULOS%'")),
              QStringLiteral("select * from VT_MA_ARTICULOS where d like '%V_MA_ARTICULOS%'"));
    // A fixed seed gives the same 2000 random statements on every run, so a failing one comes
    // back; check answers an empty text when the rewrite holds.
    std::mt19937 engine(7);
    quoted::RandomStatements random([&] { return unsigned(engine()); });
    for (int i = 0; i < 2000; ++i) {
        const quoted::Statement s = random.make();
        const QString broken =
            quoted::check("sentenciaDada", s, SentenciaConsulta::sentenciaDada(s.sql), true);
        ASSERT_TRUE(broken.isEmpty()) << broken.toStdString();
    }
}

} // namespace
