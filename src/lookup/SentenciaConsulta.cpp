/*
 * Builds the lookup's SQL statements as plain text from a mask's data, a table's field names, a
 * caller's condition or the text typed in a search box, and touches no database. sentenciaMascara
 * and sentenciaPorDefecto give the first statement of a lookup. For each new search, partesDe
 * splits a statement once at its ORDER BY; nuevaBusquedaLista or nuevaBusquedaArbol then append a
 * condition to the base and rejoin the ORDER BY part. They also return the grown parts, so the
 * next search starts from them. Typed text always passes through entreComillas before it goes
 * between quotes, and table and field names are compared ignoring case.
 */
#include "SentenciaConsulta.h"

#include "data/ado/SqlTokens.h"
#include "shared/Util.h"
#include "shared/Variant.h"

#include <cmath>

namespace {

bool contiene(const QString& texto, QStringView parte) {
    return texto.contains(parte, Qt::CaseInsensitive);
}

bool esIgual(const QString& a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the statement's own text holds `parte`: quoted texts, quoted names and comments do not
// count.
bool contieneFuera(const QString& sql, QStringView parte) {
    return contiene(ado::SqlTokens::masked(sql), parte);
}

} // namespace

QString SentenciaConsulta::entreComillas(const QString& texto) {
    // Works on a copy, so the caller's text is unchanged; for example, O'Brien becomes O''Brien.
    return QString(texto).replace(u'\'', QStringLiteral("''"));
}

QString SentenciaConsulta::ajustarWhere(const QString& where) {
    // The length test uses the trimmed text but wraps the text as given, so "x=1" becomes " (x=1)
    // ", while " a " (one character once trimmed) and "(a) or (b)" come back unchanged.
    if (where.trimmed().size() > 1 && !where.startsWith(u'(')) {
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    }
    return where;
}

long SentenciaConsulta::limiteFilas(const QString& topConsArt) {
    // Example: "250abc" gives 250, and an empty text gives 0 and so 1000. A negative number in
    // range passes through as it is, and a value such as 5000000000 also gives 1000.
    const double valor = std::nearbyint(leadingNumber(topConsArt));
    // A limit beyond a Long is no limit anyone means; it is treated as unset.
    if (valor == 0 || std::fabs(valor) > 2147483647.0) return 1000;
    return long(valor);
}

QString SentenciaConsulta::sentenciaDada(const QString& sql) {
    // A plain search of the whole text, quotes included, returns most statements untouched before
    // the tokenizing rewrite runs; the replacement lambda is applied only to the code pieces that
    // rewriteCode hands it.
    if (!contiene(sql, u"V_MA_ARTICULOS")) return sql;
    // The view is named by the statement itself: a searched text that holds the name stays.
    return ado::SqlTokens::rewriteCode(sql, [](QStringView codigo) {
        return Util().SubstituteText(codigo.toString(), QStringLiteral("V_MA_ARTICULOS"),
                                     QStringLiteral("VT_MA_ARTICULOS"));
    });
}

SentenciaConsulta::DeMascara SentenciaConsulta::sentenciaMascara(const MasksFile::Datos& mascara,
                                                                 long limite,
                                                                 const QString& campoBusqueda,
                                                                 const QString& where) {
    DeMascara result;
    result.campoBusqueda = campoBusqueda;
    // The caller's search column wins over the mask's. When neither gives one, the result has no
    // statement and an empty search column.
    if (result.campoBusqueda.isEmpty()) {
        if (!mascara.columnaBusqueda) return result;
        result.campoBusqueda = *mascara.columnaBusqueda;
    }
    QString tabla = mascara.tabla;
    QString condicion = mascara.condicion;
    // The caller's condition is used only when the mask's is blank, and it is used exactly as
    // passed.
    if (condicion.trimmed().isEmpty() && !where.trimmed().isEmpty()) condicion = where;
    QString porDefecto;
    // A mask naming VT_MA_ARTICULOS directly gets neither the rename nor a default condition; only
    // the V_ name is matched.
    if (esIgual(tabla, u"VT_PROVEEDORES") || esIgual(tabla, u"VT_CLIENTES")) {
        porDefecto = QStringLiteral("Dada_De_Baja = 0");
    } else if (esIgual(tabla, u"V_MA_ARTICULOS")) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        porDefecto = QStringLiteral("SUSPENDIDO = 0");
    }
    // Default conditions apply only when neither the mask nor the caller gave one.
    if (!porDefecto.isEmpty() && condicion.trimmed().isEmpty()) condicion = porDefecto;

