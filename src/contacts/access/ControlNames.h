#pragma once

class FrmContactos;
class QLabel;
class QWidget;

// What assistive technology reads for the window's controls.
namespace ControlNames {

// Names every control of the grid view that has no text of its own to be read by, and ties the
// sort selector to its label "En Orden" (Alt+O).
void nameGridView(FrmContactos& window);

// A message shown in place (the find bar's "No se encontró el texto.") is announced: as an alert
// of its label, and as the description of the control the operator is typing in, which a screen
// reader reads out when it changes. An empty message clears the description.
void announce(QLabel& message, QWidget& typingIn);

} // namespace ControlNames
