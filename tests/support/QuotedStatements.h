#pragma once

// Random statements of the suite's dialect that hold random quoted texts and names, and the
// property every statement rewriter keeps: a quoted text leaves it with the same characters, the
// same letter case, inside its quotes, in its place among the others. Header only, so that the
// normal tests and the fuzz target share it (they link the rewriters themselves).
#include "data/OracleDialect.h"
#include "data/ScriptRunner.h"
#include "data/ScriptTarget.h"
#include "data/Synonyms.h"
#include "data/ado/SqlDialect.h"
#include "data/ado/SqlTokens.h"
#include "shared/RuntimeError.h"
#include "shared/Util.h"
#include "shared/Variant.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <functional>

namespace quoted {

using namespace Qt::StringLiterals;

struct Statement {
    QString sql;
    QStringList texts; // the values of its quoted texts, in order
    QStringList names; // the values of its quoted names, in order
};

// Builds statements from a source of random numbers (a seeded engine, or a fuzzer's bytes).
class RandomStatements {
public:
    explicit RandomStatements(std::function<unsigned()> next) : next_(std::move(next)) {}

    Statement make() {
        Statement s;
        const unsigned items = 1 + next_() % 30;
        for (unsigned i = 0; i < items; ++i) {
            const unsigned kind = next_() % 10;
            // Two quoted pieces side by side would read as one with a doubled quote inside.
            if (kind < 3 && !s.sql.isEmpty() && QStringView(u"'\"]").contains(s.sql.back()))
                s.sql += u' ';
            if (kind < 2) {
                const QString value = content(false);
                s.texts << value;
                s.sql += (next_() % 8 == 0 ? u"N'"_s : u"'"_s) +
                         QString(value).replace(u"'"_s, u"''"_s) + u'\'';
            } else if (kind < 3) {
                const QString value = content(true);
                s.names << value;
                if (next_() % 2 == 0) {
                    s.sql += u'"' + QString(value).replace(u"\""_s, u"\"\""_s) + u'"';
                } else {
                    s.sql += u'[' + QString(value).replace(u"]"_s, u"]]"_s) + u']';
                }
            } else {
                s.sql += pick(code);
            }
        }
        return s;
    }

private:
    static constexpr std::array<const char16_t*, 58> code = {
        u"SELECT ",
        u"select top 5 ",
        u"TOP 3 ",
        u"top ",
        u"* ",
        u"FROM ",
        u"from ",
        u"T ",
        u"MA_CUENTAS ",
        u"(MA_CUENTAS.",
        u",V_TA_CAJAS.",
        u"{MA_CUENTAS.",
        u"@Admin_",
        u"@Admin_MA_CUENTAS ",
        u"V_MA_ARTICULOS ",
        u" WHERE ",
        u"where ",
        u"FECHA ",
        u"FECHA>= ",
        u">= ",
        u"= ",
        u"<>",
        u"(",
        u")",
        u", ",
        u"LEN(",
        u" len (",
        u"charindex(",
        u"Charindex ",
        u"getdate() ",
        u"ISNULL(",
        u" GROUP BY ",
        u" ORDER BY ",
        u"AND ",
        u"OR ",
        u"LIKE ",
        u"INSERT INTO T VALUES (",
        u"UPDATE T SET ",
        u"DELETE FROM T ",
        u"COMMIT ",
        u"ROLLBACK ",
        u"BEGIN TRANSACTION ",
        u"SET NOCOUNT ON ",
        u"IF NOT EXISTS ",
        u"IF EXISTS ",
        u"\r\nGO\r\n",
        u" GO ",
        u"\r\n",
        u"dbo.",
        u"#1/2/2020# ",
        u"1 ",
        u"x ",
        u" ",
        u"-- nota\r\n",
        u"/* it's */ ",
        u"ALTER TABLE T ",
        u"SELECT DISTINCT TOP (2) ",
        u"n = ",
    };
    static constexpr std::array<const char16_t*, 44> pieces = {
        u"a",
        u"Z",
        u"ñ",
        u"É",
        u"7",
        u"'",
        u"\"",
        u"[",
        u"]",
        u" ",
        u"  ",
        u"\r",
        u"\n",
        u"-",
        u"*",
        u"/",
        u"#",
        u"%",
        u";",
        u"@",
        u".",
        u"top ",
        u" WHERE ",
        u"MA_CUENTAS ",
        u"(V_TA_CAJAS.",
        u"DELETE ",
        u"@Admin_",
        u"--",
        u"/*",
        u"*/",
        u"GO",
        u"\r\nGO\r\n",
        u"len(",
        u"1/2/2020",
        u"COMMIT",
        u"SET NOCOUNT ON",
        u"IF NOT EXISTS",
        u"V_MA_ARTICULOS",
        u"BEGIN TRANS",
        u"charindex(",
        u"FECHA >= ",
        u" GROUP BY ",
        u"#1/2/2020#",
        u"getdate()",
    };

