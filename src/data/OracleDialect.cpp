#include "OracleDialect.h"

#include "PlatformText.h"
#include "data/ado/SqlTokens.h"
#include "shared/Util.h"
#include "shared/Variant.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;
using ado::SqlTokens;
using platformtext::replaceNoCase;
using platformtext::trimBlanks;

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// Columns the suite stores as dates with a time part: a comparison on one of them is made on the
// day alone. The list is the suite's own, misspellings and the repeated FECHAENTREGA included,
// because the statements of its programs use these very names.
constexpr std::array<QStringView, 86> dateColumns = {
    u"FECHA",
    u"FECHAD",
    u"FECHAH",
    u"VENCIMIENTO",
    u"FECHASUBDIARIO",
    u"FECHAENTREGA",
    u"FECHA_A_VENCER",
    u"FECHA_DMR",
    u"INGRESO",
    u"EGRESO",
    u"FECHAHORA_GRABACION",
    u"FECHAHORA_MODIFICACION",
    u"FECHA_COMPRA",
    u"FECHA_REVALUACION",
    u"VENCIMIENTO_REGISTRO",
    u"VENCIMIENTO_SEGURO",
    u"VTO_VTV",
    u"VTO_C_VERDE",
    u"VTO_SEGURO",
    u"FECHAAVISO",
    u"FECHAALARMA",
    u"FECHALEIDO",
    u"FECHAPRESENTACION",
    u"FECHAVTOPRESENTACION",
    u"FECHA_CIERRE",
    u"FECHAMOV",
    u"FECHA_DESDE",
    u"FECHA_HASTA",
    u"FECHA_ALTA",
    u"FECHA_MODIFICACION",
    u"\"FECHA DESDE\"",
    u"\"FECHA HASTA\"",
    u"FECHA_INICIO",
    u"FECHA_FINALIZACION",
    u"FECHA_RENDICION",
    u"ACARGODESDE",
    u"FECHACASAMIENTO",
    u"FECHAINGRESO",
    u"FECHANACIMIENTO",
    u"FECHAINGRESOANTERIOR",
    u"FECHAEGRESO",
    u"VENCECONTRATO",
    u"FECHAALTA",
    u"PDESDE",
    u"PHASTA",
    u"FECHAPROCESO",
    u"FECHAHORAENTREVISTA",
    u"FECHAOPERATIVA",
    u"FECHAPAGO",
    u"FECHAHORA",
    u"FECHASOLICITUD",
    u"FECHACARGA",
    u"FECHACOMPROMETIDO",
    u"FECHAORDENCPRA",
    u"VENCEM",
    u"VENCER",
    u"FECHA_GRABACION",
    u"FHOFERTADESDE",
    u"FHOFERTAHASTA",
    u"FHOPERATIVA",
    u"FHALTA",
    u"FHCIERRE",
    u"COT_FECHA",
    u"FECHAESTINCIO",
    u"FECHAESTFIN",
    u"FECHAFINALIZACION",
    u"FECHAENTREGA",
    u"FECHAENCPTE",
    u"FECHAINCIO",
    u"FECHAFIN",
    u"FECHAREALINICIO",
    u"FECHAREALFIN",
    u"FECHAINVIADO",
    u"FECHARECIBIDO",
    u"ACTUALIZADO",
    u"FECHA_ANULACION",
    u"DIAMOLIENDA",
    u"DIAMEZCLA",
    u"FECHAEMISION",
    u"FINALIZADO",
    u"SINCRONIZADO",
    u"VENCEA",
    u"VENCEB",
    u"VENCEC",
    u"VENCEE",
    u"VENCEX",
};

// Where a token of the WHERE clause ends when it is not quoted. A double quote is no longer
// among them: it opens a quoted name, which is taken whole.
constexpr std::array<QChar, 6> separators = {u' ', u'<', u'>', u'=', u'(', u')'};

bool isSeparator(QChar c) {
    return std::find(separators.begin(), separators.end(), c) != separators.end();
}

// The longest unquoted token: one without a separator is cut after this many characters.
constexpr qsizetype noSeparator = 19999;
// Positions inside the WHERE clause are 16-bit.
constexpr qsizetype longestWhere = 32767;

