// Value lookups: one generated SELECT answering one question about a table.
#include "DB_Dll.h"

#include "shared/Procedure.h"

#include <QLocale>

namespace {

// A quote inside a searched text is doubled, so the value cannot end the literal early.
QString quoted(const QString& text) {
    // Copying into QString(text) lets replace work on a copy, so the caller's string is left
    // unchanged; O'Brien becomes O''Brien.
    return QString(text).replace(u'\'', QStringLiteral("''"));
}

// A typed number as the statement needs it: the leading number of the text (12,5 reads as 12),
// written with a decimal point whatever the regional settings, so the statement stays valid SQL.
QString numberText(const QString& value) {
    const double v = leadingNumber(value);
    QLocale c = QLocale::c();
    // Omitting the group separator keeps thousands marks out of the number, so 1234567 is written
    // 1234567 and not 1,234,567.
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    // The 'g' format with 15 significant digits writes 1234.5 as 1234.5, and switches to exponent
    // form such as 1e+20 for large values.
    return c.toString(v, 'g', 15).trimmed();
}

// Codes 3, 4 and 5 send the value through numberText in typedComparison; every other code is
// handled another way or left as typed.
bool isNumberType(long t) {
    return t == 3 || t == 4 || t == 5;
}

// The value of an aggregate column as a number: numbers as they are, texts by their leading
// number, Null or nothing as 0.
double aggregateNumber(const Variant& value) {
    // Variants that already hold a number are converted directly; any other kind is read as text,
    // so "15 units" gives 15.
    switch (value.type()) {
    case Variant::Type::Integer:
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return value.toDouble();
    case Variant::Type::Null:
    case Variant::Type::Empty:
        return 0.0;
    default:
        return leadingNumber(value.toString());
    }
}

long typeCode(const Variant& tipo) {
    // An empty, Null or non-numeric TipoDato gives -1, which matches none of the codes 3 to 5, 7
    // or 8, so the value is compared exactly as typed.
    if (tipo.isEmpty() || tipo.isNull() || !tipo.isNumeric()) return -1;
    return long(tipo.toInt64());
}

} // namespace

namespace {
// Runs one aggregate statement on a forward-only, read-only cursor and reads the named column of
// its first row. A statement that returns no row gives an empty Variant. A Null aggregate, as MAX
// gives when no row matches, reads as 0.
Variant aggregate(DB_Dll& db, const QString& sql, const QString& column) {
    ado::Recordset rs;
    rs.Open(sql, db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    Variant result;
    if (!rs.BOF()) {
        rs.MoveFirst();
        result = aggregateNumber(db.util().NullToEmpty(rs.Fields(column).Value()));
    }
    rs.Close();
    return result;
}
} // namespace

// The table and field go into the statement as written. A condition that is given is trimmed and
// added after WHERE, even when it is empty.
Variant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const Variant&,
                            const std::optional<QString>& Condicion) {
    QString sql =
        QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (Condicion) sql += QStringLiteral(" WHERE ") + Condicion->trimmed();
    return aggregate(*this, sql, QStringLiteral("MAYOR"));
}

Variant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const Variant&,
                            const std::optional<QString>& Condicion) {
    QString sql =
        QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla;
    if (Condicion) sql += QStringLiteral(" WHERE ") + Condicion->trimmed();
    return aggregate(*this, sql, QStringLiteral("MENOR"));
}

Variant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const Variant&,
                                  const QString& Condicion) {
    QString sql =
        QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    // Unlike BuscaMaximo, a blank condition is skipped, and a non-blank one is added untrimmed.
    if (!Condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion;
    return aggregate(*this, sql, QStringLiteral("MAYOR"));
}

namespace {

// The comparison of the existence checks and of DatosTabla for the non-text types.
QString typedComparison(long tipo, const QString& f, const QString& v) {
    // For code 7 the value is trimmed, followed by one blank, and inserted without quotes.
    if (tipo == 7)
        return QStringLiteral(" WHERE ") + f + QStringLiteral(" = ") + v.trimmed() + u' ';
    if (isNumberType(tipo))
        return QStringLiteral(" WHERE ") + f + QStringLiteral(" = ") + numberText(v);
    // Any other code inserts the value exactly as typed, with no quotes.
    return QStringLiteral(" WHERE ") + f + QStringLiteral(" = ") + v;
}

// The trimmed form, used by ExisteEnTabla, asks for TOP 1 and, for code 8, compares trimmed text.
// The untrimmed form, used by ExisteEnTablaST, selects every matching row and compares the value
// as given.
QString existenceStatement(bool trimmedForm, const QString& Tabla, const QString& ValorBuscado,
                           const QString& Campo, long tipo, const QString& Condicion) {
    const QString prefix = !trimmedForm ? QStringLiteral("SELECT * FROM ")
                           : tipo == 8  ? QStringLiteral("SELECT TOP 1  * FROM ")
                                        : QStringLiteral("SELECT TOP 1 * FROM ");
    // A given condition replaces the field comparison entirely. If it holds " WHERE " already, it
    // follows a blank; otherwise WHERE is added. For example, "CODIGO = 5" on table T gives SELECT
    // TOP 1 * FROM T WHERE CODIGO = 5.
    if (!Condicion.isEmpty()) {
        return prefix + Tabla +
               (Condicion.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive)
                    ? QStringLiteral(" ")
                    : QStringLiteral(" WHERE ")) +
               Condicion;
    }
    // In both forms the value is quoted and its quotes are doubled. Only the trimmed form wraps
    // the column in LTRIM(RTRIM()) and trims the value.
    if (tipo == 8) {
        return trimmedForm ? prefix + Tabla + QStringLiteral(" WHERE LTRIM(RTRIM(") + Campo +
                                 QStringLiteral(")) ='") + quoted(ValorBuscado.trimmed()) + u'\''
                           : prefix + Tabla + QStringLiteral(" WHERE ") + Campo +
                                 QStringLiteral(" ='") + quoted(ValorBuscado) + u'\'';
    }
    return prefix + Tabla + typedComparison(tipo, Campo, ValorBuscado);
}

} // namespace

