#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The incremental search of the lookup dialogs: which row or node a typed text finds. Texts are
// compared as the Spanish order folds them (TextFold): case and accents away, so "perez" finds
// "Pérez", while "ñ" stays apart from "n".
class BusquedaIncremental {
public:
    // The first of the cells (in the list's current order) that, trimmed, begins with the
    // trimmed text; -1 when none does. An empty text finds the first cell.
    static int enLista(const QStringList& celdas, const QString& texto);
    // The first node text (in the order the nodes were added) whose part before its first "-"
    // or whose part after it (both trimmed; a text without "-" is one part) begins with the
    // text; -1 when none does.
    static int enArbol(const QStringList& textos, const QString& texto);

    // The node texts of a tree folded once, so that each key typed over a tree of a hundred
    // thousand nodes compares folded parts only.
    class Arbol {
    public:
        Arbol() = default;
        explicit Arbol(const QStringList& textos);
        // As enArbol over the texts given.
        int buscar(const QString& texto) const;

    private:
        std::vector<std::pair<QString, QString>> partes_; // folded parts before and after "-"
    };
};
