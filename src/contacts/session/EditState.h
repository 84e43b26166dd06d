#pragma once

#include <QString>

// The contacts window's editing state as the suite reads it. Only EditSession writes it: the
// window, the editor, the clipboard and the row writer read it.
struct EditState {
    QString RecordSource;        // the edited table, "MA_contactos"
    bool gTieneId = false;       // column 0 holds the key "id" and is not editable
    int gFilaPendiente = 0;      // grid row whose edited cells are still to be written; 0: none
    bool gRegistroNuevo = false; // the pending row is a record begun with Insert
};