// The steps run in order through one Procedure with an abort, retry or ignore handler. The
// statement is built, passed through the synonyms and then translated for Oracle. The result is
// true when the opened set has a row.
bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           ado::Recordset* Lrcs, const Variant& TipoDato,
                           const QString& Condicion) {
    Procedure p(Handler::abortRetryIgnore(QStringLiteral("Aviso al Operador")));
    bool result = false;
    QString sql;
    p.step([&] {
        sql = existenceStatement(true, Tabla, ValorBuscado, Campo, typeCode(TipoDato), Condicion);
    });
    p.step([&] { sql = SS_TSinonimos(sql); });
    // Translated on an Oracle connection only: elsewhere the upper-cased statement would be
    // another statement on a case-sensitive server.
    p.step([&] {
        if (dialect() == ado::Dialect::Oracle) sql = ORACLE_Dicc(sql);
    });
    // With no recordset given, a forward-only, read-only one is opened here and closed before
    // returning.
    if (!Lrcs) {
        ado::Recordset own;
        p.step([&] { own.Open(sql, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1); });
        p.step([&] { result = !own.BOF(); });
        p.step([&] {
            if (own.State() != ado::adStateClosed) own.Close();
        });
        return result;
    }
    // ADO refuses to open a recordset that is already open, so the caller's recordset is closed
    // first.
    p.step([&] {
        if (Lrcs->State() != ado::adStateClosed) Lrcs->Close();
    });
    // The caller's recordset is reopened with its own cursor and lock types and stays open, so the
    // caller can read the row that was found.
    p.step([&] { Lrcs->Open(sql, gCnn(), Lrcs->CursorType(), Lrcs->LockType(), -1); });
    p.step([&] { result = !Lrcs->BOF(); });
    return result;
}

// The statement is used without synonym or Oracle rewriting.
bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                             const QString& Campo, ado::Recordset* Lrcs, const Variant& TipoDato,
                             const QString& Condicion, bool SoloLectura) {
    Procedure p(Handler::abortRetryIgnore(QStringLiteral("Aviso al Operador")));
    bool result = false;
    QString sql;
    p.step([&] {
        sql = existenceStatement(false, Tabla, ValorBuscado, Campo, typeCode(TipoDato), Condicion);
    });
    if (!Lrcs) {
        ado::Recordset own;
        p.step([&] { own.Open(sql, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1); });
        p.step([&] { result = !own.BOF(); });
        p.step([&] {
            if (own.State() != ado::adStateClosed) own.Close();
        });
        return result;
    }
    p.step([&] {
        if (Lrcs->State() != ado::adStateClosed) Lrcs->Close();
    });
    p.step([&] {
        // SoloLectura overrides the caller's cursor and lock types with forward-only and
        // read-only.
        if (SoloLectura) {
            Lrcs->Open(sql, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        } else {
            Lrcs->Open(sql, gCnn(), Lrcs->CursorType(), Lrcs->LockType(), -1);
        }
    });
    p.step([&] { result = !Lrcs->BOF(); });
    return result;
}

// Returns the CampoDevuelto column of the first matching row as text, or an empty string when no
// row matches.
QString DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                           const QString& CampoDevuelto, const QString& Campo,
                           const Variant& TipoDato, const QString& Condicion, bool UsaTrim) {
    Procedure p(Handler::abortRetryIgnore(QStringLiteral("Aviso al Operador")));
    QString result;
    QString sql;
    p.step([&] {
        const long tipo = typeCode(TipoDato);
        sql = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla;
        // The searched value is always trimmed here; UsaTrim decides only whether the column is
        // trimmed too.
        if (tipo == 8) {
            sql += UsaTrim
                       ? QStringLiteral(" WHERE LTRIM(RTRIM(") + Campo + QStringLiteral(")) ='") +
                             quoted(ValorBuscado.trimmed()) + QStringLiteral("' ")
                       : QStringLiteral(" WHERE ") + Campo + QStringLiteral(" ='") +
                             quoted(ValorBuscado.trimmed()) + QStringLiteral("' ");
        } else if (tipo == 7) {
            // Unlike the existence checks, a code 7 value is wrapped in # signs.
            sql += QStringLiteral(" WHERE ") + Campo + QStringLiteral(" = #") +
                   ValorBuscado.trimmed() + QStringLiteral("# ");
        } else {
            sql += typedComparison(tipo, Campo, ValorBuscado);
        }
        // Here the condition is joined to the field comparison with AND instead of replacing it.
        if (!Condicion.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + Condicion;
    });
    ado::Recordset rs;
    p.step([&] {
        // Passing true for ConvOracle sends the statement through the synonyms and the Oracle
        // translation in AbrirRecordset.
        AbrirRecordset(sql, rs, {}, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    });
    p.step([&] {
        // The state is checked because a failed opening step can leave rs closed.
        if (rs.State() != ado::adStateClosed && !rs.BOF()) {
            result = util().NullToEmpty(rs.Fields(CampoDevuelto).Value()).toString();
        }
    });
    p.step([&] { CierraRecordset(rs); });
    return result;
}
