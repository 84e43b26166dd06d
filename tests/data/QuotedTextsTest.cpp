// Every statement rewriter of the data layer on random statements that hold random quoted texts
// and names: each text leaves it as it came.
#include "support/QuotedStatements.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(QuotedTexts, NoRewriterChangesAQuotedTextOrName) {
    ScopedLocale locale(ScopedLocale::argentina());
    std::mt19937 engine(20240527);
    quoted::RandomStatements random([&] { return unsigned(engine()); });
    for (int i = 0; i < 3000; ++i) {
        const quoted::Statement s = random.make();
        const QString broken = quoted::rewritersKeepQuotes(s, i % 2 == 0);
        ASSERT_TRUE(broken.isEmpty()) << broken.toStdString();
    }
}

} // namespace
