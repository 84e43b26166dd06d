// The statement tokenizer every rewriter stands on.
#include "data/ado/SqlTokens.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

using ado::SqlTokens;
using namespace Qt::StringLiterals;

namespace {

// Each piece written as kind letter, "=", its text ("!" after an open one).
QString described(const QString& sql) {
    QStringList out;
    for (const SqlTokens::Piece& p : SqlTokens::split(sql)) {
        // The letters follow the order of SqlTokens::Kind, as the expectations below bear out:
        // code, quoted text, quoted name, comment. The cast indexes straight into this table.
        static const char16_t kinds[] = {u'c', u't', u'n', u'r'};
        out << QChar(kinds[int(p.kind)]) + u"="_s + p.of(sql).toString() +
                   (p.closed ? u""_s : u"!"_s);
    }
    // An empty statement yields no pieces, so the result is the empty string.
    return out.join(u'|');
}

TEST(SqlTokens, TextsNamesAndCommentsAreCutWhole) {
    EXPECT_EQ(described(u"select 'it''s', \"a\"\"b\", [c]]d] from t"_s),
              u"c=select |t='it''s'|c=, |n=\"a\"\"b\"|c=, |n=[c]]d]|c= from t"_s);
    // A line comment stops before its line break, which stays in the code. Quotes and brackets
    // inside comments open nothing.
    EXPECT_EQ(described(u"a -- it's [x]\r\nb /* 'y' */c--"_s),
              u"c=a |r=-- it's [x]|c=\r\nb |r=/* 'y' */|c=c|r=--"_s);
    // What is left open runs to the end.
    EXPECT_EQ(described(u"a = 'x''"_s), u"c=a = |t='x''!"_s);
    // An unclosed bracket name swallows everything after it, comment opener included.
    EXPECT_EQ(described(u"[a /* b"_s), u"n=[a /* b!"_s);
    EXPECT_EQ(described(u"a /* b"_s), u"c=a |r=/* b!"_s);
    EXPECT_EQ(described(QString()), QString());
    // A lone "-" or "/" is the statement's own.
    EXPECT_EQ(described(u"a - b / c"_s), u"c=a - b / c"_s);
}

TEST(SqlTokens, MaskKeepsPositionsAndValuesLoseTheirQuoting) {
    const QString sql = u"x 'top ' [y] \"z\" -- w"_s;
    const QString mask = SqlTokens::masked(sql);
    ASSERT_EQ(mask.size(), sql.size());
    // Each quoted piece, its quotes or comment marker included, turns into as many hidden
    // characters: 'top ' is six.
    EXPECT_EQ(mask, u"x "_s + QString(6, SqlTokens::hidden) + u' ' + QString(3, SqlTokens::hidden) +
                        u' ' + QString(3, SqlTokens::hidden) + u' ' +
                        QString(4, SqlTokens::hidden));
    // Only code pieces pass through the function: x is upper-cased while the quoted pieces and the
    // comment keep their case.
    EXPECT_EQ(SqlTokens::rewriteCode(sql, [](QStringView c) { return c.toString().toUpper(); }),
              u"X 'top ' [y] \"z\" -- w"_s);

    const QString values = u"'it''s' \"a\"\"b\" [c]]d] 'open''"_s;
    QStringList unquoted;
    for (const SqlTokens::Piece& p : SqlTokens::split(values)) {
        if (p.kind != SqlTokens::Kind::Code) unquoted << SqlTokens::unquoted(values, p);
    }
    // The open text 'open'' keeps its doubled quote as one letter and, having no closing quote,
    // loses only its opening one.
    EXPECT_EQ(unquoted, QStringList({u"it's"_s, u"a\"b"_s, u"c]d"_s, u"open'"_s}));
    EXPECT_EQ(SqlTokens::doubleQuoted(u"a\"b"_s), u"\"a\"\"b\""_s);
}

} // namespace
