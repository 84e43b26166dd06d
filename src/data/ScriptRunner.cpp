#include "ScriptRunner.h"

#include "PlatformText.h"
#include "ScriptTarget.h"
#include "data/ado/SqlTokens.h"

#include <array>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;
using ado::SqlTokens;
using platformtext::replaceNoCase;
using platformtext::trimBlanks;

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// A statement begins where one of these words of the script's own text begins: never inside a
// quoted text, a quoted name or a longer word.
constexpr std::array<QStringView, 11> keywords = {
    u"INSERT ",         u"DELETE ", u"UPDATE ",  u"CREATE ",      u"DROP ",    u"ALTER ",
    u"SET TRANSACTION", u"COMMIT",  u"ROLLBACK", u"IF NOT EXIST", u"IF EXIST",
};
// The keywords that end a word of their own; the others end in a blank, or ("IF EXIST") are
// the start of EXISTS.
constexpr std::array<bool, 11> wholeWord = {false, false, false, false, false, false,
                                            true,  true,  true,  false, false};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// A keyword is found only at a 1-based position of the remaining script below this mark.
constexpr qsizetype noKeyword = 1999999;

// DB_S_NORESULT (0x40EC9): the provider's note that a statement returned no rows, not a failure.
constexpr long noResultNote = 265929;

// Finds keywords in the normalised script as the runner consumes it from the front. The next
// occurrence of each keyword is remembered until the runner passes it, so a long script is read
// once per keyword instead of once per statement. The search runs on the script with its quoted
// texts and names masked.
class KeywordScanner {
public:
    explicit KeywordScanner(const QString& text) : text_(SqlTokens::masked(text)) {
        next_.fill(unknown);
    }

    // The first index >= from at which a keyword occurs wholly inside the remaining script
    // [base, limit) and before the no-keyword mark counted from base; -1 when there is none.
    qsizetype find(qsizetype from, qsizetype base, qsizetype limit) {
        qsizetype best = -1;
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            if (next_[k] != none && next_[k] < from) next_[k] = occurrence(k, from);
            const qsizetype at = next_[k];
            if (at < 0 || at + keywords[k].size() > limit || at - base + 1 >= noKeyword) continue;
            if (best < 0 || at < best) best = at;
        }
        return best;
    }

private:
    // The first occurrence of keyword k at or after `from` that is a word of its own.
    qsizetype occurrence(std::size_t k, qsizetype from) const {
        const QStringView keyword = keywords[k];
        for (qsizetype at = text_.indexOf(keyword, from, CI); at >= 0;
             at = text_.indexOf(keyword, at + 1, CI)) {
            const qsizetype after = at + keyword.size();
            if (at > 0 && isWordChar(text_[at - 1])) continue;
            if (wholeWord[k] && after < text_.size() && isWordChar(text_[after])) continue;
            return at;
        }
        return none;
    }

    static constexpr qsizetype unknown = -2;
    static constexpr qsizetype none = -1;
    const QString text_;
    std::array<qsizetype, keywords.size()> next_;
};

// Runs one statement; `inTransaction` follows the transaction that the script opens and closes.
void runStatement(const QString& statement, long& recordsAffected, ScriptTarget& target,
                  const StatementTranslator& translate, bool& inTransaction) {
    if (statement.compare(u"SET TRANSACTION"_s, CI) == 0) {
        target.BeginTrans();
        inTransaction = true;
        return;
    }
    if (statement.compare(u"COMMIT"_s, CI) == 0) {
        target.CommitTrans();
        inTransaction = false;
        return;
    }
    if (statement.compare(u"ROLLBACK"_s, CI) == 0) {
        target.RollbackTrans();
        inTransaction = false;
        return;
    }

    QString sql = translate(statement);
    FiltraSentenciaSQL(sql);
    if (trimBlanks(sql).isEmpty()) return;
    const long rows = target.Execute(sql);
    // The caller's count is a 32-bit number.
    const std::int64_t sum = std::int64_t(recordsAffected) + rows;
    if (sum > std::numeric_limits<std::int32_t>::max() ||
        sum < std::numeric_limits<std::int32_t>::min())
        platformtext::refuse(ErrorNumber::Overflow,
                             u"la cantidad de filas afectadas pasa de 32 bits"_s);
    recordsAffected = long(sum);
}

