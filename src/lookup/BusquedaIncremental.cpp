/*
 * Finds the first row or node whose folded text begins with the folded typed text. Arbol folds
 * each node text once into its parts around the first "-", so repeated searches only compare.
 */
#include "BusquedaIncremental.h"

#include "shared/TextFold.h"

int BusquedaIncremental::enLista(const QStringList& celdas, const QString& texto) {
    const QString buscado = TextFold::fold(texto.trimmed());
    QString celda;
    for (int i = 0; i < celdas.size(); ++i) {
        celda.clear();
        // The buffer is reused, so each cell folds into the same string.
        TextFold::appendFolded(QStringView(celdas[i]).trimmed(), celda);
        if (celda.startsWith(buscado)) return i;
    }
    return -1;
}

int BusquedaIncremental::enArbol(const QStringList& textos, const QString& texto) {
    return Arbol(textos).buscar(texto);
}

BusquedaIncremental::Arbol::Arbol(const QStringList& textos) {
    partes_.reserve(size_t(textos.size()));
    for (const QString& t : textos) {
        const qsizetype guion = t.indexOf(u'-');
        const QStringView todo(t);
        const QStringView antes = (guion < 0 ? todo : todo.left(guion)).trimmed();
        // Without a "-" both parts hold the whole text.
        const QStringView despues = (guion < 0 ? todo : todo.mid(guion + 1)).trimmed();
        partes_.emplace_back(TextFold::fold(antes), TextFold::fold(despues));
    }
}

int BusquedaIncremental::Arbol::buscar(const QString& texto) const {
    // Unlike enLista, the typed text is not trimmed here.
    const QString buscado = TextFold::fold(texto);
    for (size_t i = 0; i < partes_.size(); ++i) {
        if (partes_[i].first.startsWith(buscado) || partes_[i].second.startsWith(buscado))
            return int(i);
    }
    return -1;
}