bool isDateColumn(const QString& token) {
    for (QStringView name : dateColumns) {
        if (QStringView(token).compare(name, CI) == 0) return true;
    }
    return false;
}

QString upperCode(QStringView code) {
    return code.toString().toUpper();
}

// The quoted texts, quoted names and comments of a statement, in order.
std::vector<SqlTokens::Piece> quotedPieces(const QString& text) {
    std::vector<SqlTokens::Piece> pieces = SqlTokens::split(text);
    std::erase_if(pieces,
                  [](const SqlTokens::Piece& p) { return p.kind == SqlTokens::Kind::Code; });
    return pieces;
}

// The TOP n clause becomes a ROWNUM condition. The pieces come from the statement as written,
// so the result keeps its letter case; every cut is made in the statement's own text, found in
// its masked form, so no quoted text is cut or searched.
QString rewriteTop(const QString& valor) {
    const QString mask = SqlTokens::masked(valor);
    const qsizetype top = mask.indexOf(u"top"_s, 0, CI);
    const QString head = valor.left(top);
    // The text after "top", blanks trimmed at both ends: [afterStart, afterEnd).
    qsizetype afterStart = top + 3;
    qsizetype afterEnd = valor.size();
    while (afterStart < afterEnd && valor[afterStart] == u' ')
        ++afterStart;
    while (afterEnd > afterStart && valor[afterEnd - 1] == u' ')
        --afterEnd;
    // Without a blank after the count its length would be negative: an invalid call.
    qsizetype blank = mask.indexOf(u' ', afterStart);
    if (blank >= afterEnd) blank = -1;
    const QString count =
        platformtext::mid(valor, afterStart, blank < 0 ? -1 : blank - afterStart,
                          u"la cláusula TOP no tiene un espacio después de su cantidad"_s);
    const qsizetype restStart = blank + 1;
    QString rest = valor.mid(restStart, afterEnd - restStart);

    // The clauses that follow the count: one written before it (a statement the server refuses
    // anyway) would otherwise be copied twice, with its texts.
    QString group;
    QString order;
    qsizetype partAt = mask.indexOf(u" GROUP BY "_s, blank, CI);
    if (partAt >= 0) {
        group = valor.mid(partAt);
    } else {
        partAt = mask.indexOf(u" ORDER BY "_s, blank, CI);
        if (partAt >= 0) order = valor.mid(partAt);
    }
    const QString limit = mask.contains(u" WHERE "_s, CI) ? u" AND ROWNUM <= "_s + count
                                                          : u" WHERE ROWNUM <= "_s + count;
    // The GROUP BY or ORDER BY part closes the rest: it gives way to one blank there, and goes
    // after the condition instead.
    if (partAt >= 0) rest = valor.mid(restStart, partAt + 1 - restStart) + u' ';
    return head + u' ' + rest + u' ' + limit + u' ' + group + u' ' + order;
}

// Brackets become double quotes: a bracketed name is written as a double-quoted one, and a
// stray closing bracket of the statement's own text becomes a double quote.
QString rewriteBrackets(const QString& work) {
    QString out;
    out.reserve(work.size());
    for (const SqlTokens::Piece& p : SqlTokens::split(work)) {
        const QStringView text = p.of(work);
        if (p.kind == SqlTokens::Kind::Code) {
            SqlTokens::append(out, text.toString().replace(u']', u'"'));
        } else if (p.kind == SqlTokens::Kind::Name && text.front() == u'[') {
            SqlTokens::append(out, p.closed ? SqlTokens::doubleQuoted(SqlTokens::unquoted(work, p))
                                            : u'"' + text.mid(1).toString());
        } else {
            SqlTokens::append(out, text);
        }
    }
    return out;
}

