/*
 * Reads a typed number under a locale by trying two readings of the same text: the locale's
 * decimal separator with its thousands groups, and the other of "," and "." as a decimal point
 * with no groups. read takes off the sign and the exponent first, readWith splits what is left
 * into integer and fractional digits, and formOf joins them into the statement form. When both
 * readings succeed and differ, form stays empty and both go to readings. written and decimalsOf go
 * the other way, from a double to the locale's text.
 */
#include "contacts/text/NumberText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace NumberText {

namespace {

bool digitsOnly(QStringView text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

QString withoutLeadingZeros(QStringView digits) {
    qsizetype i = 0;
    // Stops one short of the end, so "000" keeps a single "0".
    while (i + 1 < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i).toString();
}

// Digits with an optional decimal separator and, when `group` is given, thousands separators
// every three digits before it. The integer and fractional digits, or nothing.
std::optional<std::pair<QString, QString>> readWith(QStringView body, QChar decimal,
                                                    std::optional<QChar> group) {
    const qsizetype point = body.indexOf(decimal);
    // Under a decimal comma, "1.234.567" fails here for the keypad reading, so only the grouped
    // reading is left.
    if (point >= 0 && body.indexOf(decimal, point + 1) >= 0) return std::nullopt;
    const QStringView whole = point < 0 ? body : body.left(point);
    const QStringView fraction = point < 0 ? QStringView() : body.mid(point + 1);
    if (!digitsOnly(fraction)) return std::nullopt;
    QString integer;
    if (group && whole.contains(*group)) {
        const QList<QStringView> parts = whole.split(*group);
        // The first group holds one to three digits, and is not a lone zero ("0.500" is not
        // five hundred); every other group holds three.
        const QStringView first = parts.front();
        if (first.isEmpty() || first.size() > 3 || !digitsOnly(first) || first == u"0")
            return std::nullopt;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i].size() != 3 || !digitsOnly(parts[i])) return std::nullopt;
        }
        for (const QStringView part : parts)
            integer += part;
    } else {
        if (!digitsOnly(whole)) return std::nullopt;
        integer = whole.toString();
    }
    // A lone separator, such as ",", has digits on neither side.
    if (integer.isEmpty() && fraction.isEmpty()) return std::nullopt;
    QString decimals = fraction.toString();
    // Trailing zeros go, so "1,50" and "1.5" give the same pair and compare equal in read.
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    return std::make_pair(integer.isEmpty() ? QStringLiteral("0") : withoutLeadingZeros(integer),
                          decimals);
}

QString formOf(const std::pair<QString, QString>& reading, bool negative, const QString& exponent) {
    QString form = reading.first;
    if (!reading.second.isEmpty()) form += u'.' + reading.second;
    // A form made only of zeros and a point, such as "0.0", gets no "-".
    const bool zero = form.count(u'0') + form.count(u'.') == form.size();
    if (negative && !zero) form.prepend(u'-');
    return form + exponent;
}

} // namespace

Reading read(const QString& text, const QLocale& locale) {
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    const QString minus = locale.negativeSign();
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    } else if (!minus.isEmpty() && t.startsWith(minus)) {
        negative = true;
        t = t.mid(minus.size());
    }
    // An exponent, as the grid writes very large and very small numbers ("1,5e+20").
    QString exponent;
    // Taken before the separators are read, so "1,5e+20" leaves "1,5" for readWith and "e20" as
    // the exponent.
    const qsizetype e = t.lastIndexOf(u'e', -1, Qt::CaseInsensitive);
    if (e >= 0) {
        QStringView power = t.mid(e + 1);
        QString sign;
        if (power.startsWith(u'-') || power.startsWith(u'+')) {
            if (power.front() == u'-') sign = QStringLiteral("-");
            power = power.mid(1);
        }
        if (power.isEmpty() || !digitsOnly(power)) return {};
        exponent = QStringLiteral("e") + sign + withoutLeadingZeros(power);
        t = t.left(e);
    }
    if (t.isEmpty()) return {};

    const QChar decimal = locale.decimalPoint().size() == 1 ? locale.decimalPoint().front() : u'.';
    const QString groupText = locale.groupSeparator();
    std::optional<QChar> group;
    // Without a group character, or with one equal to the decimal one, the locale reading accepts
    // no groups.
    if (groupText.size() == 1 && groupText.front() != decimal) group = groupText.front();
    const QChar other = decimal == u',' ? u'.' : u',';

    const auto asLocale = readWith(t, decimal, group);
    const auto asKeypad = readWith(t, other, std::nullopt);
    Reading result;
    // Under a decimal comma, "1.234" reads as ("1234","") and as ("1","234"), so both are
    // returned; "1.5" fails the grouped reading (a group of one digit) and gives "1.5"; "12" reads
    // the same both ways and gives "12".
    if (asLocale && asKeypad && *asLocale != *asKeypad) {
        result.readings << formOf(*asLocale, negative, exponent)
                        << formOf(*asKeypad, negative, exponent);
        return result;
    }
    if (const auto reading = asLocale ? asLocale : asKeypad)
        result.form = formOf(*reading, negative, exponent);
    return result;
}

QString written(double value, int decimals, const QLocale& locale) {
    QLocale shown = locale;
    // Cleared so thousands separators are always written, whatever the locale's options.
    shown.setNumberOptions(shown.numberOptions() & ~QLocale::OmitGroupSeparator);
    // No "-0" for a sum that cancels out.
    return shown.toString(value == 0 ? 0.0 : value, 'f', decimals);
}

int decimalsOf(double value, int most) {
    double scaled = value;
    // Each pass multiplies by ten: for 0.25, 0.25 and 2.5 are not whole, 25 is, so 2; a value
    // still not whole after `most` passes gets `most`.
    for (int d = 0; d < most; ++d, scaled *= 10) {
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled)))
            return d;
    }
    return most;
}

} // namespace NumberText
