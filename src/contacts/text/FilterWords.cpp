#include "contacts/text/FilterWords.h"

#include "contacts/text/NumberText.h"
#include "data/ado/RowStore.h"
#include "shared/Variant.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace FilterWords {

namespace {

using Kind = ado::RowStore::CellKind;

Kind kindOf(long adoType) {
    return adoType < 0 ? Kind::Text : ado::RowStore::kindOf(adoType);
}

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// A number as the grid's operator reads it, with the decimals it was given (money with two at
// least); the value as typed when it is no number.
QString number(const QString& value, Kind kind) {
    const std::optional<QString> form = NumberText::statementForm(value);
    bool ok = false;
    const double n = form ? form->toDouble(&ok) : 0;
    if (!ok) return value;
    const qsizetype point = form->indexOf(u'.');
    int decimals = form->contains(u'e', Qt::CaseInsensitive) ? NumberText::decimalsOf(n)
                   : point < 0                               ? 0
                                                             : int(form->size() - point - 1);
    if (kind == Kind::Currency) decimals = std::max(decimals, 2);
    return NumberText::written(n, decimals);
}

// A date as the grid writes it; the value as typed when it is no date.
QString date(const QString& value) {
    QDateTime when;
    if (!readLocaleDate(value, when)) return value;
    return writeLocaleDate(when.date(), QTime());
}

// A yes/no as the grid shows it, read as the builder reads it.
QString yesNo(const QString& value) {
    const std::optional<QString> written = FilterText::criterionValue(11, value, u"="_s);
    if (!written) return value;
    return *written == u" 1"_s ? u"Verdadero"_s : u"Falso"_s;
}

// The value as the operator reads it in a field of this kind.
QString shown(const QString& value, Kind kind) {
    switch (kind) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Currency:
        return number(value, kind);
    case Kind::Date:
        return date(value);
    case Kind::Boolean:
        return yesNo(value);
    case Kind::Text:
        break;
    }
    return quoted(value);
}

// A Like's pattern in words: a part at the start, the end or anywhere, or the pattern itself.
QString like(const QString& pattern) {
    const bool anyStart = pattern.startsWith(u'%');
    const bool anyEnd = pattern.size() > 1 && pattern.endsWith(u'%');
    qsizetype from = 0;
    qsizetype to = pattern.size();
    while (from < to && pattern[from] == u'%')
        ++from;
    while (to > from && pattern[to - 1] == u'%')
        --to;
    const QString middle = pattern.mid(from, to - from);
    if (middle.isEmpty() && !pattern.isEmpty()) return u"tiene un texto cualquiera (no nulo)"_s;
    if (middle.contains(u'%') || middle.contains(u'_'))
        return u"coincide con el patrón "_s + quoted(pattern);
    if (anyStart && anyEnd) return u"contiene "_s + quoted(middle);
    if (anyStart) return u"termina con "_s + quoted(middle);
    if (anyEnd) return u"empieza con "_s + quoted(middle);
    return u"es "_s + quoted(pattern);
}

} // namespace

QString comparison(const QString& caption, long adoType, const QString& op, const QString& value) {
    const QString o = op.trimmed();
    if (o.compare(u"like", Qt::CaseInsensitive) == 0) return caption + u' ' + like(value);
    const Kind kind = kindOf(adoType);
    const QString v = shown(value, kind);
    QString words;
    if (o == u"=") {
        words = u"es %1"_s;
    } else if (o == u"<>") {
        words = u"no es %1"_s;
    } else if (kind == Kind::Date) {
        // Dates come before or after one another.
        words = o == u">"    ? u"posterior a %1"_s
                : o == u">=" ? u"es %1 o posterior"_s
                : o == u"<"  ? u"anterior a %1"_s
                : o == u"<=" ? u"es %1 o anterior"_s
                             : QString();
    } else {
        words = o == u">"    ? u"mayor que %1"_s
                : o == u">=" ? u"mayor o igual que %1"_s
                : o == u"<"  ? u"menor que %1"_s
                : o == u"<=" ? u"menor o igual que %1"_s
                             : QString();
    }
    // An operator the builder does not offer stays as it is.
    if (words.isEmpty()) words = o + u" %1"_s;
    return caption + u' ' + words.arg(v);
}

QString selection(const QString& caption, long adoType, const std::optional<QString>& value,
                  FilterText::Selection how) {
    using FilterText::Selection;
    if (how == Selection::Contains)
        return caption + u" contiene "_s + quoted(value.value_or(QString()));
    const bool equal = how == Selection::Equal;
    if (!value) return caption + (equal ? u" está vacío (nulo)"_s : u" tiene un valor (no nulo)"_s);
    return caption + (equal ? u" es "_s : u" no es "_s) + shown(*value, kindOf(adoType));
}

QString joined(const Terms& terms) {
    QString out;
    Connector previous = Connector::None;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const Term& t = terms[i];
        if (i == 0) {
            out = t.words;
            continue;
        }
        const Connector c = t.connector == Connector::Or ? Connector::Or : Connector::And;
        // Everything before joins as one where the connector changes.
        if (i > 1 && c != previous) out = u'(' + out + u')';
        out += (c == Connector::Or ? u" o "_s : u" y "_s) + t.words;
        previous = c;
    }
    return out;
}

void Criterion::added(const QString& before, Connector connector, const QString& words,
                      const QString& after) {
    if (before.trimmed().isEmpty()) {
        terms_ = Terms{{Connector::None, words}};
    } else if (terms_ && before == text_) {
        terms_->push_back({connector, words});
    } else {
        terms_.reset();
    }
    text_ = after;
}

void Criterion::set(const QString& text, std::optional<Terms> terms) {
    text_ = text;
    terms_ = std::move(terms);
}

std::optional<Terms> Criterion::termsOf(const QString& text) const {
    if (text != text_ || !terms_ || terms_->empty()) return std::nullopt;
    return terms_;
}

} // namespace FilterWords
