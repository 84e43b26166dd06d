/*
 * Builds and rewrites the text of filter criteria: value literals fitted to the field's kind,
 * conditions taken from a cell, the grouping of condition lines joined by And or Or, and LIKE
 * adjustments. A small tokenizer, pieces, splits a criterion into quoted texts, quoted names,
 * words and single other characters, so the balance check in agrupado, likeSinMayusculas and
 * likeSinComodin never look inside quotes. criterionValue is where a typed value becomes a
 * statement literal; selectionCondition builds on it and returns nothing rather than put a value
 * that does not read into the statement.
 */
#include "contacts/text/FilterText.h"

#include "contacts/text/NumberText.h"
#include "data/PlatformText.h"
#include "data/ado/AdoTypes.h"
#include "data/ado/RowStore.h"

#include <QLocale>
#include <QRegularExpression>
#include <vector>

namespace FilterText {

namespace {

// A criterion cut into the pieces its rewriting must tell apart: quoted texts ('...'), quoted
// names ("..." and [...]), words, and everything else one character at a time.
struct Piece {
    enum Kind { Text, Name, Word, Other } kind;
    QStringView text;
    bool closed = true; // a quoted piece whose quote is closed
};

std::vector<Piece> pieces(QStringView s) {
    std::vector<Piece> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // A single quote opens a text, and a double quote or "[" opens a name; a bracketed name
        // closes at "]".
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar end = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                if (s[j] == end) {
                    // A doubled quote stands for one inside the text.
                    if (j + 1 < s.size() && s[j + 1] == end) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            // An unclosed quote runs to the end of the string and is kept as one piece marked
            // open, which whole then rejects.
            out.push_back({c == u'\'' ? Piece::Text : Piece::Name, s.mid(i, j - i), closed});
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            out.push_back({Piece::Word, s.mid(i, j - i)});
            i = j;
        } else {
            // Blanks, operators and parentheses each become their own one-character piece.
            out.push_back({Piece::Other, s.mid(i, 1)});
            ++i;
        }
    }
    return out;
}

bool isLike(const Piece& p) {
    return p.kind == Piece::Word && p.text.compare(u"like", Qt::CaseInsensitive) == 0;
}

// True when the condition leaves no quote and no parenthesis open.
bool whole(QStringView condition) {
    int depth = 0;
    for (const Piece& p : pieces(condition)) {
        if (!p.closed) return false;
        if (p.kind != Piece::Other) continue;
        if (p.text == u"(") ++depth;
        // A ")" before its "(" fails at once, even if the counts balance later.
        if (p.text == u")" && --depth < 0) return false;
    }
    return depth == 0;
}

} // namespace

QString ConCorchetes(const QString& name) {
    if (name.startsWith(u'[')) return name;
    // Only these characters call for brackets; a name with other punctuation comes back bare.
    for (QChar c : {QChar(u' '), QChar(u'-'), QChar(u'Ñ'), QChar(u'ñ'), QChar(u'º')}) {
        if (name.contains(c)) return u'[' + name + u']';
    }
    return name;
}

