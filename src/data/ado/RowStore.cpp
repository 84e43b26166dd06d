/*
 * Holds a recordset's rows column by column. Each column keeps a null bitmap plus the one array
 * its kind uses: UTF-8 bytes with a span per cell for texts, 64-bit integers for Integer, Currency
 * and Date cells, doubles for Double cells, and a bitmap for Boolean cells. A row is built by
 * appending one cell to each column and then calling endRow, which pads any column left short with
 * Null. setCell and setRow overwrite cells in place, and removeRow erases a row from every column.
 * takeRows and appendRows move whole blocks between stores for rows read in steps, and
 * retypeNumericText turns text columns that hold only plain numbers into Integer or Double once
 * all rows are in.
 */
#include "RowStore.h"

#include "AdoTypes.h"
#include "GrowingArray.h"
#include "shared/RuntimeError.h"

#include <QDate>
#include <QStringEncoder>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace ado {

namespace {

// Dates are held as milliseconds from Julian day 0: day times msPerDay plus the milliseconds into
// that day.
constexpr std::int64_t msPerDay = 86400000;

using Bits = GrowingArray<std::uint64_t>;

// Bit i lives in word i / 64 at bit i % 64. For example, i = 70 is bit 6 of word 1. The word must
// exist, because this read never grows the bitmap.
bool bit(const Bits& bits, std::size_t i) {
    return (bits[i >> 6] >> (i & 63)) & 1u;
}

void setBit(Bits& bits, std::size_t i, bool value) {
    // Grows the bitmap with zero words when i lies past it, so a cell that already has a slot can
    // be set at any row.
    if ((i >> 6) >= bits.size()) bits.resize((i >> 6) + 1, 0);
    const std::uint64_t mask = std::uint64_t(1) << (i & 63);
    if (value) {
        bits[i >> 6] |= mask;
    } else {
        bits[i >> 6] &= ~mask;
    }
}

// Sets bit i of a bitmap that holds bits 0 to i - 1, as appending a cell does.
inline void appendBit(Bits& bits, std::size_t i, bool value) {
    // i is the next bit, so at most one word is ever missing. A new word starts at zero, so a
    // false value needs no write; this relies on bits past the end being clear.
    if ((i >> 6) >= bits.size()) bits.push_back(0);
    if (value) bits[i >> 6] |= std::uint64_t(1) << (i & 63);
}

// Appends the first `count` bits of `from` to a bitmap that holds `at` bits.
void appendBits(Bits& bits, std::size_t at, const Bits& from, std::size_t count) {
    if (count == 0) return;
    const std::size_t words = (count + 63) >> 6;
    const unsigned shift = unsigned(at & 63);
    // When the bitmap ends on a word boundary, the source words are copied whole after the at / 64
    // words that hold bits.
    if (shift == 0) {
        bits.resize(at >> 6);
        bits.append(from.data(), words);
        // Bits past `count` in the last word were never set: appends after it start clean.
        return;
    }
    // Otherwise each source word is split: its low bits are ORed above the existing bits of word
    // w, and its high bits go into w + 1. For at = 70 (shift 6), the first source word fills bits
    // 6 to 63 of word 1, and its top 6 bits go into word 2. This works only because the unused
    // bits of word w are clear.
    bits.resize((at + count + 63) >> 6, 0);
    std::size_t w = at >> 6;
    for (std::size_t k = 0; k < words; ++k) {
        const std::uint64_t word = from[k];
        bits[w] |= word << shift;
        // A spill past the words that count bits needs would only carry bits beyond `count`, which
        // are clear, so it is skipped.
        if (w + 1 < bits.size()) bits[w + 1] |= word >> (64 - shift);
        ++w;
    }
}

// Removes bit i of a bitmap of `count` bits, moving the later bits down by one.
void eraseBit(Bits& bits, std::size_t i, std::size_t count) {
    if (i >= count) return;
    const std::size_t words = (count + 63) >> 6;
    const std::size_t w = i >> 6;
    const unsigned b = unsigned(i & 63);
    const std::uint64_t word = bits[w];
    // Keeps the bits below b and moves the bits above b down one place, so bit b drops out.
    const std::uint64_t low = b == 0 ? 0 : (word & ((std::uint64_t(1) << b) - 1));
    const std::uint64_t high = b == 63 ? 0 : ((word >> (b + 1)) << b);
    bits[w] = low | high;
    for (std::size_t k = w; k + 1 < words; ++k) {
        // The lowest bit of each later word moves to the top of the word before it, continuing the
        // shift across words.
        bits[k] |= (bits[k + 1] & 1u) << 63;
        bits[k + 1] >>= 1;
    }
    // The last bit now lies past the end: clear it so that a later append starts clean.
    const std::size_t last = count - 1;
    bits[last >> 6] &= ~(std::uint64_t(1) << (last & 63));
}

// A plain decimal number as SQLite writes one: integers without leading zeros, reals with a point.
bool plainInteger(std::string_view t, std::int64_t& out) {
    if (t.empty()) return false;
    std::size_t i = t[0] == '-' ? 1 : 0;
    if (i >= t.size()) return false;
    if (t[i] == '0' && t.size() > i + 1) return false;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
    }
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
    return error == std::errc() && end == t.data() + t.size();
}

