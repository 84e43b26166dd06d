/*
 * Parses the texts in which databases hand over numbers, dates and times, reading bytes up to an
 * end pointer with no terminator. The date and time readers share a cursor that readDigits
 * advances through fixed-width fields. readTime and skipZone build on it, and dateTime and
 * timeOfDay chain them, refusing any leftover byte. Only dateTimeOf checks the calendar and
 * encodes the value. Currency scans its digits itself to stay exact.
 */
#include "CellText.h"

#include "RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>
#include <limits>

namespace ado::CellText {

namespace {

// Reads `digits` decimal digits at `p`.
bool readDigits(const char*& p, const char* end, int digits, int& out) {
    // Checking the remaining length first keeps the loop within end. A non-digit fails with the
    // cursor part-way through, and every caller then returns false.
    if (end - p < digits) return false;
    out = 0;
    for (int k = 0; k < digits; ++k, ++p) {
        if (*p < '0' || *p > '9') return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

struct Clock {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// "hh:mm" or "hh:mm:ss", with any fraction of a second, at `p`. The digits of the fraction past
// the milliseconds are dropped, as the store keeps milliseconds.
bool readTime(const char*& p, const char* end, Clock& c) {
    // Each separator is read only after p == end is ruled out, and both fields need two digits, so
    // "9:30" fails.
    if (!readDigits(p, end, 2, c.hour) || p == end || *p++ != ':' ||
        !readDigits(p, end, 2, c.minute))
        return false;
    if (p < end && *p == ':') {
        ++p;
        if (!readDigits(p, end, 2, c.second)) return false;
        if (p < end && *p == '.') {
            ++p;
            int digits = 0;
            int value = 0;
            // Only the first three fraction digits count and the rest are skipped: "05.1234567"
            // gives 123 ms, while "05.5" gives 5, padded below to 500.
            for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
                if (digits < 3) value = value * 10 + (*p - '0');
            }
            if (digits == 0) return false;
            for (; digits < 3; ++digits)
                value *= 10;
            c.millisecond = value;
        }
    }
    return true;
}

// A time zone as PostgreSQL writes one after a time ("+00", "-03:30", "+05:30:15"), or "Z".
bool skipZone(const char*& p, const char* end) {
    if (p == end) return true;
    if (*p == 'Z') return ++p == end;
    if (*p != '+' && *p != '-') return false;
    ++p;
    int part = 0;
    // The offset is only checked for its form and then dropped. Every ":"-separated part needs two
    // digits, so "+5" fails.
    if (!readDigits(p, end, 2, part)) return false;
    while (p < end && *p == ':') {
        ++p;
        if (!readDigits(p, end, 2, part)) return false;
    }
    return p == end;
}

} // namespace

bool integer(const char* text, std::size_t length, std::int64_t& out) {
    std::int64_t v = 0;
    // from_chars takes a leading "-" but no "+" or blanks. Overflow reports an error, and bytes
    // left after the digits fail the stop check.
    const auto [stop, error] = std::from_chars(text, text + length, v);
    if (error != std::errc() || stop != text + length) return false;
    out = v;
    return true;
}

bool real(const char* text, std::size_t length, double& out) {
    double v = 0;
    const auto [stop, error] = std::from_chars(text, text + length, v);
    if (error != std::errc() || stop != text + length) return false;
    out = v;
    return true;
}

bool currency(const char* text, std::size_t length, std::int64_t& scaled) {
    std::size_t i = 0;
    while (i < length && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint64_t units = 0;
    int decimals = 0;
    bool digits = false, point = false;
    int roundDigit = -1;
    for (; i < length; ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            digits = true;
            // "12.34567" gives units 123456 with four decimals, and the fifth decimal 7 is kept as
            // roundDigit; later digits are ignored.
            if (!point || decimals < 4) {
                const auto digit = std::uint64_t(ch - '0');
                if (units > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
                units = units * 10 + digit;
                if (point) ++decimals;
            } else if (roundDigit < 0) {
                roundDigit = ch - '0';
            }
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (i < length && text[i] == ' ')
        ++i;
    if (!digits) return false;
    // Anything other than trailing blanks after the scan, such as the exponent in "1e3", sends the
    // whole text through a double.
    if (i < length) {
        // An exponent or other form: the double is good enough for what a driver writes that way.
        bool ok = false;
        const double d = QByteArray(text, qsizetype(length)).trimmed().toDouble(&ok);
        // Below 9.2e14, d times 10000 stays under about 9.2e18, inside the int64 range.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.2e14) return false;
        scaled = std::int64_t(std::llround(d * 10000.0));
        return true;
    }
    // Pads to four decimals: "12.5" becomes 125, then 125000.
    for (; decimals < 4; ++decimals) {
        if (units > std::numeric_limits<std::uint64_t>::max() / 10) return false;
        units *= 10;
    }
    // Rounding is applied to the magnitude before the sign, so "-0.00005" gives -1: half away from
    // zero.
    if (roundDigit >= 5) units += 1;
    if (units > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return false;
    scaled = negative ? -std::int64_t(units) : std::int64_t(units);
    return true;
}

bool dateTimeOf(int year, int month, int day, int hour, int minute, int second, int millisecond,
                std::int64_t& out) {
    // Out-of-range values such as 30 February or hour 24 make QDate or QTime invalid, so the text
    // is refused.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid()) return false;
    out = RowStore::encodeDateTime(date, time);
    return true;
}

bool dateTime(const char* text, std::size_t length, std::int64_t& out, bool zoneAllowed) {
    const char* p = text;
    const char* end = text + length;
    int year = 0, month = 0, day = 0;
    if (!readDigits(p, end, 4, year) || p == end || *p++ != '-' || !readDigits(p, end, 2, month) ||
        p == end || *p++ != '-' || !readDigits(p, end, 2, day))
        return false;
    Clock c;
    if (p < end && (*p == ' ' || *p == 'T')) {
        ++p;
        if (!readTime(p, end, c)) return false;
        if (zoneAllowed && !skipZone(p, end)) return false;
    }
    if (p != end) return false;
    return dateTimeOf(year, month, day, c.hour, c.minute, c.second, c.millisecond, out);
}

bool timeOfDay(const char* text, std::size_t length, std::int64_t& out, bool zoneAllowed) {
    const char* p = text;
    const char* end = text + length;
    Clock c;
    if (!readTime(p, end, c)) return false;
    if (zoneAllowed && !skipZone(p, end)) return false;
    if (p != end) return false;
    return dateTimeOf(1899, 12, 30, c.hour, c.minute, c.second, c.millisecond, out);
}

} // namespace ado::CellText
