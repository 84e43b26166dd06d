#pragma once

#include "Dialect.h"
#include "RowStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace ado {

// The parameter values of one statement, each in its field's own kind (as FieldCoercion leaves
// them) with the field's ADO type, for a provider to bind its way. A Null keeps its field's type,
// so that servers which check parameter types accept it. The forms in which providers that take
// texts write a value are here too, so that every provider writes it the same way.
class StatementParameters {
public:
    struct Value {
        long adoType = 0;
        RowStore::CellKind kind = RowStore::CellKind::Text;
        bool null = false;
        bool binary = false;
        QString text;             // Text
        std::int64_t integer = 0; // Integer, Boolean (0/1), Currency (ten-thousandths)
        double real = 0;          // Double
        QDateTime date;           // Date
    };

    explicit StatementParameters(Dialect dialect) : dialect_(dialect) {}

    // Adds the next "?" parameter: `value` for a column described by `column`. A text holding
    // the character of code 0, which only SQL Server keeps, raises adErrFieldValue elsewhere.
    void add(const ColumnInfo& column, const Variant& value);
    const std::vector<Value>& values() const { return values_; }
    std::size_t count() const { return values_.size(); }

    // The exact amount of ten-thousandths as a decimal text ("-12.5000").
    static QByteArray currencyText(std::int64_t scaled);
    // The shortest text that reads back as the same double: what was meant (a numeric column
    // would otherwise get 0.10000000000000001 for 0.1).
    static QByteArray doubleText(double value);
    // A date of a column of `adoType` as SQLite keeps and compares it ("yyyy-mm-dd",
    // "hh:mm:ss", "yyyy-mm-dd hh:mm:ss[.zzz]") and as PostgreSQL reads it.
    static QString dateText(long adoType, const QDateTime& value);

private:
    Dialect dialect_;
    std::vector<Value> values_;
};

} // namespace ado