// Needs at least one digit and a decimal point before any exponent. The rest, including the
// exponent, must then be consumed by from_chars and give a finite value. "1.5e3" is read; "1e5"
// and "abc" are not.
bool plainReal(std::string_view t, double& out) {
    if (t.empty()) return false;
    std::size_t i = t[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits) {
            break;
        } else {
            return false;
        }
    }
    if (!digits || !point) return false;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
    return error == std::errc() && end == t.data() + t.size() && std::isfinite(out);
}

} // namespace

// `count` is the number of cells held. Integer, Currency and Date cells share `numbers`. A Null
// cell still takes a slot in its kind's array, so the array index equals the row.
struct RowStore::Column {
    CellKind kind = CellKind::Text;
    std::size_t count = 0;
    Bits nulls; // one bit per cell
    Bits flags; // booleans: one bit per cell
    GrowingArray<std::int64_t> numbers;
    GrowingArray<double> reals;
    // Texts live as UTF-8 (half the bytes of UTF-16 for the mostly ASCII texts of a table), one
    // after the other; a cell is its place and length there. A text written over another is
    // added at the end (the old bytes stay until the store goes).
    GrowingArray<char> bytes;
    struct Span {
        // The 32-bit start caps a column's text bytes at 4 GiB, which store enforces.
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    GrowingArray<Span> spans; // one per cell

    // Puts a text after the others and returns where it starts.
    std::uint32_t store(const char* text, std::size_t n, const QString& columnName) {
        // An empty text takes no bytes and is recorded at start 0. Readers tell it apart by its
        // length of 0 alone.
        if (n == 0) return 0;
        // Raises rather than let the 32-bit start wrap around.
        if (bytes.size() + n > std::numeric_limits<std::uint32_t>::max()) {
            raiseError(
                adErrUnspecified,
                u"Los textos del campo \"%1\" no caben en la memoria del conjunto de registros."_s
                    .arg(columnName),
                u"ADODB.Recordset"_s);
        }
        const auto start = std::uint32_t(bytes.size());
        bytes.append(text, n);
        return start;
    }

    QUtf8StringView text(std::size_t row) const {
        const auto [start, length] = spans[row];
        // An empty cell gives a non-null empty view. textUtf8 instead gives a default view for a
        // Null cell or a column that is not text.
        if (length == 0) return QUtf8StringView("", 0);
        return QUtf8StringView(bytes.data() + start, qsizetype(length));
    }

    // Adds a placeholder to the kind's array so that it stays as long as `count`. The Boolean case
    // indexes by count, so callers raise count only after this call and the null bit.
    void pushDefault() {
        switch (kind) {
        case CellKind::Text:
            spans.push_back({});
            break;
        case CellKind::Double:
            reals.push_back(0.0);
            break;
        case CellKind::Boolean:
            appendBit(flags, count, false);
            break;
        default:
            numbers.push_back(0);
            break;
        }
    }
};

// Each column takes its kind from its ADO type; the store starts with no rows.
RowStore::RowStore(std::vector<ColumnInfo> columns) : columns_(std::move(columns)) {
    data_.reserve(columns_.size());
    for (const ColumnInfo& c : columns_) {
        auto col = std::make_unique<Column>();
        col->kind = kindOf(c.type);
        data_.push_back(std::move(col));
    }
}

RowStore::~RowStore() = default;

// Any type not listed here is stored as text.
RowStore::CellKind RowStore::kindOf(long adoType) {
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
        return CellKind::Integer;
    case adSingle:
    case adDouble:
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        return CellKind::Double;
    case adCurrency:
        return CellKind::Currency;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adFileTime:
    case adDBFileTime:
        return CellKind::Date;
    case adBoolean:
        return CellKind::Boolean;
    default:
        return CellKind::Text;
    }
}