    template <std::size_t N> QString pick(const std::array<const char16_t*, N>& from) {
        return QString::fromUtf16(from[next_() % N]);
    }

    QString content(bool name) {
        // Now and then a whole date, which the Oracle dialect may turn into TO_DATE.
        if (!name && next_() % 12 == 0) return next_() % 2 ? u"1/2/2020"_s : u"13/02/2020"_s;
        QString value;
        const unsigned length = next_() % 8;
        for (unsigned i = 0; i < length; ++i)
            value += pick(pieces);
        // A name is one line: the dialects never meet names across lines.
        if (name) value.remove(u'\r').remove(u'\n');
        return value;
    }

    std::function<unsigned()> next_;
};

// The values of the quoted texts (or names) of a statement, in order. `allClosed` is cleared
// when one of them is left open.
inline QStringList values(const QString& sql, ado::SqlTokens::Kind kind,
                          bool* allClosed = nullptr) {
    QStringList out;
    for (const ado::SqlTokens::Piece& p : ado::SqlTokens::split(sql)) {
        if (p.kind != kind) continue;
        if (!p.closed && allClosed) *allClosed = false;
        out << ado::SqlTokens::unquoted(sql, p);
    }
    return out;
}

using Same = std::function<bool(const QString& expected, const QString& found)>;

inline bool identical(const QString& expected, const QString& found) {
    return expected == found;
}

inline bool anyCase(const QString& expected, const QString& found) {
    return expected.compare(found, Qt::CaseInsensitive) == 0;
}

// Whether every expected value has a value of its own among `found`: in the same order when
// `exact`, with nothing else besides; otherwise anywhere, other values (which a rewriter added,
// or a clause it moved) standing between them.
inline bool kept(const QStringList& expected, const QStringList& found, bool exact,
                 const Same& same) {
    if (exact) {
        if (expected.size() != found.size()) return false;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (!same(expected[i], found[i])) return false;
        }
        return true;
    }
    std::vector<bool> used(std::size_t(found.size()), false);
    for (const QString& e : expected) {
        qsizetype at = 0;
        while (at < found.size() && (used[std::size_t(at)] || !same(e, found[at])))
            ++at;
        if (at == found.size()) return false;
        used[std::size_t(at)] = true;
    }
    return true;
}

// The Oracle dialect writes a text that reads as a date as TO_DATE of the day-first date.
inline bool sameOrOracleDate(const QString& expected, const QString& found) {
    if (expected == found) return true;
    QDateTime date;
    return readLocaleDate(expected, date) && found == date.date().toString(u"dd/MM/yyyy"_s);
}

