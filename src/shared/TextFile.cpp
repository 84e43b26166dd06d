/*
 * Converts between text and the suite's Windows-1252 bytes, and reads and writes whole files in
 * that form. byte1252 and decode1252 share the table for 0x80 to 0x9F; any other byte below 0x100
 * stands for the code point of the same value. Writing goes through encode1252. Reading goes
 * through decode1252, which readMarked uses only after its byte-order marks and a strict UTF-8 try
 * have failed. A failed read gives an empty optional; a failed write raises a run-time error.
 */
#include "TextFile.h"

#include "RuntimeError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

namespace {
// Unicode of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

namespace TextFile {

// Searches the 32 entries one by one and returns 0x80 plus the index where the character is found,
// so the entry at index 2 gives 0x82; byte1252 calls it only outside ASCII and 0xA0 to 0xFF.
int detail::highByte1252(char16_t u) {
    for (int i = 0; i < 32; ++i) {
        if (high[i] == u) return 0x80 + i;
    }
    return -1;
}

bool has1252(QChar c) {
    return byte1252(c.unicode()) >= 0;
}

QByteArray encode1252(QStringView text, bool* lossless) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    bool all = true;
    for (QChar c : text) {
        const int b = byte1252(c.unicode());
        all = all && b >= 0;
        *d++ = b < 0 ? '?' : char(b);
    }
    if (lossless) *lossless = all;
    return out;
}

QString decode1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Decoding cannot fail and gives one character per byte: 0x85 reads high[5], 0x41 stays
        // "A".
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

std::optional<QString> read1252(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return decode1252(file.readAll());
}

std::optional<QString> readMarked(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The mark bytes are cut off before decoding, so the text never starts with a U+FEFF.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // Editors on Linux save UTF-8 without a mark. Bytes beyond ASCII that make valid UTF-8 are
    // read so: Windows-1252 text with accents almost never does (its "ñ" alone is an invalid
    // UTF-8 sequence), while reading UTF-8 as Windows-1252 turns "Ñandú" into "Ã‘andÃº".
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; })) {
        // Stateless, so a multibyte sequence cut off at the end of the file counts as an error,
        // and the whole file falls back to Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) return text;
    }
    // Pure ASCII also ends here, where both decodings give the same text.
    return decode1252(bytes);
}

void writeLines1252(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        raiseError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("No se puede escribir el archivo %1: %2").arg(path, file.errorString()),
            QStringLiteral("TextFile"));
    }
    for (const QString& line : lines) {
        // Characters missing from the code page become "?" without notice, since lossless is not
        // asked for.
        file.write(encode1252(line));
        file.write("\r\n", 2);
    }
    // Only commit puts the temporary file in place of the target, so a failure leaves the target
    // as it was.
    if (!file.commit()) {
        raiseError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("No se puede escribir el archivo %1: %2").arg(path, file.errorString()),
            QStringLiteral("TextFile"));
    }
}

} // namespace TextFile
