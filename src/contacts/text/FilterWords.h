#pragma once

#include "contacts/text/FilterText.h"

#include <QString>
#include <optional>
#include <vector>

// The applied filter in the operator's words, for the strip above the grid: «Localidad es
// "Rosario" y Saldo mayor que 1.000,50». The words are made when each condition is made, from the
// field, the operator and the value the program had in hand, never read back from the statement;
// numbers and dates are written in the operator's form (the default locale).
namespace FilterWords {

// The builder's comparison of the field titled `caption` (of the given ADO type, -1: not known)
// with `value` by `op` ("=", "<>", ">", ">=", "<", "<=", "Like"), as the builder wrote it into the
// criterion: «Saldo mayor que 10,5», «Nombre empieza con "A"».
QString comparison(const QString& caption, long adoType, const QString& op, const QString& value);
// The condition taken from a cell (FilterText::selectionCondition) in words: «Email está vacío
// (nulo)», «Localidad no es "Rosario"», «Nombre contiene "pe"».
QString selection(const QString& caption, long adoType, const std::optional<QString>& value,
                  FilterText::Selection how);

// How a condition joins the ones before it.
enum class Connector { None, And, Or };
struct Term {
    Connector connector = Connector::None;
    QString words;
};
using Terms = std::vector<Term>;
// The conditions joined with " y " and " o " as they were joined: each joins everything before it,
// so everything before goes in parentheses where the connector changes («(A o B) y C»).
QString joined(const Terms& terms);

// What the builder wrote into the criterion box, in words, condition by condition. The words hold
// only while the box holds exactly the text the builder left in it: a box the operator typed into
// has no words.
class Criterion {
public:
    // A condition was added: the box held `before`, then `after`, and the condition joins by
    // `connector` (ignored for the first one) and reads `words`.
    void added(const QString& before, Connector connector, const QString& words,
               const QString& after);
    // The box now holds `text`, whose conditions read `terms` (nothing: written by hand).
    void set(const QString& text, std::optional<Terms> terms);
    // The conditions of the box's `text` in words; nothing when it is not the builder's text.
    std::optional<Terms> termsOf(const QString& text) const;

private:
    QString text_;
    std::optional<Terms> terms_ = Terms{};
};

} // namespace FilterWords