QString FormatoFecha(const QString& value) {
    QDateTime dt;
    // A date that does not read gives "", which criterionValue takes as no date.
    if (!readLocaleDate(value, dt)) return {};
    return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString ReemplazaCar(const QString& text, const QString& character, const QString& replacement) {
    if (character.isEmpty()) return text;
    QString result = text;
    // Replacement ignores case, so replacing "a" also replaces "A".
    return result.replace(character, replacement, Qt::CaseInsensitive);
}

QString EliminaCar(const QString& Texto, const QString& Car, const QString& Car1,
                   const QString& Car2) {
    QString result = Texto;
    for (const QString* c : {&Car, &Car1, &Car2}) {
        // Empty arguments, the defaults, are skipped.
        if (!c->isEmpty()) result.remove(*c, Qt::CaseInsensitive);
    }
    return result;
}

QString FieldVal(const Variant& recFieldVal) {
    return recFieldVal.toDisplayString();
}

QString criterio(const QString& boxText) {
    // A criterion ending in a line break keeps its two blanks where the break was.
    QString result = platformtext::trimBlanks(boxText);
    result = ReemplazaCar(result, QString(QChar(10)), QStringLiteral(" "));
    return ReemplazaCar(result, QString(QChar(13)), QStringLiteral(" "));
}

std::optional<QString> criterionValue(long adoType, const QString& value, const QString& op,
                                      ado::Dialect dialect) {
    using Kind = ado::RowStore::CellKind;
    const auto quoted = [&] {
        // Each quote in the value is doubled: O'Neil becomes " 'O''Neil'".
        return QStringLiteral(" '") + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    // A pattern is a text whatever the field holds.
    if (op.trimmed().compare(u"like", Qt::CaseInsensitive) == 0) return quoted();
    // A negative type, meaning not known, is treated as text, so the value is quoted.
    switch (adoType < 0 ? Kind::Text : ado::RowStore::kindOf(adoType)) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Currency: {
        // NumberText gives the statement form, such as 100.5 for "100,5"; a number that does not
        // read returns nothing.
        const std::optional<QString> number = NumberText::statementForm(value);
        if (!number) return std::nullopt;
        return u' ' + *number;
    }
    case Kind::Date: {
        const QString date = FormatoFecha(value);
        if (date.isEmpty()) return std::nullopt;
        // Dates are written between hashes, for example " #03/04/2005#".
        return QStringLiteral(" #") + date + u'#';
    }
    case Kind::Boolean: {
        const QString t = value.trimmed();
        static const QStringList yes = {QStringLiteral("Verdadero"), QStringLiteral("True"),
                                        QStringLiteral("Sí"),        QStringLiteral("Si"),
                                        QStringLiteral("1"),         QStringLiteral("-1")};
        static const QStringList no = {QStringLiteral("Falso"), QStringLiteral("False"),
                                       QStringLiteral("No"), QStringLiteral("0")};
        // Matching ignores case, so "sí", "TRUE" and "-1" all mean yes; a text in neither list
        // returns nothing.
        const bool isYes = yes.contains(t, Qt::CaseInsensitive);
        if (!isYes && !no.contains(t, Qt::CaseInsensitive)) return std::nullopt;
        // PostgreSQL's boolean takes no number; the others keep a yes/no as 1 or 0.
        if (dialect == ado::Dialect::PostgreSQL)
            return isYes ? QStringLiteral(" TRUE") : QStringLiteral(" FALSE");
        return isYes ? QStringLiteral(" 1") : QStringLiteral(" 0");
    }
    case Kind::Text:
        break;
    }
    return quoted();
}

QString expectedValue(long adoType) {
    using Kind = ado::RowStore::CellKind;
    // A type that is not known gets no hint, as text fields do.
    if (adoType < 0) return {};
    switch (ado::RowStore::kindOf(adoType)) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Currency:
        return QStringLiteral("un número, como 1234") + QLocale().decimalPoint() +
               QStringLiteral("50");
    case Kind::Date:
        return QLocale().dateFormat(QLocale::ShortFormat).startsWith(u'M')
                   ? QStringLiteral("una fecha con la forma mm/dd/aaaa")
                   : QStringLiteral("una fecha con la forma dd/mm/aaaa");
    case Kind::Boolean:
        return QStringLiteral("Verdadero o Falso");
    case Kind::Text:
        break;
    }
    return {};
}