// Checks one rewritten text against its statement: its texts and names kept, none of them left
// open. Returns what broke, empty when nothing did.
inline QString check(const char* rewriter, const Statement& s, const QString& out, bool exact,
                     const Same& sameText = identical, const Same& sameName = identical) {
    bool closed = true;
    const QStringList texts = values(out, ado::SqlTokens::Kind::Text, &closed);
    const QStringList names = values(out, ado::SqlTokens::Kind::Name, &closed);
    const bool textsKept = kept(s.texts, texts, exact, sameText);
    const bool namesKept = kept(s.names, names, exact, sameName);
    if (closed && textsKept && namesKept) return {};
    return QString::fromUtf8(rewriter) + u": "_s + (closed ? QString() : u"a quote left open; "_s) +
           (textsKept ? QString() : u"texts changed; "_s) +
           (namesKept ? QString() : u"names changed; "_s) + u"in: "_s + s.sql + u"\nout: "_s + out;
}

// A script target that keeps what it is given to run.
class KeepingTarget final : public ScriptTarget {
public:
    void BeginTrans() override {}
    void CommitTrans() override {}
    void RollbackTrans() override {}
    long Execute(const QString& statement) override {
        executed += statement + u"\n"_s;
        return 1;
    }
    long ErrorCount() const override { return 0; }
    long ErrorNumber(long) const override { return 0; }
    void ClearErrors() override {}

    QString executed;
};

// Runs every statement rewriter of the data layer on the statement and returns what broke the
// property, empty when nothing did. A rewriter's RuntimeError is its documented way to refuse a
// text and breaks nothing.
inline QString rewritersKeepQuotes(const Statement& s, bool admin) {
    using ado::Dialect;
    const Util util;
    // Owners ("[dbo].") are the one name the SQLite and PostgreSQL steps drop.
    Statement withoutOwners = s;
    withoutOwners.names.removeIf([](const QString& n) { return anyCase(u"dbo"_s, n); });
    QString broken;
    const auto note = [&](const QString& what) {
        if (broken.isEmpty()) broken = what;
    };

    note(check("SS_TSinonimos", s, SS_TSinonimos(s.sql, admin), true));
    note(check("withoutAdminMarkers", s, withoutAdminMarkers(s.sql), true));
    for (Dialect d : {Dialect::SqlServer, Dialect::SQLite, Dialect::PostgreSQL}) {
        note(check("ORACLE_Dicc off Oracle", s, ORACLE_Dicc(s.sql, d, util), true));
        const QString driver = ado::SqlDialect::toDriverSql(d, s.sql);
        if (d == Dialect::SqlServer) {
            note(check("SqlDialect SQL Server", s, driver, false));
        } else {
            // PostgreSQL writes names in lower case, as it keeps unquoted ones.
            note(check("SqlDialect", withoutOwners, driver, false, identical,
                       d == Dialect::PostgreSQL ? Same(anyCase) : Same(identical)));
        }
    }
    try {
        note(check("ORACLE_Dicc", s, ORACLE_Dicc(s.sql, Dialect::Oracle, util), false,
                   sameOrOracleDate));
    } catch (const RuntimeError&) {
    }
    for (bool translated : {false, true}) {
        KeepingTarget target;
        QString script = s.sql;
        long records = 0;
        try {
            EjecutaScriptSQL(script, records, target, [&](const QString& statement) {
                return translated ? ORACLE_Dicc(statement, Dialect::Oracle, util) : statement;
            });
        } catch (const RuntimeError&) {
        }
        // The statements run hold the script's texts, whole; a statement dropped (a guard, SET
        // NOCOUNT) takes its own with it.
        bool closed = true;
        QStringList texts = values(target.executed, ado::SqlTokens::Kind::Text, &closed);
        // The format of the TO_DATE calls the Oracle dialect writes.
        if (translated) texts.removeAll(u"DD/MM/YYYY"_s);
        const QStringList& expected = s.texts;
        if (!closed || !kept(texts, expected, false,
                             translated ? Same([](const QString& f, const QString& e) {
                                 return sameOrOracleDate(e, f);
                             })
                                        : Same(identical)))
            note(QString::fromUtf8(translated ? "script runner on Oracle" : "script runner") +
                 u": texts changed; in: "_s + s.sql + u"\nran: "_s + target.executed);
    }
    return broken;
}

} // namespace quoted
