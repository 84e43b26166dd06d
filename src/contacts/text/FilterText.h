#pragma once

#include "data/ado/Dialect.h"
#include "shared/Variant.h"

#include <QString>
#include <optional>

// The filter builder's text functions.
namespace FilterText {

// "[" + name + "]" when the name does not begin with "[" and holds a blank, "-", "Ñ", "ñ" or "º".
QString ConCorchetes(const QString& name);
// The value as dd/mm/yyyy when it reads as a date under the default locale; else "".
QString FormatoFecha(const QString& value);
// The text with each occurrence of the character (ignoring case) replaced.
QString ReemplazaCar(const QString& text, const QString& character, const QString& replacement);
// The text without any character equal (ignoring case) to one of the given ones.
QString EliminaCar(const QString& Texto, const QString& Car, const QString& Car1 = {},
                   const QString& Car2 = {});
// "" for Null, else the value as text.
QString FieldVal(const Variant& recFieldVal);
// The criterion of the filter statement from the criterion box's text (line breaks as CR LF):
// trimmed of blanks only, as the suite's Trim does, then each line feed and each carriage
// return made one blank.
QString criterio(const QString& boxText);
// The value of a comparison as the criterion writes it, with its leading blank, for a field of
// the given ADO type (-1: not known) compared with `op`: a number in the statement's form ("100.5"
// for "100,5", read as number cells read it), a date as #dd/mm/yyyy#, a yes/no as the server's
// true or false; any other value, and any value compared with Like, between quotes with its quotes
// doubled. Nothing when the value of a number, date or yes/no field is not one: such a value
// never goes into the statement as it was typed.
std::optional<QString> criterionValue(long adoType, const QString& value, const QString& op = {},
                                      ado::Dialect dialect = ado::Dialect::SqlServer);
// What a number, date or yes/no field expects, for the operator ("un número, como 1234,50"); ""
// for the other fields.
QString expectedValue(long adoType);

// How a condition taken from a cell compares its field with the cell's value.
enum class Selection {
    Equal,     // the field holds the value (Is Null for a Null cell; a date, that day)
    Different, // the field holds anything else, Null included (Is Not Null for a Null cell)
    Contains,  // the field's text holds the value (Like, its own % and _ taken as letters)
};
// The condition on `field` (as the builder names it, "table.column") that keeps the rows whose
// field compares with `value` (nothing: Null) as `how` says, written with the builder's own rules
// (criterionValue). Nothing when the value is no value of the field (a number cell holding a text
// that is no number), or for Contains on a field that holds no text.
std::optional<QString> selectionCondition(const QString& field, long adoType,
                                          const std::optional<QString>& value, Selection how,
                                          ado::Dialect dialect = ado::Dialect::SqlServer);

// The criterion box's text with each condition in parentheses as the builder's buttons joined
// them: a line that begins with "And" or "Or" joins everything above it, so that "A / Or B / And
// C" reads ((A) Or (B)) And (C). Lines that begin with neither go on the condition above them.
// The text stays as it is when it holds one condition, or when a condition leaves a parenthesis or
// a quote open (the operator grouped by hand).
QString agrupado(const QString& boxText);
// The criterion with each LIKE outside quoted texts and names written ILIKE (PostgreSQL's LIKE
// minds letter case, the other servers' usual collations do not).
QString likeSinMayusculas(const QString& criterion);
// True when a LIKE of the criterion compares with a quoted text that holds no wildcard (% or _),
// and so finds only that whole text.
bool likeSinComodin(const QString& criterion);

} // namespace FilterText