std::optional<QString> selectionCondition(const QString& field, long adoType,
                                          const std::optional<QString>& value, Selection how,
                                          ado::Dialect dialect) {
    using Kind = ado::RowStore::CellKind;
    const Kind kind = adoType < 0 ? Kind::Text : ado::RowStore::kindOf(adoType);
    if (how == Selection::Contains) {
        // Contains needs a text field and a value; a Null cell or another kind gives nothing.
        if (kind != Kind::Text || !value) return std::nullopt;
        // The value's own wildcards are letters here; the escape goes in only when needed, so
        // that the usual condition reads as the operator would type it.
        QString pattern = *value;
        const bool escaped =
            pattern.contains(u'%') || pattern.contains(u'_') || pattern.contains(u'\\');
        if (escaped) {
            // The backslash is escaped first so the ones added before % and _ are not doubled
            // again: "50%" becomes "50\%".
            pattern.replace(u'\\', QStringLiteral("\\\\"))
                .replace(u'%', QStringLiteral("\\%"))
                .replace(u'_', QStringLiteral("\\_"));
        }
        const std::optional<QString> like =
            criterionValue(adoType, u'%' + pattern + u'%', QStringLiteral("Like"), dialect);
        // With Like, criterionValue always returns a quoted text, so like holds a value here.
        return field + QStringLiteral(" Like") + *like +
               (escaped ? QStringLiteral(" ESCAPE '\\'") : QString());
    }
    const bool equal = how == Selection::Equal;
    // A Null cell compares with Is Null or Is Not Null, whatever the field's kind.
    if (!value)
        return field + (equal ? QStringLiteral(" Is Null") : QStringLiteral(" Is Not Null"));
    // A date cell names a day: every moment of it, whatever time the field holds.
    if (kind == Kind::Date) {
        QDateTime day;
        // A date cell that does not read yields no condition.
        if (!readLocaleDate(*value, day)) return std::nullopt;
        const QString from =
            QStringLiteral(" #") + day.date().toString(QStringLiteral("dd/MM/yyyy")) + u'#';
        const QString to = QStringLiteral(" #") +
                           day.date().addDays(1).toString(QStringLiteral("dd/MM/yyyy")) + u'#';
        // The day is a half-open range: for 03/04/2005, field >= #03/04/2005# And field <
        // #04/04/2005#; Different inverts it and adds the Null rows.
        return equal ? QStringLiteral("(%1 >=%2 And %1 <%3)").arg(field, from, to)
                     : QStringLiteral("(%1 <%2 Or %1 >=%3 Or %1 Is Null)").arg(field, from, to);
    }
    const std::optional<QString> written =
        criterionValue(adoType, *value, QStringLiteral("="), dialect);
    if (!written) return std::nullopt;
    // A field that holds Null holds no value at all: "different" keeps those rows too.
    return equal ? field + QStringLiteral(" =") + *written
                 : QStringLiteral("(%1 <>%2 Or %1 Is Null)").arg(field, *written);
}

QString agrupado(const QString& boxText) {
    static const QRegularExpression connector(QStringLiteral("^\\s*(and|or)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    struct Condition {
        QString connector;
        QString text;
    };
    std::vector<Condition> conditions;
    // Lines are split on LF with a trailing CR dropped, so CR LF and LF texts read alike.
    for (QString line : boxText.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QRegularExpressionMatch m = connector.match(line);
        // A line starting with And or Or opens a new condition carrying that word, and the rest of
        // the line after it is the condition's text.
        if (m.hasMatch() && !conditions.empty()) {
            conditions.push_back({m.captured(1), line.mid(m.capturedEnd())});
        } else if (conditions.empty()) {
            if (m.hasMatch()) return boxText; // a connector with nothing before it
            conditions.push_back({QString(), line});
        } else {
            // A line without a connector continues the previous condition, joined by a blank.
            conditions.back().text += u' ' + line;
        }
    }
    if (conditions.size() < 2) return boxText;
    for (const Condition& c : conditions) {
        // An empty condition, or one with an open quote or parenthesis, leaves the whole text
        // ungrouped.
        if (c.text.trimmed().isEmpty() || !whole(c.text)) return boxText;
    }
    QString grouped = u'(' + conditions[0].text.trimmed() + u')';
    for (std::size_t i = 1; i < conditions.size(); ++i) {
        // Wrapping starts from the third condition, so two conditions give (A) Or (B) with no
        // outer parentheses.
        if (i > 1) grouped = u'(' + grouped + u')';
        grouped += u' ' + conditions[i].connector + QStringLiteral(" (") +
                   conditions[i].text.trimmed() + u')';
    }
    return grouped;
}

QString likeSinMayusculas(const QString& criterion) {
    QString out;
    out.reserve(criterion.size() + 8);
    for (const Piece& p : pieces(criterion))
        out += isLike(p) ? QStringLiteral("ILIKE") : p.text.toString();
    return out;
}

bool likeSinComodin(const QString& criterion) {
    const std::vector<Piece> all = pieces(criterion);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!isLike(all[i])) continue;
        std::size_t j = i + 1;
        // Blank one-character pieces after LIKE are skipped; if the next piece is anything but a
        // quoted text, this LIKE is passed over.
        while (j < all.size() && all[j].kind == Piece::Other && all[j].text.front().isSpace())
            ++j;
        // The quoted piece is checked with its quotes, and the first LIKE whose text has neither %
        // nor _ returns true.
        if (j < all.size() && all[j].kind == Piece::Text && !all[j].text.contains(u'%') &&
            !all[j].text.contains(u'_'))
            return true;
    }
    return false;
}

} // namespace FilterText
