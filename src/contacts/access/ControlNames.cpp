/*
 * Gives the grid view's controls the names and descriptions a screen reader reads, and announces
 * messages shown in place through Qt's accessibility events.
 */
#include "contacts/access/ControlNames.h"

#include "contacts/FrmContactos.h"
#include "contacts/grid/FlexGrid.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace ControlNames {

void nameGridView(FrmContactos& w) {
    w.Label2->setText(u"En &Orden"_s);
    // The "&" makes O the label's access key, and the buddy passes the focus on Alt+O to the sort
    // selector instead of the label.
    w.Label2->setBuddy(w.Combo1);
    w.Combo1->setAccessibleName(u"En Orden"_s);
    w.Combo1->setAccessibleDescription(u"Ordena la grilla por las columnas seleccionadas"_s);
    w.Toolbar2->setAccessibleName(u"Herramientas"_s);
    w.DataGrid1->setAccessibleName(u"Contactos"_s);
    w.DataGrid1->setAccessibleDescription(
        u"F2 edita la celda, Supr elimina las filas seleccionadas, Mayús+F10 abre el menú de la "
        u"grilla y Ctrl+Tab sale de la grilla"_s);
    w.TxtEdit->setAccessibleName(u"Editor de la celda"_s);
}

void announce(QLabel& message, QWidget& typingIn) {
    typingIn.setAccessibleDescription(message.text());
    // The description is set before this check, so an empty message still clears it; the alert is
    // skipped when no assistive client is listening.
    if (message.text().isEmpty() || !QAccessible::isActive()) return;
    QAccessibleEvent alert(&message, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace ControlNames
