/*
 * Builds the grid's keyboard filters on the current cell. Each action takes the current column's
 * field name and type and the cell's value, and turns them into a condition with FilterText under
 * the open connection's dialect. It then hands that condition, with its words, to the filter
 * view's narrow, which joins it to any applied filter and reloads. The view keeps all the filter
 * state; update only mirrors it into the enabled state of the "Quitar filtro" key, so it runs at
 * construction and after every filterBy.
 */
#include "contacts/filter/SelectionFilter.h"

#include "contacts/cells/CellStore.h"
#include "contacts/filter/FilterView.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/load/DataControl.h"
#include "contacts/text/FilterWords.h"
#include "data/DB_Dll.h"
#include "data/ado/Connection.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"

#include <QAction>

using namespace Qt::StringLiterals;

SelectionFilter::SelectionFilter(FlexGrid& grid, FilterView& view, DataControl& data1, DB_Dll& db,
                                 QObject* parent)
    : QObject(parent), grid_(grid), view_(view), data1_(data1), db_(db) {
    const auto action = [&](const QString& text, const QString& name, QKeySequence keys) {
        return grid_.addKeyAction(this, text, name, keys);
    };
    porSeleccion =
        action(u"Filtrar por selección"_s, u"filtrarPorSeleccion"_s, QKeySequence(Qt::Key_F7));
    excluirSeleccion =
        action(u"Excluir selección"_s, u"excluirSeleccion"_s, QKeySequence(Qt::SHIFT | Qt::Key_F7));
    porTexto = action(u"Filtrar por texto que contiene…"_s, u"filtrarPorTexto"_s,
                      QKeySequence(Qt::CTRL | Qt::Key_F7));
    quitarFiltro = action(u"Quitar filtro"_s, u"quitarFiltroGrilla"_s,
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
    porSeleccion->setToolTip(u"Muestra solo las filas con el valor de la celda actual"_s);
    excluirSeleccion->setToolTip(u"Oculta las filas con el valor de la celda actual"_s);
    quitarFiltro->setToolTip(u"Vuelve a mostrar toda la tabla"_s);
    connect(porSeleccion, &QAction::triggered, this,
            [this] { filterBy(FilterText::Selection::Equal); });
    connect(excluirSeleccion, &QAction::triggered, this,
            [this] { filterBy(FilterText::Selection::Different); });
    connect(porTexto, &QAction::triggered, this,
            [this] { filterBy(FilterText::Selection::Contains); });
    // Without an applied filter the key does nothing, instead of reloading the whole table again.
    connect(quitarFiltro, &QAction::triggered, this, [this] {
        if (view_.filtered()) view_.cmdQuitar_Click();
    });
    // The separator heads the menu block and sets these actions apart from the grid's other
    // entries.
    separator_ = new QAction(this);
    separator_->setSeparator(true);
    // Starts the key's enabled state from whatever filter the view already holds.
    update();
}

// "Quitar filtro" is in the menu once, beside "Filtro…"; here it is only a key of the grid.
QList<QAction*> SelectionFilter::menuBlock() const {
    return {separator_, porSeleccion, excluirSeleccion, porTexto};
}

void SelectionFilter::update() {
    quitarFiltro->setEnabled(view_.filtered());
}

std::optional<QString> SelectionFilter::cellValue() const {
    // The grid's Row counts the header row, and the cell store's rows don't: grid row 1 is store
    // row 0. A Null cell gives nothing, so Null stays distinct from empty text.
    if (grid_.cells().isNull(grid_.Row() - 1, grid_.Col())) return std::nullopt;
    return grid_.Text();
}

bool SelectionFilter::filterBy(FilterText::Selection how) {
    const int col = grid_.Col();
    QString field;
    long type = -1;
    // A column whose field or type can't be read is told to the operator, and nothing is filtered.
    try {
        field = view_.campo(col);
        type = data1_.Recordset().Fields(col).Type();
    } catch (const RuntimeError& e) {
        prompts().message(u"No se puede filtrar por esta columna.\n\n"_s + e.description(),
                          u"Filtro"_s, Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
        return false;
    }
    std::optional<QString> value = cellValue();
    if (how == FilterText::Selection::Contains) {
        // A trial with empty text and no dialect only asks whether the field's type allows
        // Contains. This way a non-text field is refused before the operator types anything.
        if (!FilterText::selectionCondition(field, type, QString(), how)) {
            prompts().message(u"El campo %1 no guarda textos: use «Filtrar por selección» o el "
                              u"botón «Filtro»."_s.arg(field),
                              u"Filtro"_s, Prompt::Buttons::Ok, Prompt::Icon::Information);
            return false;
        }
        // The cell's own value is proposed, or an empty box for a Null cell.
        value = prompts().input(u"Mostrar las filas cuyo campo %1 contiene el texto:"_s.arg(field),
                                u"Filtrar por texto"_s, value.value_or(QString()));
        // The input box answers "" for "Cancelar", as the suite's has always done.
        if (value->isEmpty()) return false;
    }
    // The value is nothing here only for a Null cell under Equal or Different.
    const std::optional<QString> condition =
        FilterText::selectionCondition(field, type, value, how, db_.gCnn().dialect());
    // No condition means the value doesn't fit the field's type; the message names the kind of
    // value the type expects.
    if (!condition) {
        prompts().message(
            u"La celda no tiene un valor del campo %1 para filtrar: «%2» no es %3."_s.arg(
                field, value.value_or(QString()), FilterText::expectedValue(type)),
            u"Filtro"_s, Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
        return false;
    }
    // The strip above the grid tells the condition by the column's title.
    QString caption = grid_.TextMatrix(0, col);
    if (caption.isEmpty()) caption = field;
    const bool applied =
        view_.narrow(*condition, FilterWords::selection(caption, type, value, how));
    // This runs whether or not narrow applied, because a narrowing that left no row returns to the
    // earlier rows and the view's state decides the key.
    update();
    return applied;
}
