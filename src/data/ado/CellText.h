#pragma once

#include <cstddef>
#include <cstdint>

namespace ado::CellText {

// Readers of the texts in which databases hand over numbers and dates (SQLite keeps them so, the
// SQLite ODBC driver gives them so, PostgreSQL writes them so in its text results). Each takes
// the bytes of one value, not terminated, and answers false for a text in any other form,
// leaving `out` as it was. Dates come out as RowStore::encodeDateTime numbers.

// A whole integer: an optional "-", digits, nothing else.
bool integer(const char* text, std::size_t length, std::int64_t& out);
// A decimal number as C writes one ("12.5", "-1e3", "inf", "nan"); a value beyond a double's
// range is false.
bool real(const char* text, std::size_t length, double& out);
// The exact money value (ten-thousandths) of a decimal text ("12.5", "-0.0001"), rounded half
// away from zero at the fourth decimal; a text with an exponent goes through a double.
bool currency(const char* text, std::size_t length, std::int64_t& scaled);
// "yyyy-mm-dd", optionally followed by " hh:mm[:ss[.fraction]]" (or "T" before the time). With
// `zoneAllowed`, a time zone after it ("+00", "-03:30", "Z") is passed over: the wall-clock
// value is the one kept.
bool dateTime(const char* text, std::size_t length, std::int64_t& out, bool zoneAllowed = false);
// "hh:mm[:ss[.fraction]]", a time of day on the platform's day zero (30/12/1899).
bool timeOfDay(const char* text, std::size_t length, std::int64_t& out, bool zoneAllowed = false);
// A date and time given as numbers, checked.
bool dateTimeOf(int year, int month, int day, int hour, int minute, int second, int millisecond,
                std::int64_t& out);

} // namespace ado::CellText