// The SQL Server script forms of one run of the script's own text.
QString normalizeCode(QStringView code) {
    const QString crlf = u"\r\n"_s;
    QString text = code.toString();
    text = replaceNoCase(text, u"SET NOCOUNT ON"_s, QString());
    text = replaceNoCase(text, u"SET NOCOUNT OFF"_s, QString());
    text = replaceNoCase(text, u" GO "_s, u" "_s);
    // The second pass finds nothing the first one left; it is kept as the suite's runner has it.
    text = replaceNoCase(text, crlf + u"GO "_s, u" "_s);
    text = replaceNoCase(text, crlf + u"GO "_s, u" "_s);
    text = replaceNoCase(text, crlf + u"GO"_s + crlf, u" "_s);
    text.replace(crlf, u" "_s);
    text.replace(u'\r', u' ');
    text = replaceNoCase(text, u"BEGIN TRANSACTION"_s, u"SET TRANSACTION"_s);
    text = replaceNoCase(text, u"BEGIN TRANS"_s, u"SET TRANSACTION"_s);
    text = replaceNoCase(text, u"COMMIT TRANSACTION"_s, u"COMMIT"_s);
    text = replaceNoCase(text, u"COMMIT TRANS"_s, u"COMMIT"_s);
    text = replaceNoCase(text, u"ROLLBACK TRANSACTION"_s, u"ROLLBACK"_s);
    return replaceNoCase(text, u"ROLLBACK TRANS"_s, u"ROLLBACK"_s);
}

} // namespace

QString FiltraSentenciaSQL(QString& statement) {
    const QString own = SqlTokens::masked(statement);
    if (own.contains(u"SET NOCOUNT"_s, CI) || own.contains(u"IF NOT EXIST"_s, CI))
        statement = QString();
    return statement;
}

void normalizeScript(QString& script) {
    // Comments go first: once the line breaks are blanks, a "--" comment would run on over the
    // statements after it.
    QString withoutComments;
    withoutComments.reserve(script.size());
    for (const SqlTokens::Piece& p : SqlTokens::split(script)) {
        if (p.kind == SqlTokens::Kind::Comment) {
            withoutComments += u' ';
        } else {
            withoutComments += p.of(script);
        }
    }
    script = SqlTokens::rewriteCode(withoutComments, normalizeCode);
}

void EjecutaScriptSQL(QString& script, long& RecordsAffected, ScriptTarget& target,
                      const StatementTranslator& translate) {
    normalizeScript(script);

    // The script is consumed through offsets into its normalised text: the remaining script is
    // text[base, limit), and the caller's variable receives it when the run ends, normally or
    // by an error.
    const QString text = script;
    KeywordScanner scanner(text);
    qsizetype base = 0;
    qsizetype limit = text.size();
    const auto remaining = [&] { return text.mid(base, limit - base); };

    // Each statement runs from its keyword to the character before the next keyword, and the
    // rest of the script is taken right after it. Text before the first keyword (blanks, a
    // SELECT) is not a statement and is passed over, as a script without any keyword is never
    // executed; cutting every statement at its own keyword means no part of a statement is lost
    // or run twice, whatever stands before the first one.
    bool inTransaction = false;
    try {
        for (;;) {
            const qsizetype start = scanner.find(base, base, limit);
            if (start < 0) break;
            const qsizetype next = scanner.find(start + 1, base, limit);
            const qsizetype end = next < 0 ? limit : next;
            runStatement(trimBlanks(text.mid(start, end - start)), RecordsAffected, target,
                         translate, inTransaction);

            base = end;
            while (limit > base && text[limit - 1] == u' ')
                --limit;
            while (base < limit && text[base] == u' ')
                ++base;
        }
    } catch (const RuntimeError& e) {
        script = remaining();
        if (!inTransaction) throw;
        // The script's transaction is undone, so a failure halfway leaves nothing half-written
        // and no lock held; the operator hears of it with the failure.
        try {
            target.RollbackTrans();
        } catch (const RuntimeError&) {
        }
        throw RuntimeError(
            e.number(),
            e.description() +
                u"\nNo quedó grabado nada de la transacción del script: se deshizo."_s,
            e.source());
    } catch (...) {
        script = remaining();
        throw;
    }
    script = remaining();

    if (target.ErrorCount() == 1 && target.ErrorNumber(0) == noResultNote) target.ClearErrors();
}
