// The installation's configuration table: one key at a time, and the settings loaded at start-up.
#include "ModGlobal.h"

#include "data/DB_Dll.h"
#include "data/PlatformText.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/Util.h"

#include <cmath>

namespace ModGlobal {

using platformtext::trimBlanks;

namespace {

// The configuration table could not be read: the program goes on with each key's value for a
// missing key, and says so once, with the reason.
RuntimeError unreadable(const RuntimeError& e, const QString& table) {
    // The number and source stay those of the original error; only the description is wrapped,
    // naming the table and giving the database's own text after a blank line.
    return RuntimeError(
        e.number(),
        QStringLiteral("No se puede leer la configuración de la instalación (tabla %1): el "
                       "programa sigue con los valores predeterminados de la configuración. Si "
                       "la instalación usa otros, pida al administrador de la base de datos que "
                       "le permita leer esa tabla y vuelva a abrir el programa.\n\n")
                .arg(table) +
            e.description(),
        e.source());
}

} // namespace

// A missing key, an unreadable table and a failure the operator gives up on all return a single
// blank, not empty text, and clear ValorAux. A row found gives VALOR and valoraux, with nulls
// turned into empty text. Each step's failure goes to the handler below.
QString LeerConfiguracion(const QString& Clave, QString& ValorAux) {
    RunValues& v = run();
    const auto missing = [&ValorAux] {
        ValorAux.clear();
        return QStringLiteral(" ");
    };
    // Told once: every key of a configuration that cannot be read reads as missing, so that the
    // start-up's many keys do not each ask again.
    if (!v.configuracionIlegible.isEmpty()) return missing();
    // "Reintentar" reads again; any other answer gives up the table for the run.
    Procedure p([&v](const RuntimeError& e) {
        // An answer other than Retry stores the original description, so every later call in this
        // run returns the blank at once, without a query or a prompt.
        if (gUtil().ReportError(unreadable(e, v.gTablaConfiguracion), {}, QStringLiteral("Cfg")) ==
            Prompt::Retry)
            return OnFailure::Retry;
        v.configuracionIlegible = e.description();
        return OnFailure::Leave;
    });
    QString result;
    QString sql;
    ado::Recordset rs;
    // A blank table name falls back to TA_CONFIGURACION; CargarConfiguracion sets the lower-case
    // name before its first read.
    p.step([&] {
        if (trimBlanks(v.gTablaConfiguracion).isEmpty())
            v.gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    });
    // The key is trimmed and each single quote is doubled inside the literal, so O'Brien is sent
    // as 'O''Brien'.
    p.step([&] {
        sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + v.gTablaConfiguracion +
              QStringLiteral(" WHERE CLAVE = '") +
              QString(trimBlanks(Clave)).replace(u'\'', QStringLiteral("''")) + u'\'';
    });
    p.step([&] {
        const QString key = trimBlanks(Clave);
        if (key.compare(QStringLiteral("[FECHA HASTA]"), Qt::CaseInsensitive) == 0 ||
            key.compare(QStringLiteral("[FECHA DESDE]"), Qt::CaseInsensitive) == 0) {
            // For these two bracketed keys the whole statement is upper-cased, including the table
            // name and the literal.
            sql = sql.toUpper();
        }
    });
    // The failure comes here rather than to AbrirRecordset's own prompt: one message for it.
    p.step([&] { gDB().openRecordsetOrRaise(sql, rs, 0, 1, -1, true); });
    // An empty result leaves the recordset at BOF, which takes the missing-key branch.
    const bool none = p.value<bool>([&] { return rs.BOF(); }, true);
    // When the handler has left the run, the call returns the missing-key answer before any field
    // is read.
    if (p.left()) return missing();
    if (none) {
        p.step([&] {
            result = QStringLiteral(" ");
            ValorAux.clear();
        });
    } else {
        p.step([&] {
            // Only the row the recordset stands on is read; any further rows for the same key are
            // ignored.
            result = gUtil().NullToEmpty(rs.Fields(QStringLiteral("Valor")).Value()).toString();
            ValorAux =
                gUtil().NullToEmpty(rs.Fields(QStringLiteral("ValorAux")).Value()).toString();
        });
    }
    if (p.left()) return missing();
    // Closing comes after the values have been copied, so a failure here still returns the value
    // already read.
    p.step([&] { gDB().CierraRecordset(rs); });
    return result;
}

namespace {

// Compares exactly, ignoring case but not blanks, so " SI" does not match; a missing key's blank
// is neither SI nor NO.
bool isSi(const QString& value) {
    return value.compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
}
bool isNo(const QString& value) {
    return value.compare(QStringLiteral("NO"), Qt::CaseInsensitive) == 0;
}

// Drops ValorAux; callers here need only VALOR.
QString read(const char* key) {
    QString aux;
    return LeerConfiguracion(QString::fromLatin1(key), aux);
}

// Rounds to the nearest whole number in the current rounding mode, so 2.5 gives 2 under the
// default ties-to-even.
long wholeNumber(Currency c) {
    return long(std::nearbyint(c.toDouble()));
}

} // namespace

// Reads one key per query, in this order. The table name is set first so that every read uses it.
// Once the table proves unreadable, every later key reads as the blank.
void CargarConfiguracion(const QString& CarpetaAplicacion) {
    RunValues& v = run();
    Configuracion& s = v.settings;
    Util& u = gUtil();
    v.gTablaConfiguracion = QStringLiteral("ta_configuracion");

    s.MostrarStockenConsultas = isSi(read("MostrarStockenConsultas"));
    s.TituloClientes = trimBlanks(read("TituloClientes"));
    s.TituloProveedores = trimBlanks(read("TituloProveedores"));
    v.gRutaDocTareas = CarpetaAplicacion + QStringLiteral("PZDOCTareas.qln");
    s.EXIGECLAVECONSULTALIKEARTICULOS = isSi(read("EXIGECLAVECONSULTALIKEARTICULOS"));
    s.UsaConsultaLike = isSi(read("UsaConsultaLike"));
    s.CantidadDecimales = read("CantidadDecimales");
    s.UsaMultilesMonedas = isSi(read("UsaMultilesMonedas"));
    s.UsaFacturaProforma = isSi(read("UsaFacturaProforma"));
    s.USACCOSTO = isSi(read("USACCOSTO"));

    QString unidad =
        gDB().DatosTabla(QStringLiteral("ta_usuarios"), v.gUsuarioLogeado,
                         QStringLiteral("UNegocio"), QStringLiteral("nombre"), 8, QString(), true);
    // When fitting leaves nothing, the unit becomes "   1", which also has four characters.
    unidad = u.FitToWidth(unidad, 4);
    v.gUNegocio = unidad.isEmpty() ? QStringLiteral("   1") : unidad;

    s.UNIDADDEMEDIDA_M3 = trimBlanks(read("UNIDADDEMEDIDA_M3"));
    s.UNIDADDEMEDIDA_BL = trimBlanks(read("UNIDADDEMEDIDA_BL"));
    s.UNIDADDEMEDIDA_KG = trimBlanks(read("UNIDADDEMEDIDA_KG"));
    // Only the number at the start of the text counts, rounded to a whole number.
    s.PERIODO = long(std::nearbyint(leadingNumber(read("PERIODO"))));
    s.VALIDACODIGOBARRA = isSi(trimBlanks(read("VALIDACODIGOBARRA")));
    v.gColorFondo = wholeNumber(u.ToCurrency(read("CFondo")));
    v.gColorLetra = wholeNumber(u.ToCurrency(read("CLetra")));
    // A background that converts to 0, as a missing key may, becomes 0xFFFF00; a text colour of 0
    // is kept.
    if (v.gColorFondo == 0) v.gColorFondo = 0xFFFF00;
    // On unless the key says NO, so a missing key leaves the module on.
    s.ModuloOrdenDeTrabajo = !isNo(trimBlanks(read("ModuloOrdenDeTrabajo")));
    for (auto [key, target] : {std::pair{"V_ModificaCPrecio", &s.V_ModificaCPrecio},
                               std::pair{"C_ModificaCPrecio", &s.C_ModificaCPrecio},
                               std::pair{"MADERERA", &s.MADERERA}}) {
        // On for any value that is not blank and not NO: "SI", "X" and "1" all turn it on, while a
        // missing key leaves it off.
        const QString value = read(key);
        *target = !trimBlanks(value).isEmpty() && !isNo(value);
    }
    for (auto [key, target] :
         {std::pair{"MAD_TIRAS", &s.MAD_TIRAS}, std::pair{"MAD_P2", &s.MAD_P2},
          std::pair{"MAD_ML", &s.MAD_ML}, std::pair{"MAD_M2", &s.MAD_M2},
          std::pair{"MAD_HOJAS", &s.MAD_HOJAS}, std::pair{"MAD_ML_P2", &s.MAD_ML_P2},
          std::pair{"MAD_M2_P2", &s.MAD_M2_P2}, std::pair{"MAD_ML_M2", &s.MAD_ML_M2}}) {
        *target = trimBlanks(read(key));
    }
    s.CuentaCtroDist = trimBlanks(read("CuentaCtroDist"));
    // The key is trimmed before ToCurrency converts it.
    s.MaxDto = u.ToCurrency(trimBlanks(read("MaxDto")));
}

} // namespace ModGlobal