RowStore::CellKind RowStore::kind(long column) const {
    return data_[std::size_t(column)]->kind;
}

std::int64_t RowStore::encodeDateTime(const QDateTime& value) {
    return encodeDateTime(value.date(), value.time());
}

std::int64_t RowStore::encodeDateTime(const QDate& date, const QTime& time) {
    // Example: 2000-01-01 is Julian day 2451545, so noon that day encodes as 2451545 * 86400000 +
    // 43200000 = 211813531200000.
    return date.toJulianDay() * msPerDay + time.msecsSinceStartOfDay();
}

QDateTime RowStore::decodeDateTime(std::int64_t value) {
    std::int64_t day = value / msPerDay;
    std::int64_t ms = value % msPerDay;
    // Integer division truncates toward zero, so a value before day 0 leaves a negative remainder,
    // and one day is borrowed. For example, -1 gives day -1 and 86399999 ms.
    if (ms < 0) {
        ms += msPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Decodes as decodeDateTime does, without building a QDateTime. It returns false for a Null cell
// or a column that is not Date.
bool RowStore::dateAt(long row, long column, QDate& date, QTime& time) const {
    const Column& c = *data_[std::size_t(column)];
    if (kind(column) != CellKind::Date || bit(c.nulls, std::size_t(row))) return false;
    std::int64_t day = c.numbers[std::size_t(row)] / msPerDay;
    std::int64_t ms = c.numbers[std::size_t(row)] % msPerDay;
    if (ms < 0) {
        ms += msPerDay;
        --day;
    }
    date = QDate::fromJulianDay(day);
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return true;
}

bool RowStore::isNull(long row, long column) const {
    return bit(data_[std::size_t(column)]->nulls, std::size_t(row));
}

QUtf8StringView RowStore::textUtf8(long row, long column) const {
    const Column& c = *data_[std::size_t(column)];
    if (c.kind != CellKind::Text || bit(c.nulls, std::size_t(row))) return {};
    return c.text(std::size_t(row));
}

QString RowStore::text(long row, long column) const {
    const QUtf8StringView t = textUtf8(row, column);
    return QString::fromUtf8(t.data(), t.size());
}

// Gives the same result as appending text(), but copies ASCII bytes straight into UTF-16 units. At
// the first non-ASCII byte it cuts back to the copied prefix and decodes the rest.
void RowStore::appendTextTo(long row, long column, QString& out) const {
    const QUtf8StringView t = textUtf8(row, column);
    const qsizetype n = t.size();
    if (n == 0) return;
    // Most texts are ASCII: widened in place, without a temporary string.
    const qsizetype old = out.size();
    out.resize(old + n);
    char16_t* d = reinterpret_cast<char16_t*>(out.data()) + old;
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    qsizetype i = 0;
    while (i < n && p[i] < 0x80) {
        d[i] = p[i];
        ++i;
    }
    if (i == n) return;
    out.resize(old + i);
    out += QString::fromUtf8(t.data() + i, n - i);
}

// Currency comes back from its scaled integer and Date from its millisecond count. A Null cell of
// any kind gives Null.
Variant RowStore::value(long row, long column) const {
    const Column& c = *data_[std::size_t(column)];
    const auto r = std::size_t(row);
    if (bit(c.nulls, r)) return Variant::null();
    switch (c.kind) {
    case CellKind::Text:
        return Variant(text(row, column));
    case CellKind::Integer:
        return Variant(static_cast<long long>(c.numbers[r]));
    case CellKind::Double:
        return Variant(c.reals[r]);
    case CellKind::Currency:
        return Variant(Currency{c.numbers[r]});
    case CellKind::Date:
        return Variant(decodeDateTime(c.numbers[r]));
    case CellKind::Boolean:
        return Variant(bit(c.flags, r));
    }
    return Variant::null();
}

void RowStore::appendNull(long column) {
    Column& c = *data_[std::size_t(column)];
    c.pushDefault();
    appendBit(c.nulls, c.count, true);
    ++c.count;
}

void RowStore::appendText(long column, QStringView text) {
    // Encoded into a buffer kept from cell to cell, not a new array per cell.
    thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    thread_local std::string utf8;
    utf8.resize(std::size_t(encoder.requiredSpace(text.size())));
    const char* end = encoder.appendToBuffer(utf8.data(), text);
    appendUtf8(column, utf8.data(), std::size_t(end - utf8.data()));
}

void RowStore::appendUtf8(long column, const char* text, std::size_t size) {
    // The repaired bytes are always valid UTF-8, so the recursion goes only one level deep.
    if (!QByteArrayView(text, qsizetype(size)).isValidUtf8()) {
        // A database may hold bytes that are no UTF-8: kept as QString would read them (each
        // bad sequence a U+FFFD), so that every reader of the store gets well-formed text.
        const QByteArray repaired = QString::fromUtf8(text, qsizetype(size)).toUtf8();
        appendUtf8(column, repaired.constData(), std::size_t(repaired.size()));
        return;
    }
    Column& c = *data_[std::size_t(column)];
    // The span is pushed before the null bit, and count is raised last, because appendBit indexes
    // by count.
    c.spans.push_back(
        {c.store(text, size, columns_[std::size_t(column)].name), std::uint32_t(size)});
    appendBit(c.nulls, c.count, false);
    ++c.count;
}

// Boolean cells take any non-zero value as true, and Double cells take it converted. Integer,
// Currency and Date cells keep the value as it stands.
void RowStore::appendInteger(long column, std::int64_t value) {
    Column& c = *data_[std::size_t(column)];
    if (c.kind == CellKind::Boolean) {
        appendBit(c.flags, c.count, value != 0);
    } else if (c.kind == CellKind::Double) {
        c.reals.push_back(double(value));
    } else {
        c.numbers.push_back(value);
    }
    appendBit(c.nulls, c.count, false);
    ++c.count;
}

void RowStore::appendDouble(long column, double value) {
    Column& c = *data_[std::size_t(column)];
    if (c.kind == CellKind::Double) {
        c.reals.push_back(value);
    } else if (c.kind == CellKind::Boolean) {
        appendBit(c.flags, c.count, value != 0.0);
    } else {
        // Kinds held as integers round to nearest with halves away from zero: 2.5 gives 3 and -2.5
        // gives -3.
        c.numbers.push_back(std::int64_t(std::llround(value)));
    }
    appendBit(c.nulls, c.count, false);
    ++c.count;
}

// Call once per row, after its cells are appended.
void RowStore::endRow() {
    ++rowCount_;
    for (auto& c : data_) {
        // A column that got no cell for this row gets a Null, so the columns never disagree.
        while (c->count < std::size_t(rowCount_)) {
            c->pushDefault();
            appendBit(c->nulls, c->count, true);
            ++c->count;
        }
    }
}

// A row of Nulls is built first so every array has a slot, then setRow overwrites it. Values
// beyond the columns are ignored, and missing ones stay Null.
void RowStore::appendRow(const std::vector<Variant>& values) {
    for (long col = 0; col < columnCount(); ++col)
        appendNull(col);
    endRow();
    setRow(rowCount_ - 1, values);
}

void RowStore::setRow(long row, const std::vector<Variant>& values) {
    for (long col = 0; col < columnCount() && std::size_t(col) < values.size(); ++col) {
        setCell(row, col, values[std::size_t(col)]);
    }
}

// Empty stays an empty string in a text column but becomes Null in any other column. Setting Null
// leaves the old value in the array, hidden by the null bit.
void RowStore::setCell(long row, long column, const Variant& value) {
    Column& c = *data_[std::size_t(column)];
    const auto r = std::size_t(row);
    if (value.isNull() || (value.isEmpty() && c.kind != CellKind::Text)) {
        setBit(c.nulls, r, true);
        return;
    }
    switch (c.kind) {
    case CellKind::Text: {
        // The new text is appended after the column's bytes; the old bytes stay until the store
        // goes.
        const QByteArray text = value.toString().toUtf8();
        c.spans[r] = {
            c.store(text.constData(), std::size_t(text.size()), columns_[std::size_t(column)].name),
            std::uint32_t(text.size())};
        break;
    }
    case CellKind::Integer:
        c.numbers[r] = value.toInt64();
        break;
    case CellKind::Double:
        c.reals[r] = value.toDouble();
        break;
    case CellKind::Currency:
        c.numbers[r] = value.toCurrency().scaled;
        break;
    case CellKind::Date:
        c.numbers[r] = encodeDateTime(value.toDateTime());
        break;
    case CellKind::Boolean:
        setBit(c.flags, r, value.toBool());
        break;
    }
    // The null bit is cleared only after a value is written, so a failed write such as a full text
    // column leaves the cell as it was.
    setBit(c.nulls, r, false);
}

// Each column erases from the array of its kind and from both bitmaps, using its count from before
// the removal.
void RowStore::removeRow(long row) {
    const auto r = std::size_t(row);
    for (auto& c : data_) {
        switch (c->kind) {
        case CellKind::Text:
            c->spans.erase(r);
            break;
        case CellKind::Double:
            c->reals.erase(r);
            break;
        case CellKind::Boolean:
            eraseBit(c->flags, r, c->count);
            break;
        default:
            c->numbers.erase(r);
            break;
        }
        eraseBit(c->nulls, r, c->count);
        --c->count;
    }
    --rowCount_;
}

// Releases spare capacity in every array, such as what is left after the last block is in.
void RowStore::squeeze() {
    for (auto& c : data_) {
        c->spans.shrink_to_fit();
        c->numbers.shrink_to_fit();
        c->reals.shrink_to_fit();
        c->bytes.shrink_to_fit();
        c->nulls.shrink_to_fit();
        c->flags.shrink_to_fit();
    }
}

// Swaps the Column objects, so this store's cells move to `room` without copying. This store then
// keeps room's emptied arrays, with their capacity, for the next block. A missing room, or one
// with another column count, is replaced by a fresh store.
std::unique_ptr<RowStore> RowStore::takeRows(std::unique_ptr<RowStore> room) {
    if (!room || room->columnCount() != columnCount()) room = std::make_unique<RowStore>(columns_);
    room->clearRows();
    for (std::size_t i = 0; i < data_.size(); ++i) {
        std::swap(room->data_[i], data_[i]);
        // The emptied column handed back takes this store's kind, so later appends keep this
        // store's types whatever kinds `room` was made with.
        data_[i]->kind = room->data_[i]->kind;
    }
    room->rowCount_ = std::exchange(rowCount_, 0);
    return room;
}

void RowStore::clearRows() {
    for (auto& c : data_) {
        c->count = 0;
        c->nulls.resize(0);
        c->flags.resize(0);
        c->numbers.resize(0);
        c->reals.resize(0);
        c->bytes.resize(0);
        c->spans.resize(0);
    }
    rowCount_ = 0;
}

// Columns of the same kind copy whole arrays. A column whose kind differs takes the block's cells
// one by one through value and setCell, which converts them to its kind.
void RowStore::appendRows(const RowStore& block) {
    if (block.columnCount() != columnCount())
        raiseError(ErrorNumber::TypeMismatch, u"Las filas no tienen las columnas del conjunto."_s,
                   u"ADODB.Recordset"_s);
    const auto n = std::size_t(block.rowCount_);
    if (n == 0) return;
    for (std::size_t i = 0; i < data_.size(); ++i) {
        Column& c = *data_[i];
        const Column& b = *block.data_[i];
        if (c.kind != b.kind) {
            for (std::size_t r = 0; r < n; ++r) {
                c.pushDefault();
                appendBit(c.nulls, c.count, true);
                ++c.count;
                setCell(long(c.count - 1), long(i), block.value(long(r), long(i)));
            }
            continue;
        }
        switch (c.kind) {
        case CellKind::Text: {
            if (c.bytes.size() + b.bytes.size() > std::numeric_limits<std::uint32_t>::max())
                c.store(nullptr, b.bytes.size(), columns_[i].name); // raises: no room
            // The check above keeps base plus any rebased start within 32 bits.
            const auto base = std::uint32_t(c.bytes.size());
            c.bytes.append(b.bytes.data(), b.bytes.size());
            c.spans.reserve(c.spans.size() + n);
            for (std::size_t r = 0; r < n; ++r) {
                const Column::Span span = b.spans[r];
                // Block spans are rebased onto the appended bytes. For example, start 10 with base
                // 500 becomes 510. Empty spans stay at 0.
                c.spans.push_back({span.length == 0 ? 0 : span.start + base, span.length});
            }
            break;
        }
        case CellKind::Double:
            c.reals.append(b.reals.data(), n);
            break;
        case CellKind::Boolean:
            appendBits(c.flags, c.count, b.flags, n);
            break;
        default:
            c.numbers.append(b.numbers.data(), n);
            break;
        }
        // The null bits go in at the old count, before count grows.
        appendBits(c.nulls, c.count, b.nulls, n);
        c.count += n;
    }
    rowCount_ += block.rowCount_;
}

// Every non-Null cell must parse: if all are plain integers the column becomes Integer, otherwise
// if all are integers or reals it becomes Double. For example, "1", "2.5" and Null give the
// doubles 1.0 and 2.5 plus a Null. "1" with "x", or a column of only Nulls, stays text and returns
// false.
bool RowStore::retypeNumericText(long column) {
    Column& c = *data_[std::size_t(column)];
    const auto utf8 = [this](long r, long col) {
        const QUtf8StringView t = textUtf8(r, col);
        return std::string_view(t.data(), std::size_t(t.size()));
    };
    if (c.kind != CellKind::Text) return false;
    bool allIntegers = true, allReals = true, any = false;
    bool fitsInt32 = true;
    // The scan stops as soon as neither reading can hold.
    for (long r = 0; r < rowCount_ && (allIntegers || allReals); ++r) {
        if (isNull(r, column)) continue;
        any = true;
        const std::string_view t = utf8(r, column);
        std::int64_t i = 0;
        double d = 0;
        if (plainInteger(t, i)) {
            // One value outside the int32 range, such as 3000000000, makes the column adBigInt
            // with size 8 instead of adInteger with size 4.
            if (i < std::numeric_limits<std::int32_t>::min() ||
                i > std::numeric_limits<std::int32_t>::max())
                fitsInt32 = false;
            continue;
        }
        allIntegers = false;
        if (!plainReal(t, d)) allReals = false;
    }
    if (!any || (!allIntegers && !allReals)) return false;
    ColumnInfo& info = columns_[std::size_t(column)];
    if (allIntegers) {
        GrowingArray<std::int64_t> numbers;
        numbers.resize(std::size_t(rowCount_), 0);
        for (long r = 0; r < rowCount_; ++r) {
            // Null cells keep their null bit, and their slot holds 0.
            if (!isNull(r, column)) plainInteger(utf8(r, column), numbers[std::size_t(r)]);
        }
        c.numbers = std::move(numbers);
        c.kind = CellKind::Integer;
        info.type = fitsInt32 ? adInteger : adBigInt;
        info.definedSize = fitsInt32 ? 4 : 8;
    } else {
        GrowingArray<double> reals;
        reals.resize(std::size_t(rowCount_), 0.0);
        for (long r = 0; r < rowCount_; ++r) {
            if (isNull(r, column)) continue;
            std::int64_t i = 0;
            if (plainInteger(utf8(r, column), i)) {
                reals[std::size_t(r)] = double(i);
            } else {
                plainReal(utf8(r, column), reals[std::size_t(r)]);
            }
        }
        c.reals = std::move(reals);
        c.kind = CellKind::Double;
        info.type = adDouble;
        info.definedSize = 8;
    }
    // The text bytes are dropped once the numbers replace them.
    c.bytes.clear();
    c.spans.clear();
    return true;
}

// Only columns with no base table are retyped; columns read from a base table keep the types the
// driver gave.
void RowStore::retypeExpressions() {
    for (long i = 0; i < columnCount(); ++i) {
        // A label has no base table, though a driver may name it as its base column.
        if (columns_[std::size_t(i)].baseTable.isEmpty()) retypeNumericText(i);
    }
}

// The list replaces any earlier key columns. Ordinals outside the columns are ignored.
void RowStore::setKeyColumns(const std::vector<long>& columns) {
    for (ColumnInfo& c : columns_)
        c.key = false;
    for (const long c : columns) {
        if (c >= 0 && c < columnCount()) columns_[std::size_t(c)].key = true;
    }
}

// Counts allocated capacity rather than cells in use, so spare room and overwritten text bytes are
// included. Column descriptions are not counted.
std::size_t RowStore::bytes() const {
    std::size_t total = 0;
    for (const auto& c : data_) {
        total += c->nulls.capacityBytes() + c->flags.capacityBytes() + c->numbers.capacityBytes() +
                 c->reals.capacityBytes() + c->bytes.capacityBytes() + c->spans.capacityBytes();
    }
    return total;
}

} // namespace ado
