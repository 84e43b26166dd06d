/*
 * Keeps the code tree as a flat list of nodes linked by parent and child indexes, with a
 * case-folded key index for lookups and duplicate checks. construir walks the rows in order with a
 * current node and places each row below it, beside it, or beside an ancestor after climbing, by
 * comparing key lengths. agregar does the linking, and both run through the Procedure so a failure
 * can skip a row or stop the building.
 */
#include "ArbolCodigos.h"

#include "shared/Procedure.h"
#include "shared/RuntimeError.h"

// The root is left out of porClave_, so a row keyed "A" (empty code) does not clash with it.
ArbolCodigos::ArbolCodigos() {
    nodos_.append({QStringLiteral("A"), QStringLiteral("Consulta..."), -1, {}});
    raices_.append(0);
}

int ArbolCodigos::buscarClave(const QString& clave) const {
    return porClave_.value(clave.toCaseFolded(), -1);
}

int ArbolCodigos::agregar(int relativo, Relacion relacion, const QString& clave,
                          const QString& texto) {
    // A bad relative index means a wrong call, not bad data.
    if (relativo < 0 || relativo >= nodos_.size())
        raiseError(ErrorNumber::InvalidCall, QStringLiteral("ArbolCodigos"));
    const QString plegada = clave.toCaseFolded();
    if (porClave_.contains(plegada)) {
        raiseError(ClaveRepetida,
                   QStringLiteral("La clave no es única en la colección: %1").arg(clave),
                   QStringLiteral("ArbolCodigos"));
    }
    const int nuevo = int(nodos_.size());
    if (relacion == Relacion::Hijo) {
        nodos_.append({clave, texto, relativo, {}});
        nodos_[relativo].hijos.append(nuevo);
    } else {
        const int padre = nodos_[relativo].padre;
        nodos_.append({clave, texto, padre, {}});
        // Siblings of a top-level node go among the roots.
        QList<int>& hermanos = padre < 0 ? raices_ : nodos_[padre].hijos;
        // While the tree is built the node beside which a row goes is the last of its brothers.
        if (!hermanos.isEmpty() && hermanos.back() == relativo)
            hermanos.append(nuevo);
        else
            hermanos.insert(hermanos.indexOf(relativo) + 1, nuevo);
    }
    porClave_.insert(plegada, nuevo);
    return nuevo;
}

void ArbolCodigos::construir(const std::vector<std::vector<Variant>>& filas, Procedure& p) {
    // The record count comes from field 0; a missing field 1 fails only inside the step, row by
    // row.
    const size_t registros = filas.empty() ? 0 : filas[0].size();
    nodos_.reserve(nodos_.size() + qsizetype(registros));
    porClave_.reserve(porClave_.size() + qsizetype(registros));
    int actual = 0;
    size_t i = 0;
    while (i < registros && !p.left()) {
        QString clave = QStringLiteral("A");
        QString texto;
        p.step([&] {
            const QString codigo = filas[0][i].toDisplayString();
            clave = QStringLiteral("A") + codigo;
            if (filas.size() < 2)
                raiseError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("ArbolCodigos"));
            texto = codigo + QStringLiteral(" - ") + filas[1][i].toDisplayString();
        });
        if (p.left()) return;
        // For example, with current "A01", code "0101" gives d = 2, a child; "02" gives d = 0, a
        // sibling; "1" gives d = -1, so the loop climbs to the root, then d = 0 makes it the
        // root's sibling.
        const qsizetype d = clave.size() - nodos_[actual].clave.size();
        if (d < 0 && nodos_[actual].padre >= 0) {
            actual = nodos_[actual].padre;
            // i is not advanced: the same row is tried again from the parent.
            continue;
        }
        const Relacion relacion = d > 0 ? Relacion::Hijo : Relacion::Siguiente;
        // When agregar fails and p goes on, actual stays where it was and i still advances, so the
        // row is dropped.
        p.step([&] { actual = agregar(actual, relacion, clave, texto); });
        ++i;
    }
}

// Depth first: each child comes before its own descendants, then the next child; niveles 1 gives
// the children only.
QList<int> ArbolCodigos::descendientes(int nodo, int niveles) const {
    QList<int> result;
    if (niveles <= 0) return result;
    for (int hijo : nodos_[nodo].hijos) {
        result.append(hijo);
        result.append(descendientes(hijo, niveles - 1));
    }
    return result;
}
