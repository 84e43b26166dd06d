#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace ado {

// A statement cut into its own text (code) and the pieces that no rewriter may change: quoted
// texts ('...', a quote inside written twice), quoted names ("..." and [...], the closing
// character written twice inside) and comments ("--" to the end of the line, "/* ... */").
// Every statement rewriter of the program works through it, so that whatever a text or a name
// holds (quotes, keywords, table names, brackets) leaves the rewriter as it came. Never fails:
// a quote or comment left open runs to the end of the statement.
class SqlTokens {
public:
    enum class Kind { Code, Text, Name, Comment };
    struct Piece {
        Kind kind = Kind::Code;
        qsizetype start = 0;
        qsizetype length = 0;
        bool closed = true; // false: a quote or comment left open, running to the end

        qsizetype end() const { return start + length; }
        QStringView of(QStringView statement) const { return statement.mid(start, length); }
    };

    // The pieces of the statement, in order, covering all of it; consecutive pieces are never
    // both code.
    static std::vector<Piece> split(QStringView statement);

    // The statement with `rewrite` applied to every run of its own text; quoted texts, quoted
    // names and comments are copied between them as they stand.
    static QString rewriteCode(QStringView statement,
                               const std::function<QString(QStringView)>& rewrite);

    // The statement with every character of its quoted texts, quoted names and comments
    // (delimiters included) replaced by `hidden`, so that positions still match: what a search
    // finds in it belongs to the statement's own text.
    static QString masked(QStringView statement);
    static constexpr QChar hidden = u'\x01';

    // Appends a piece of a rewritten statement. Where a rewriter removed what stood between two
    // quoted pieces, or wrote a quote next to one, they would read as one piece with a doubled
    // quote inside: a blank keeps them apart.
    static void append(QString& out, QStringView piece);

    // The value of a quoted text or name: without its delimiters, the doubled closing character
    // written once. Code and comments come back as they stand.
    static QString unquoted(QStringView statement, const Piece& piece);
    // A name written as a double-quoted name, its double quotes doubled.
    static QString doubleQuoted(QStringView name);
};

} // namespace ado
