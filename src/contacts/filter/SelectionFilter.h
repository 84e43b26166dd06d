#pragma once

#include "contacts/text/FilterText.h"

#include <QList>
#include <QObject>
#include <optional>

class DB_Dll;
class DataControl;
class FilterView;
class FlexGrid;
class QAction;

// Filters from the cell the operator looks at: the rows whose field holds the current cell's
// value (or Null), the rows whose field holds anything else, or whose text holds a typed text.
// Each condition is written by the filter builder's rules, narrows the filter already applied and
// reloads through the builder's own road, so the strip above the grid shows it and "Quitar
// filtro" takes it away. The actions work while the grid has the focus; the grid's context menu
// shows them with their keys.
class SelectionFilter final : public QObject {
    Q_OBJECT
public:
    SelectionFilter(FlexGrid& grid, FilterView& view, DataControl& data1, DB_Dll& db,
                    QObject* parent = nullptr);

    QAction* porSeleccion;     // F7
    QAction* excluirSeleccion; // Shift+F7
    QAction* porTexto;         // Ctrl+F7
    QAction* quitarFiltro;     // Ctrl+Shift+F7

    // The actions for the grid's context menu, a block of their own.
    QList<QAction*> menuBlock() const;
    // Filters by the current cell's value as `how` says (Contains asks for the text, the cell's
    // own proposed). False when no filter was applied (the operator was told why, or cancelled).
    bool filterBy(FilterText::Selection how);
    // Enables "Quitar filtro" while a filter is applied.
    void update();

private:
    // The current cell's value: nothing for Null.
    std::optional<QString> cellValue() const;

    FlexGrid& grid_;
    FilterView& view_;
    DataControl& data1_;
    DB_Dll& db_;
    QAction* separator_;
};
