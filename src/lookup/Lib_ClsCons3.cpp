/*
 * Runs a lookup. ConsultaSearch turns a table name, a complete SELECT or a mask from the masks
 * file into a statement, copies it and the object's properties into a list or tree dialog, runs
 * that dialog modally and copies the picked values back. The constructor reads the stock colours
 * and the LIKE switch once, while the masks file is read again on each call; buscarMascara sets a
 * damaged one aside and writes the default masks in its place. Warnings go through one AvisosDados
 * record, which every list dialog also gets, so each key is told at most once.
 */
#include "Lib_ClsCons3.h"

#include "Lib_FrmCons3.h"
#include "Lib_FrmCons3Tree.h"
#include "MasksFile.h"
#include "SentenciaConsulta.h"
#include "data/DB_Dll.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

// With no folder given, the executable's folder is used, but only when an application object
// exists; otherwise the folder stays empty.
Lib_ClsCons3::Lib_ClsCons3(DB_Dll& db, ConfigReader leerConfiguracion, QString carpetaPrograma)
    : db_(db), leer_(std::move(leerConfiguracion)), carpetaPrograma_(std::move(carpetaPrograma)) {
    if (carpetaPrograma_.isEmpty() && QCoreApplication::instance()) {
        carpetaPrograma_ = QCoreApplication::applicationDirPath();
    }
    CmpsDevueltos = newCollection();
    Valores = newCollection();
    QString aux;
    // Each Stk_NivelN key left empty becomes the number 0, so the dialog always gets four values.
    MuestraStock = leer_(QStringLiteral("MostrarStockenConsultas"), aux);
    Variant* levels[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    for (int i = 0; i < 4; ++i) {
        const QString value = leer_(QStringLiteral("Stk_Nivel%1").arg(i + 1), aux);
        *levels[i] = value.isEmpty() ? Variant(0) : Variant(value);
    }
    // Only the text "SI", in any letter case, turns LIKE searching on; any other value, or an
    // empty one, leaves it off.
    CfgUsaConsultaLIKE = leer_(QStringLiteral("UsaConsultaLIKE"), aux)
                             .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
}

void Lib_ClsCons3::ConsultaSearch(const QString& SQL, CollectionRef* CmpsDevueltosArg,
                                  const QString& Clave, QString* CampoBusqueda, QString* Where,
                                  const QString& SentenciaOpcional, bool TreeView,
                                  const QString& ValoresDefault) {
    QString campoPropio, wherePropio;
    // These references let the rest of the call write to the caller's strings, or to local ones
    // when none were passed, without checking for null again.
    QString& campo = CampoBusqueda ? *CampoBusqueda : campoPropio;
    QString& where = Where ? *Where : wherePropio;
    Procedure p(Handler::skip());

    p.step([&] { where = SentenciaConsulta::ajustarWhere(where); });
    // 1000 stays the limit when reading TopConsArt fails.
    long limite = 1000;
    p.step([&] {
        QString aux;
        limite = SentenciaConsulta::limiteFilas(leer_(QStringLiteral("TopConsArt"), aux));
    });

    QString sentencia;
    bool porDefecto = false;
    // Any text that contains SELECT, in any case, is taken as a complete statement and never
    // looked up in the masks file.
    if (SQL.contains(u"SELECT", Qt::CaseInsensitive)) {
        p.step([&] { sentencia = SentenciaConsulta::sentenciaDada(SQL); });
    } else if (gUsarMascarasConsultas) {
        MasksFile::Busqueda busqueda;
        p.step([&] { busqueda = buscarMascara(SQL); });
        // Only a mask that was really found is used; any other result, including a missing record,
        // falls back to the statement built from the table's fields.
        if (busqueda.estado == MasksFile::Estado::Encontrada && busqueda.registro) {
            mascara_ = busqueda.registro;
            const SentenciaConsulta::DeMascara r = SentenciaConsulta::sentenciaMascara(
                MasksFile::datos(*busqueda.registro), limite, campo, where);
            // A mask that gives no statement ends the call here, before any dialog. CampoDevuelto
            // is not cleared and a passed CmpsDevueltos is not emptied.
            if (!r.sentencia) {
                p.step([&] {
                    prompts().message(QStringLiteral("Debe configurar la consulta para esta tabla"),
                                      QStringLiteral("Aviso al operador"), Prompt::Buttons::Ok,
                                      Prompt::Icon::Information);
                });
                return;
            }
            campo = r.campoBusqueda;
            sentencia = *r.sentencia;
        } else {
            porDefecto = true;
        }
    } else {
        porDefecto = true;
    }

    // The caller's ready statement wins. Without one, a one-row sample of the table supplies the
    // field names, since SQL here names a table or view (for example "select top 1 * from
    // VT_CLIENTES").
    if (porDefecto) {
        if (!SentenciaOpcional.isEmpty()) {
            sentencia = SentenciaOpcional;
        } else {
            QStringList campos;
            ado::Recordset rs;
            QString muestra = QStringLiteral("select top 1 * from ") + SQL;
            p.step([&] {
                db_.AbrirRecordset(muestra, rs, {}, ado::adOpenForwardOnly, ado::adLockReadOnly, -1,
                                   true);
            });
            // When the sample could not be opened, the name list stays empty and
            // sentenciaPorDefecto gets no fields.
            p.step([&] {
                for (long i = 0; i < rs.FieldCount(); ++i)
                    campos.append(rs.Fields(i).Name());
            });
            p.step([&] { db_.CierraRecordset(rs); });
            const SentenciaConsulta::PorDefecto d =
                SentenciaConsulta::sentenciaPorDefecto(SQL, campos, limite, campo);
            campo = d.campoBusqueda;
            sentencia = d.sentencia;
        }
    }

    // The tree dialog gets only the statement, the returned column and the check-box switch;
    // Cantidades is left as the previous call left it.
    if (TreeView) {
        auto arbol = std::make_unique<Lib_FrmCons3Tree>(db_);
        p.step([&] {
            arbol->SQL = sentencia;
            arbol->CampoDevuelto = CampoDevuelto;
            arbol->CheckBoxes = Checks;
        });
        // Valores is emptied before the dialog opens, so afterwards it holds only what this dialog
        // returns.
        p.step([&] { Valores = nullptr; });
        p.step([&] { prompts().execDialog(*arbol); });
        p.step([&] {
            ValorDevuelto = arbol->ValorDevuelto;
            Valores = arbol->Valores;
        });
        p.step([&] { Checks = false; });
        p.step([&] { arbol->Cerrar(); });
    } else {
        auto lista = std::make_unique<Lib_FrmCons3>(db_, leer_, carpetaPrograma_);
        // The dialog shares this object's warning record, so a warning about a widths file is not
        // repeated on the next lookup.
        lista->setAvisos(&avisos_);
        p.step([&] {
            lista->StkNivel1 = StkNivel1;
            lista->StkNivel2 = StkNivel2;
            lista->StkNivel3 = StkNivel3;
            lista->StkNivel4 = StkNivel4;
            lista->MuestraStock = MuestraStock;
            lista->CfgUsaConsultaLIKE = CfgUsaConsultaLIKE;
            // The list sorts its rows itself only when the statement has no ORDER BY; otherwise
            // the server's order is kept.
            lista->OrdenarPorLwv = !sentencia.contains(u"ORDER BY", Qt::CaseInsensitive);
            lista->FiltroInicial = Clave;
            lista->SQL = sentencia;
            lista->CampoDevuelto = CampoDevuelto;
            lista->CheckBoxes = Checks;
            lista->UsaCantidades = UsaCantidades;
            lista->ValoresDefault = ValoresDefault;
            lista->CmpsDevueltos = CmpsDevueltosArg ? *CmpsDevueltosArg : nullptr;
        });
        p.step([&] {
            Valores = nullptr;
            Cantidades = nullptr;
        });
        p.step([&] { prompts().execDialog(*lista); });
        // Checks goes back to false after every call, so a caller that wants check boxes must set
        // it each time.
        p.step([&] { Checks = false; });
        p.step([&] {
            Valores = lista->Valores;
            Cantidades = lista->Cantidades;
            ValorDevuelto = lista->ValorDevuelto;
        });
        // CampoDevuelto is cleared in the dialog before Cerrar saves the widths and empties the
        // list.
        p.step([&] { lista->CampoDevuelto.clear(); });
        p.step([&] { lista->Cerrar(); });
    }

    // The object's CampoDevuelto is cleared too, so it has to be set again before each call.
    p.step([&] { CampoDevuelto.clear(); });
    // The collection is indexed from 1: removing item 1 until Count is 0 empties it, and then the
    // caller's reference is set to null.
    p.step([&] {
        if (!CmpsDevueltosArg || !*CmpsDevueltosArg) return;
        Collection& pasada = **CmpsDevueltosArg;
        while (pasada.Count() > 0)
            pasada.Remove(1);
        *CmpsDevueltosArg = nullptr;
    });
}

// Keyed by clave, so that the same text for the same file is shown only once.
void Lib_ClsCons3::avisarUnaVez(const QString& clave, const QString& texto) {
    if (!avisos_.primeraVez(clave)) return;
    prompts().message(texto, QStringLiteral("Aviso al operador"), Prompt::Buttons::Ok,
                      Prompt::Icon::Exclamation);
}

// Looks the table up in the masks file at gRutaMascaraConsultas. An unreadable file is left
// untouched and the in-memory defaults are searched. A damaged one is moved aside and, when
// defaults were handed in, rewritten with them. Any other result is returned as it is.
MasksFile::Busqueda Lib_ClsCons3::buscarMascara(const QString& tabla) {
    const MasksFile archivo(gRutaMascaraConsultas);
    const MasksFile::Busqueda busqueda = archivo.buscar(tabla);
    const QString ruta = QDir::toNativeSeparators(gRutaMascaraConsultas);
    // The key includes the path, so each masks file is warned about once.
    const QString clave = QStringLiteral("máscaras|") + gRutaMascaraConsultas;
    // The defaults are searched only on the paths that need them.
    const auto predeterminadas = [&] {
        return MasksFile::buscarEn(mascarasPredeterminadas_, tabla);
    };
    if (busqueda.estado == MasksFile::Estado::Ilegible) {
        // The file may be fine for its owner: it is left alone, and the lookups go on as on a
        // new installation.
        avisarUnaVez(clave, busqueda.error + QStringLiteral(". Mientras tanto se usan las máscaras "
                                                            "predeterminadas."));
        return predeterminadas();
    }
    if (busqueda.estado != MasksFile::Estado::Danado) return busqueda;

    // Never a shifted reading: every mask after the first bad byte would query the wrong table
    // or columns. The file is kept aside for whoever wants its own masks back, and a new one
    // holds the default masks.
    QString texto = QStringLiteral("El archivo de máscaras de consulta %1 está dañado: %2.")
                        .arg(ruta, busqueda.error);
    // Only a successful rewrite sends the search back to the file; every other outcome searches
    // the in-memory defaults.
    bool nuevo = false;
    try {
        const QString apartado = QDir::toNativeSeparators(archivo.apartar());
        // When no defaults were handed in, nothing is written: the message tells the operator that
        // queries are built from each table's fields until the program writes a new file at
        // start-up.
        if (mascarasPredeterminadas_.isEmpty()) {
            texto += QStringLiteral(" Se guardó aparte como %1; hasta que el programa escriba uno "
                                    "nuevo al iniciarse, las consultas se arman con los campos de "
                                    "cada tabla.")
                         .arg(apartado);
        } else {
            try {
                archivo.reemplazar(mascarasPredeterminadas_);
                nuevo = true;
                texto += QStringLiteral(" Se guardó aparte como %1 y se escribió uno nuevo con las "
                                        "máscaras predeterminadas, que se usan desde ahora. Si "
                                        "tenía máscaras propias, puede recuperarlas de ese "
                                        "archivo.")
                             .arg(apartado);
            } catch (const RuntimeError& e) {
                texto += QStringLiteral(" Se guardó aparte como %1, pero no se pudo escribir uno "
                                        "nuevo (%2); se usan las máscaras predeterminadas.")
                             .arg(apartado, e.description());
            }
        }
    } catch (const RuntimeError& e) {
        texto += QStringLiteral(" No se pudo guardar aparte (%1); el archivo queda como está y se "
                                "usan las máscaras predeterminadas.")
                     .arg(e.description());
    }
    avisarUnaVez(clave, texto);
    // After a rewrite, the new file is searched again, so the returned record comes from the file
    // just written.
    return nuevo ? archivo.buscar(tabla) : predeterminadas();
}
