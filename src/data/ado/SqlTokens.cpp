#include "SqlTokens.h"

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// Where a quoted piece that starts at `at` with `open` ends (one past its closing character),
// or the statement's end when it is left open. The closing character written twice stays inside.
qsizetype quotedEnd(QStringView s, qsizetype at, QChar close, bool& closed) {
    qsizetype i = at + 1;
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i] == close) {
            // A doubled closing character is an escape, not the end of the piece. In 'it''s' the
            // inner '' is skipped.
            if (i + 1 < n && s[i + 1] == close) {
                i += 2;
                continue;
            }
            closed = true;
            return i + 1;
        }
        ++i;
    }
    // An unclosed piece runs to the end of the statement, marked closed = false.
    closed = false;
    return n;
}

} // namespace

std::vector<SqlTokens::Piece> SqlTokens::split(QStringView s) {
    std::vector<Piece> pieces;
    const qsizetype n = s.size();
    qsizetype codeStart = 0;
    // Emits only a stretch that is not empty, so two quoted pieces side by side leave no empty
    // Code piece between them.
    const auto flushCode = [&](qsizetype upTo) {
        if (upTo > codeStart) pieces.push_back({Kind::Code, codeStart, upTo - codeStart, true});
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        Piece piece;
        piece.start = i;
        qsizetype end = -1;
        if (c == u'\'' || c == u'"' || c == u'[') {
            piece.kind = c == u'\'' ? Kind::Text : Kind::Name;
            end = quotedEnd(s, i, c == u'[' ? QChar(u']') : c, piece.closed);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            piece.kind = Kind::Comment;
            // The line end stays the statement's: it ends the comment.
            end = i + 2;
            while (end < n && s[end] != u'\n' && s[end] != u'\r')
                ++end;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            piece.kind = Kind::Comment;
            const qsizetype close = s.indexOf(u"*/", i + 2);
            piece.closed = close >= 0;
            end = close >= 0 ? close + 2 : n;
        }
        // An ordinary character stays in the current code stretch.
        if (end < 0) {
            ++i;
            continue;
        }
        flushCode(i);
        piece.length = end - i;
        pieces.push_back(piece);
        i = end;
        codeStart = end;
    }
    flushCode(n);
    return pieces;
}

QString SqlTokens::rewriteCode(QStringView statement,
                               const std::function<QString(QStringView)>& rewrite) {
    QString out;
    out.reserve(statement.size());
    for (const Piece& p : split(statement)) {
        if (p.kind == Kind::Code) {
            append(out, rewrite(p.of(statement)));
        } else {
            append(out, p.of(statement));
        }
    }
    return out;
}

void SqlTokens::append(QString& out, QStringView piece) {
    if (!out.isEmpty() && !piece.isEmpty() && out.back() == piece.front() &&
        (piece.front() == u'\'' || piece.front() == u'"'))
        out += u' ';
    out += piece;
}

QString SqlTokens::masked(QStringView statement) {
    QString out = statement.toString();
    for (const Piece& p : split(statement)) {
        if (p.kind == Kind::Code) continue;
        // Replaces each character in place, so the result has the statement's length. Any index
        // found in it is valid in the statement.
        for (qsizetype i = p.start; i < p.end(); ++i)
            out[i] = hidden;
    }
    return out;
}

QString SqlTokens::unquoted(QStringView statement, const Piece& piece) {
    const QStringView text = piece.of(statement);
    if (text.isEmpty() || piece.kind == Kind::Code || piece.kind == Kind::Comment)
        return text.toString();
    const QChar close = text.front() == u'[' ? QChar(u']') : text.front();
    // A closed piece loses both quote characters; an unclosed one loses only the opening one. For
    // example, [a]]b] gives a]]b, then a]b.
    QString value = text.mid(1, text.size() - (piece.closed ? 2 : 1)).toString();
    value.replace(QString(2, close), QString(close));
    return value;
}

QString SqlTokens::doubleQuoted(QStringView name) {
    QString inner = name.toString();
    // Doubles any embedded quote: a"b becomes "a""b".
    inner.replace(u"\""_s, u"\"\""_s);
    return u'"' + inner + u'"';
}

} // namespace ado