    // Example: limit 1000, columns "A,B", table VT_CLIENTES, no condition and search column A give
    // "SELECT TOP 1000 A,B FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY A".
    QString sql = QStringLiteral("SELECT TOP ") + QString::number(limite) + u' ' +
                  mascara.columnas + QStringLiteral(" FROM ") + tabla;
    if (!condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condicion;
    if (!result.campoBusqueda.isEmpty()) sql += QStringLiteral(" ORDER BY ") + result.campoBusqueda;
    result.sentencia = sql;
    return result;
}

SentenciaConsulta::PorDefecto SentenciaConsulta::sentenciaPorDefecto(const QString& tabla,
                                                                     const QStringList& campos,
                                                                     long limite,
                                                                     const QString& campoBusqueda) {
    PorDefecto result;
    result.campoBusqueda = campoBusqueda;
    QString lista;
    bool alguno = false;
    for (const QString& campo : campos) {
        if (esIgual(campo, u"ID") || esIgual(campo, u"FECHAHORA_MODIFICACION") ||
            esIgual(campo, u"FECHAHORA_GRABACION")) {
            continue;
        }
        // The first kept field is chosen first, and any later DESCRIPCION, NOMBRE or DETALLE
        // replaces it. For ID, CODIGO, NOMBRE, PRECIO the list is "PRECIO,NOMBRE,CODIGO" and the
        // search column is NOMBRE.
        if (esIgual(campo, u"DESCRIPCION") || esIgual(campo, u"NOMBRE") ||
            esIgual(campo, u"DETALLE") || !alguno) {
            result.campoBusqueda = campo;
        }
        alguno = true;
        lista = campo + u',' + lista;
    }
    // Each field is prepended with its comma, so the trailing comma is dropped. With no kept
    // field, the caller's search column stays and the columns are " * ".
    if (alguno) lista.chop(1);
    result.columnas = alguno ? lista : QStringLiteral(" * ");
    result.sentencia = QStringLiteral("SELECT TOP ") + QString::number(limite) + u' ' +
                       result.columnas + QStringLiteral(" FROM ") + tabla +
                       QStringLiteral(" ORDER BY ") + result.campoBusqueda;
    return result;
}

QString SentenciaConsulta::tablaDeSentencia(const QString& sql) {
    // 1-based positions, as the statement's own text functions count them.
    const qsizetype desde = sql.indexOf(u"from", 0, Qt::CaseInsensitive) + 1;
    const qsizetype inicio = desde + 4;
    const qsizetype espacio = sql.indexOf(u' ', std::max<qsizetype>(desde + 5, 1) - 1) + 1;
    if (espacio <= 0 || espacio < inicio) return sql.mid(inicio - 1).trimmed();
    return sql.mid(inicio - 1, espacio - inicio).trimmed();
}

SentenciaConsulta::Partes SentenciaConsulta::partesDe(const QString& sql,
                                                      const QString& sentenciaActual) {
    // The position is found in the masked text but cuts the original, so the cut relies on
    // masked() keeping each character where it was.
    const qsizetype at = ado::SqlTokens::masked(sql).indexOf(u"order by", 0, Qt::CaseInsensitive);
    if (at < 0) return {sentenciaActual, QString()};
    return {sql.left(at), sql.mid(at)};
}

SentenciaConsulta::NuevaBusqueda SentenciaConsulta::nuevaBusquedaLista(const Partes& partes,
                                                                       const QString& campo,
                                                                       const QString& texto,
                                                                       bool usaLike) {
    NuevaBusqueda result;
    QString prefijo;
    // When both prefixes occur, the view's prefix wins because it is assigned last.
    if (contieneFuera(partes.base, u"stk_ma_articulos."))
        prefijo = QStringLiteral("stk_ma_articulos.");
    if (contieneFuera(partes.base, u"v_ma_articulos.")) prefijo = QStringLiteral("v_ma_articulos.");
    const QString union_ =
        contieneFuera(partes.base, u"where") ? QStringLiteral(" and ") : QStringLiteral(" where ");
    QString condicion;
    if (usaLike) {
        result.textoCaja = texto;
        // With usaLike the text is matched anywhere and "*" stays a literal character; in both
        // branches a typed % or _ still acts as a wildcard.
        condicion = QStringLiteral(" like '%") + entreComillas(texto) + QStringLiteral("%' ");
    } else {
        // Example: "ab*c" becomes "ab%c" and the condition " like 'ab%c%' ".
        result.textoCaja = Util().ReplaceText(texto, QStringLiteral("*"), QStringLiteral("%"));
        condicion =
            QStringLiteral(" like '") + entreComillas(result.textoCaja) + QStringLiteral("%' ");
    }
    // The ORDER BY part is kept as it was and only the base grows, so successive searches are
    // joined with " and ". For example, base + " where CODIGO like 'a%' " is followed on the next
    // search by " and CODIGO like 'b%' ".
    result.partes = {partes.base + union_ + prefijo + campo + condicion, partes.orden};
    result.sql = result.partes.base + result.partes.orden;
    return result;
}

SentenciaConsulta::NuevaBusqueda SentenciaConsulta::nuevaBusquedaArbol(const Partes& partes,
                                                                       const QString& texto) {
    NuevaBusqueda result;
    result.textoCaja = texto;
    const QString union_ =
        contieneFuera(partes.base, u"where") ? QStringLiteral(" and ") : QStringLiteral(" where ");
    // The column is always Descripcion, with no table prefix.
    result.partes = {partes.base + union_ + QStringLiteral("Descripcion like '%") +
                         entreComillas(texto) + QStringLiteral("%' "),
                     partes.orden};
    result.sql = result.partes.base + result.partes.orden;
    return result;
}

QString SentenciaConsulta::insertFaltante(const QString& fechaHora, const QString& idArticulo,
                                          const QString& descripcion, const QString& usuario) {
    // Only the description is trimmed; the other values are quoted exactly as passed.
    return QStringLiteral(
               "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values('") +
           entreComillas(fechaHora) + QStringLiteral("','") +
           entreComillas(Util().FitToWidth(idArticulo, 25)) + QStringLiteral("','") +
           entreComillas(descripcion.trimmed()) + QStringLiteral("','") + entreComillas(usuario) +
           QStringLiteral("')");
}
