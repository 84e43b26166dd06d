#pragma once

#include "data/ado/Dialect.h"

#include <QString>

class Util;

// Translates a statement of the suite's SQL Server dialect into text an Oracle server accepts
// (TOP n to ROWNUM, LEN to LENGTH, brackets to double quotes, known date columns truncated to
// the day, date texts to TO_DATE, Charindex to InStr). On any other dialect (that of the
// connection's provider) the result is `Valor` in upper case. Only the statement's own words
// change: quoted texts, quoted names and comments keep their characters and letter case, the
// only text that changes being one that reads wholly as a date, which becomes a TO_DATE call.
// Dates are read under the default QLocale. Raises RuntimeError 5 for "top " without a blank
// after its count and for a quoted text left open, 6 for a WHERE clause longer than 32,767
// characters.
QString ORACLE_Dicc(const QString& Valor, ado::Dialect dialect, const Util& util);
