#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// How the window reads a number that the operator typed or pasted, under the operator's locale.
// The locale's form is read with its thousands separators where they belong (every three digits:
// "1.234,50" under a decimal-comma locale), and the other of "," and "." stands for the decimal
// separator where it cannot be a thousands separator, as the keypad's decimal key types it
// ("1.5"). A text that reads as two different numbers ("1.234": 1234, or 1 and 234 thousandths)
// or that puts a separator out of place ("12.34,5") is no number: the operator is asked to write
// it again rather than have a value stored that is not the one on the screen.
namespace NumberText {

// A text read as a number.
struct Reading {
    // The number in the form statements and C programs write it: an optional "-", the digits,
    // and "." with the decimals, an exponent kept as "e" and its digits ("1234.5" for
    // "1.234,50", "0.5" for ",5"). Nothing when the text is not a number as described above.
    std::optional<QString> form;
    // When the text reads as two different numbers: both, in the same form.
    QStringList readings;
};
Reading read(const QString& text, const QLocale& locale = QLocale());

// read(text, locale).form.
inline std::optional<QString> statementForm(const QString& text,
                                            const QLocale& locale = QLocale()) {
    return read(text, locale).form;
}

// A number as the operator reads it: the locale's decimal separator, its thousands separators
// and `decimals` decimals ("1.234,50" under es_AR).
QString written(double value, int decimals, const QLocale& locale = QLocale());
// The fewest decimals, up to `most`, that write `value` whole (0 for 12, 2 for 0,25).
int decimalsOf(double value, int most = 4);

} // namespace NumberText
