/*
 * Turns a grid cell's text into the Variant written to a field, using the type, size, nullability
 * and auto-increment flag the constructor captures. value chooses by kind: fitted text, parsed
 * number, plain text, Null or a raised error. stored adds the field's own coercion, and refusal
 * and displayForm both run stored, catching RuntimeError to yield either the operator's message or
 * the text to show. A default-built rule has known_ false and passes every text through unchanged.
 */
#include "contacts/text/CellRule.h"

#include "contacts/cells/GridSource.h"
#include "contacts/text/NumberText.h"
#include "data/SqlHelpers.h"
#include "data/ado/AdoTypes.h"
#include "data/ado/Field.h"
#include "data/ado/FieldCoercion.h"
#include "shared/RuntimeError.h"
#include "shared/Util.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using Kind = ado::RowStore::CellKind;

CellRule::CellRule(ado::Field field) : known_(true) {
    column_.name = field.Name();
    column_.type = field.Type();
    column_.definedSize = field.DefinedSize();
    // Nullability comes from the attribute bit and auto-increment from the ISAUTOINCREMENT
    // property, which value uses to let a new record's key stay Null.
    column_.nullable = (field.Attributes() & ado::adFldIsNullable) != 0;
    column_.autoIncrement = field.Properties(u"ISAUTOINCREMENT"_s).toBool();
}

bool CellRule::isNumber() const {
    const Kind kind = ado::RowStore::kindOf(column_.type);
    return known_ && (kind == Kind::Integer || kind == Kind::Double || kind == Kind::Currency);
}

namespace {

// Texts the writer fits to the field's size (the rest are written whole).
bool fitted(long type, long size) {
    return ADOText(type) && size < 256;
}

bool bounded(long type) {
    return type == ado::adChar || type == ado::adWChar || type == ado::adVarChar ||
           type == ado::adVarWChar;
}

} // namespace

int CellRule::maxLength() const {
    // A non-positive size or one above 32767 counts as no limit, so the method reports 0.
    if (!known_ || column_.definedSize <= 0 || column_.definedSize > 32767) return 0;
    return fitted(column_.type, column_.definedSize) || bounded(column_.type)
               ? int(column_.definedSize)
               : 0;
}

Variant CellRule::value(const QString& text, Record record, const Util& util) const {
    if (!known_) return text;
    // Fitted texts are handled before the empty checks, so an empty short-text cell never reaches
    // the Null or error branches.
    if (fitted(column_.type, column_.definedSize))
        return util.FitToWidth(text, int(column_.definedSize));
    if (isNumber() && !text.trimmed().isEmpty()) return number(text);
    // Reached by any non-empty text that is not a number, such as a date or boolean the field then
    // converts, and by any text field, even empty.
    if (!text.trimmed().isEmpty() || ado::RowStore::kindOf(column_.type) == Kind::Text) {
        // A long text keeps an empty cell as Null in a new record, as it always has.
        if (record == Record::New && text.trimmed().isEmpty()) return Variant::null();
        return text;
    }
    // An empty number, date or boolean cell: Null, where the field takes it.
    if (column_.nullable || (record == Record::New && column_.autoIncrement))
        return Variant::null();
    raiseError(ado::adErrFieldValue,
               u"El campo \"%1\" no puede quedar vacío: %2."_s.arg(column_.name, expectation()),
               u"ADODB.Field"_s);
}

Variant CellRule::number(const QString& text) const {
    const QLocale locale;
    const NumberText::Reading reading = NumberText::read(text, locale);
    const auto shown = [&](QString form) {
        return form.replace(u'.', locale.decimalPoint()).replace(u'e', locale.exponential());
    };
    // NumberText yields no form both for a non-number and for an ambiguous text; two readings mean
    // the dot could separate thousands or decimals, and both are shown with the locale's
    // separators.
    if (!reading.form) {
        const QString why =
            reading.readings.size() == 2
                ? u"se puede leer como %1 o como %2, según el punto separe los miles o los "
                  u"decimales"_s.arg(shown(reading.readings[0]), shown(reading.readings[1]))
                : u"se esperaba un número"_s;
        raiseError(ado::adErrFieldValue,
                   u"No se puede asignar el valor \"%1\" al campo \"%2\": %3."_s.arg(
                       text.trimmed(), column_.name, why),
                   u"ADODB.Field"_s);
    }
    const QString& form = *reading.form;
    const Kind kind = ado::RowStore::kindOf(column_.type);
    // An exponent form always becomes a double, whatever the field's kind.
    if (form.contains(u'e')) return Variant(form.toDouble());
    const qsizetype point = form.indexOf(u'.');
    const QString decimals = point < 0 ? QString() : form.mid(point + 1);
    // An integer field takes a plain whole number as a 64-bit integer; decimals or an overflow
    // fall through to double.
    if (kind == Kind::Integer && decimals.isEmpty()) {
        bool fits = false;
        const qlonglong n = form.toLongLong(&fits);
        if (fits) return Variant(n);
    }
    if (kind == Kind::Currency && decimals.size() <= 4) {
        // The amount exactly as typed: through a double, large amounts would lose their last
        // decimals.
        const QString whole = point < 0 ? form : form.left(point);
        bool fits = false;
        // Currency is kept as an integer scaled by four decimals: "12.5" gives "12" + "5000", so
        // 125000.
        const qlonglong scaled = (whole + decimals.leftJustified(4, u'0')).toLongLong(&fits);
        if (fits) return Variant(Currency{scaled});
    }
    // More than four decimals, or an overflow, ends here as a double.
    return Variant(form.toDouble());
}

Variant CellRule::stored(const QString& text, Record record, const Util& util) const {
    const Variant v = value(text, record, util);
    // Only a known field gets its coercion; an unknown column's text goes out as is.
    return known_ ? ado::FieldCoercion::coerce(column_, v) : v;
}

std::optional<QString> CellRule::refusal(const QString& text, Record record,
                                         const Util& util) const {
    try {
        stored(text, record, util);
        return std::nullopt;
    } catch (const RuntimeError& e) {
        // For an empty cell the description from value already carries the expectation, so only a
        // typed text gets "Escriba ..." appended.
        if (text.trimmed().isEmpty()) return e.description();
        return e.description() + u"\n"_s + u"Escriba %1."_s.arg(expectation());
    }
}

QString CellRule::displayForm(const QString& text, Record record, const Util& util) const {
    try {
        return GridSource::displayText(stored(text, record, util));
    } catch (const RuntimeError&) {
        // A refused text is shown as typed, so this method never throws.
        return text;
    }
}

QString CellRule::expectation() const {
    const QLocale locale;
    switch (ado::RowStore::kindOf(column_.type)) {
    case Kind::Integer:
        return u"un número entero, como 1234"_s;
    case Kind::Double:
    case Kind::Currency:
        return u"un número, como 1234"_s + locale.decimalPoint() + u"50"_s;
    case Kind::Date:
        // The date hint follows whether the locale's short date format starts with the month.
        return locale.dateFormat(QLocale::ShortFormat).startsWith(u'M')
                   ? u"una fecha con la forma mm/dd/aaaa"_s
                   : u"una fecha con la forma dd/mm/aaaa"_s;
    case Kind::Boolean:
        return u"Verdadero o Falso"_s;
    case Kind::Text:
        break;
    }
    // A text field with a limit names it, for example "un texto de hasta 50 caracteres".
    if (const int size = maxLength(); size > 0)
        return u"un texto de hasta %1 caracteres"_s.arg(size);
    return u"un texto"_s;
}