// Cuts the WHERE clause into tokens and wraps every token that names a date column, so that the
// comparison is made on the day. Tokens are rejoined with one blank each. A quoted text, name or
// comment is taken whole: as a token of its own when the token begins with it, inside the token
// when it follows other characters without a separator between them.
QString rewriteWhere(const QString& work) {
    const qsizetype where = SqlTokens::masked(work).indexOf(u" WHERE "_s, 0, CI);
    if (where < 0) return work;
    const QString front = trimBlanks(work.left(where + 1));
    qsizetype at = where;
    qsizetype n = work.size();
    while (at < n && work[at] == u' ')
        ++at;
    while (n > at && work[n - 1] == u' ')
        --n;
    if (n - at > longestWhere)
        platformtext::refuse(ErrorNumber::Overflow,
                             u"la condición WHERE pasa de 32.767 caracteres"_s);

    const std::vector<SqlTokens::Piece> quoted = quotedPieces(work);
    std::size_t next = 0; // the first quoted piece that does not end before the position asked
    const auto quotedAt = [&](qsizetype i) -> const SqlTokens::Piece* {
        while (next < quoted.size() && quoted[next].end() <= i)
            ++next;
        return next < quoted.size() && quoted[next].start == i ? &quoted[next] : nullptr;
    };

    QString out;
    out.reserve(n - at + 64);
    while (at < n) {
        qsizetype stop = n;
        if (const SqlTokens::Piece* p = quotedAt(at)) {
            stop = std::min(p->end(), n);
        } else {
            // Up to and including the first separator after the token's first character.
            qsizetype j = at + 1;
            while (j < n) {
                if (j >= at + noSeparator) break;
                if (const SqlTokens::Piece* inside = quotedAt(j)) {
                    j = inside->end();
                    continue;
                }
                if (isSeparator(work[j])) {
                    ++j;
                    break;
                }
                ++j;
            }
            stop = std::min(j, n);
        }
        QString token = trimBlanks(work.mid(at, stop - at));
        at = stop;
        while (at < n && work[at] == u' ')
            ++at;

        if (isDateColumn(token))
            token = u"TO_DATE(TO_CHAR("_s + token + u",'DD/MM/YYYY'),'DD/MM/YYYY')"_s;
        out += u' ';
        out += token;
    }
    return front + out;
}

// Every quoted text that reads as a date under the regional settings becomes a TO_DATE call
// with the day-first form; any other text stays as it is.
QString rewriteDateLiterals(const QString& work) {
    QString out;
    out.reserve(work.size());
    for (const SqlTokens::Piece& p : SqlTokens::split(work)) {
        if (p.kind != SqlTokens::Kind::Text) {
            SqlTokens::append(out, p.of(work));
            continue;
        }
        if (!p.closed) {
            platformtext::refuse(ErrorNumber::InvalidCall,
                                 u"falta la comilla de cierre de un texto de la sentencia"_s);
        }
        QDateTime date;
        if (readLocaleDate(SqlTokens::unquoted(work, p), date)) {
            out += u"TO_DATE('"_s + date.date().toString(u"dd/MM/yyyy"_s) + u"','DD/MM/YYYY')"_s;
        } else {
            SqlTokens::append(out, p.of(work));
        }
    }
    return out;
}

} // namespace

QString ORACLE_Dicc(const QString& Valor, ado::Dialect dialect, const Util& util) {
    QString work = SqlTokens::rewriteCode(Valor, upperCode);
    if (dialect != ado::Dialect::Oracle) return work;
    if (util.CountWords(Valor) <= 1) {
        if (work == u"LEN"_s) work = u"LENGTH"_s;
        return work;
    }

    if (SqlTokens::masked(Valor).contains(u"top "_s, CI)) work = rewriteTop(Valor);

    work = SqlTokens::rewriteCode(work, [](QStringView code) {
        QString text = code.toString();
        for (const QString& len :
             {u" LEN("_s, u" LEN ("_s, u" LEN  ("_s, u" LEN   ("_s, u" LEN    ("_s}) {
            text = replaceNoCase(text, len, u" LENGTH("_s);
        }
        return text;
    });
    work = rewriteBrackets(work);
    work = rewriteWhere(work);
    work = rewriteDateLiterals(work);
    return SqlTokens::rewriteCode(work, [](QStringView code) {
        return replaceNoCase(code.toString(), u"Charindex"_s, u"InStr"_s);
    });
}
