/*
 * Adds a change-history button to the toolbar and a per-record entry to the grid's context menu,
 * opens the history dialog over the journal, and undoes a chosen entry. begin() must run first,
 * since it creates the journal recorder and hands it to the row writer; until then show() and
 * undo() do nothing. Each undo path wraps its writes in an Undoing guard so the journal ties them
 * to the entry undone. An update goes back through the row writer, an insert is undone by deleting
 * the row, and a delete by inserting the saved values again.
 */
#include "contacts/changes/ChangeHistory.h"

#include "contacts/cells/GridSource.h"
#include "contacts/changes/HistoryDialog.h"
#include "contacts/clipboard/GridClipboard.h"
#include "contacts/editing/RowWriter.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/history/JournalRecorder.h"
#include "contacts/load/DataControl.h"
#include "contacts/session/EditState.h"
#include "contacts/session/FieldConflicts.h"
#include "data/DB_Dll.h"
#include "data/ado/AdoTypes.h"
#include "data/ado/Recordset.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString title = u"Deshacer este cambio"_s;

// Null and Empty get a visible word in the conflict prompt, since displayText writes them as ""
// and the line would look blank.
QString shown(const Variant& value) {
    if (value.isNull() || value.isEmpty()) return u"(vacío)"_s;
    return GridSource::displayText(value);
}

// While it lives, the writes recorded are the undoing of an entry.
class Undoing {
public:
    // Sets the entry id on the recorder; the destructor puts back 0 even when a write throws, so
    // later writes are not tied to the entry.
    Undoing(JournalRecorder& recorder, std::int64_t id) : recorder_(recorder) {
        recorder_.setUndoing(id);
    }
    ~Undoing() { recorder_.setUndoing(0); }
    Undoing(const Undoing&) = delete;
    Undoing& operator=(const Undoing&) = delete;

private:
    JournalRecorder& recorder_;
};

} // namespace

ChangeHistory::ChangeHistory(Window window) : QObject(&window.widget), w_(std::move(window)) {
    const QIcon icon(u":/contacts/icons/historial.svg"_s);
    // First on the toolbar: the export buttons keep their places at its right end.
    showAll_ = new QAction(icon, u"Historial"_s, &w_.toolbar);
    // Inserting before the first action puts the button first; on an empty toolbar value(0) is
    // nullptr and the action is appended.
    w_.toolbar.insertAction(w_.toolbar.actions().value(0), showAll_);
    showAll_->setObjectName(u"Historial"_s);
    showAll_->setToolTip(u"Historial de cambios (Ctrl+H)"_s);
    showAll_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    showAll_->setShortcutContext(Qt::WindowShortcut);
    connect(showAll_, &QAction::triggered, this, [this] { show(false); });
    if (QWidget* button = w_.toolbar.widgetForAction(showAll_)) {
        // Reached with Tab as the other buttons are, and named for assistive technology.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(u"Historial de cambios"_s);
        button->setAccessibleDescription(showAll_->toolTip());
    }
    // Room for the new button beside the others.
    w_.toolbar.resize(std::max(w_.toolbar.width(), w_.toolbar.sizeHint().width()),
                      w_.toolbar.height());

    // Reached from the grid's context menu after a separator; it opens the dialog filtered to the
    // current grid row's record.
    showRecord_ = new QAction(u"&Historial de este registro"_s, this);
    showRecord_->setObjectName(u"HistorialRegistro"_s);
    connect(showRecord_, &QAction::triggered, this, [this] { show(true); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    w_.clipboard.addToMenu(separator);
    w_.clipboard.addToMenu(showRecord_);
}

// The writer lets go of the recorder before recorder_ is destroyed with the members, so it is
// never left pointing at a deleted recorder.
ChangeHistory::~ChangeHistory() {
    w_.writer.setJournal(nullptr);
}

void ChangeHistory::begin(const QString& journalPath, const QString& connectionString,
                          const QString& operatorName, Journal::Limits limits) {
    recorder_ =
        std::make_unique<JournalRecorder>(journalPath, connectionString, operatorName, limits);
    w_.writer.setJournal(recorder_.get());
}

void ChangeHistory::tell(const QString& text) const {
    prompts().message(text, title, Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
}

void ChangeHistory::show(bool currentRecord) {
    if (!recorder_) return;
    Journal* journal = recorder_->journal();
    if (!journal) return;
    HistoryDialog dialog(*journal, recorder_->database(), w_.state.RecordSource, &w_.widget);
    dialog.undo = [this](const Journal::Entry& entry) { return undo(entry); };
    const int row = w_.grid.Row();
    // Row 0 is the header, so only a data row filters the dialog, by the key text in its column 0;
    // otherwise every change is listed.
    if (currentRecord && row > 0 && row < w_.grid.Rows())
        dialog.setRecord(w_.grid.TextMatrix(row, 0));
    else
        dialog.refresh();
    prompts().execDialog(dialog);
}

bool ChangeHistory::undo(const Journal::Entry& entry) {
    if (!recorder_) return false;
    // Only entries of the table this window edits are undone; table names compare without case.
    if (entry.table.compare(w_.state.RecordSource, Qt::CaseInsensitive) != 0) {
        tell(u"El cambio %1 es de la tabla %2, y esta ventana edita %3."_s.arg(entry.id).arg(
            entry.table, w_.state.RecordSource));
        return false;
    }
    Journal* journal = recorder_->journal();
    if (journal && journal->undone(entry.id)) {
        // An entry undone before needs a second yes, and the default button is No.
        const int answer = prompts().message(
            u"El cambio %1 ya se deshizo una vez.\n\n¿Desea deshacerlo de nuevo?"_s.arg(entry.id),
            title, Prompt::Buttons::YesNo, Prompt::Icon::Question, Prompt::Default::Second);
        if (answer != Prompt::Yes) return false;
    }
    // Pending edits in the grid are settled first; when they are not settled, nothing is undone.
    if (!w_.resolvePending(u"deshacer el cambio"_s)) return false;
    try {
        switch (entry.kind) {
        case Journal::Kind::Update:
            return undoUpdate(entry);
        case Journal::Kind::Insert:
            return undoInsert(entry);
        case Journal::Kind::Delete:
            return undoDelete(entry);
        }
    } catch (const RuntimeError& e) {
        tell(u"No se pudo deshacer el cambio %1 del registro %2.\n\n%3"_s.arg(entry.id).arg(
            entry.key, e.description()));
    }
    return false;
}

// Finds the grid row whose column 0 matches the key, both trimmed, or returns 0; while a load is
// still going, the load is finished first and the grid is searched once more.
int ChangeHistory::rowOf(const QString& key) {
    const auto find = [&] {
        for (int r = 1; r < w_.grid.Rows(); ++r) {
            if (w_.grid.TextMatrix(r, 0).trimmed() == key.trimmed()) return r;
        }
        return 0;
    };
    int row = find();
    if (row == 0 && w_.data.Loading() && w_.data.FinishLoadBeforeWrite()) row = find();
    return row;
}

// The earlier values go back through the row writer, as a row the operator typed them into: the
// record is read now, and a field someone changed after this change is asked about with its three
// values; the row writer checks again, by value, when it writes.
bool ChangeHistory::undoUpdate(const Journal::Entry& entry) {
    // The record is read as it stands now, apart from the grid's copy, so each field can be
    // compared with the entry.
    ado::Recordset now;
    QString sql = RowWriter::sentenciaRegistro(entry.table, entry.key);
    w_.db.openRecordsetOrRaise(sql, now, ado::adOpenStatic, ado::adLockReadOnly, -1, true);
    if (now.Eof()) {
        tell(u"El registro %1 ya no está en la base de datos: otro operador lo eliminó. No hay "
             "nada que deshacer en él."_s.arg(entry.key));
        return false;
    }
    // The row starts with the key column (the header of column 0), loaded and typed as the key;
    // each field to restore then adds its current value as loaded and its earlier value as typed.
    PendingRow row;
    row.table = entry.table;
    row.key = entry.key;
    row.newRecord = false;
    row.columns << w_.grid.TextMatrix(0, 0);
    row.loaded << entry.key;
    row.typed << entry.key;
    for (const Journal::Field& f : entry.fields) {
        const Variant current = now.Fields(f.name).Value();
        // A field that already holds its earlier value is left out.
        if (FieldConflicts::sameValue(current, f.before)) continue;
        // Holding neither the earlier nor the later value means someone else changed it since;
        // choice 0 restores it, 1 keeps the current value, 2 cancels the whole undo.
        if (!FieldConflicts::sameValue(current, f.after)) {
            const int answer = prompts().choice(
                u"Otro operador cambió el campo %1 del registro %2 después de este cambio.\n\n"
                "Antes del cambio: %3\nDespués del cambio: %4\nAhora: %5\n\n"
                "«Volver al anterior» graba el valor de antes del cambio.\n«Dejar el actual» "
                "conserva el valor de ahora en este campo; los demás campos se deshacen igual.\n"
                "«Cancelar» no deshace nada."_s.arg(f.name, entry.key, shown(f.before),
                                                    shown(f.after), shown(current)),
                u"Registro modificado después del cambio"_s,
                {u"&Volver al anterior"_s, u"Dejar el &actual"_s, u"&Cancelar"_s},
                Prompt::Icon::Question, 2);
            if (answer == 2) return false;
            if (answer == 1) continue;
        }
        row.columns << f.name;
        row.loaded << GridSource::displayText(current);
        row.typed << GridSource::displayText(f.before);
    }
    // Only the key column is left, so every field already holds its earlier value.
    if (row.columns.size() == 1) {
        tell(u"El registro %1 ya tiene los valores que quedarían al deshacer el cambio %2: no "
             "hay nada que grabar."_s.arg(entry.key)
                 .arg(entry.id));
        return false;
    }
    // The writer checks the record again, and a record gone since the read ends the undo.
    const RowWriter::KeptRow kept = w_.writer.examineKept(row);
    if (kept.gone) {
        tell(u"El registro %1 ya no está en la base de datos."_s.arg(entry.key));
        return false;
    }
    // The row is put back as pending at a grid row; a result at or below 0 means it could not be.
    const int at = w_.writer.restorePending(kept);
    if (at <= 0) return false;
    {
        Procedure p(Handler::skip());
        p.step([&] { w_.grid.setRow(at); });
    }
    // The undo succeeds only if the recorder counted at least one more write and no row is left
    // pending.
    const int writes = recorder_->writes();
    {
        Undoing undoing(*recorder_, entry.id);
        w_.writer.GrabaRegistro();
    }
    return recorder_->writes() != writes && w_.state.gFilaPendiente == 0;
}

// A new record is undone by deleting it, after the operator says so.
bool ChangeHistory::undoInsert(const Journal::Entry& entry) {
    // A row the grid does not show, because it was deleted since or is filtered out, cannot be
    // deleted through the writer.
    const int row = rowOf(entry.key);
    if (row == 0) {
        tell(u"El registro %1 no está entre las filas de la grilla (ya no existe, o el filtro "
             "aplicado no lo muestra). Quite el filtro y vuelva a intentarlo."_s.arg(entry.key));
        return false;
    }
    const int answer = prompts().message(
        u"Deshacer este cambio elimina el registro %1, que se agregó el %2.\n\n¿Desea eliminarlo?"_s
            .arg(entry.key, entry.when.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s)),
        title, Prompt::Buttons::YesNo, Prompt::Icon::Question, Prompt::Default::Second);
    if (answer != Prompt::Yes) return false;
    // The guard lasts until the return, so the delete's journal entry is marked as undoing this
    // one; success means a write was recorded.
    const int writes = recorder_->writes();
    Undoing undoing(*recorder_, entry.id);
    w_.writer.deleteRows(row, row);
    return recorder_->writes() != writes;
}

// A deleted record is inserted again with its key where the key is free and the database takes
// it; otherwise the database gives it a new key, and the operator is told which.
bool ChangeHistory::undoDelete(const Journal::Entry& entry) {
    // The first saved field is taken as the key field; an entry without fields has nothing to
    // insert.
    if (entry.fields.isEmpty()) return false;
    const QString keyField = entry.fields.front().name;
    ado::Recordset rs;
    QString sql = RowWriter::sentenciaRegistro(entry.table, entry.key);
    // A dynamic, optimistic recordset on the old key is empty when the key is free, and it can add
    // a record.
    w_.db.openRecordsetOrRaise(sql, rs, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
    // Adds a record with every saved earlier value, leaving the key out when withKey is false so
    // the database gives one.
    const auto insert = [&](bool withKey) {
        rs.AddNew();
        for (const Journal::Field& f : entry.fields) {
            if (!withKey && f.name == keyField) continue;
            rs.Fields(f.name).setValue(f.before);
        }
        rs.Update();
    };
    QString why;
    if (rs.Eof()) {
        try {
            insert(true);
        } catch (const RuntimeError& e) {
            // A failed insert with the key cancels its pending AddNew before the second try.
            if (rs.editing()) rs.CancelUpdate();
            why = e.description();
        }
    } else {
        why = u"otro registro ya tiene esa clave"_s;
    }
    // The insert without a key is not caught here: if it fails, undo() shows the error and nothing
    // is journaled.
    if (!why.isEmpty()) insert(false);
    // The key is read back from the added record, whichever way it was inserted.
    const QString key = GridSource::displayText(rs.Fields(keyField).Value()).trimmed();

    // The insert is journaled with Null as each before value and the record's values as each after
    // value, under the guard so it is tied to the undone delete.
    QList<Journal::Field> fields;
    for (const Journal::Field& f : entry.fields)
        fields << Journal::Field{f.name, Variant::null(), rs.Fields(f.name).Value()};
    {
        Undoing undoing(*recorder_, entry.id);
        recorder_->written(Journal::Kind::Insert, entry.table, key, fields);
    }
    if (!why.isEmpty()) {
        tell(u"El registro eliminado se volvió a insertar, pero no con su clave %1 (%2): la base "
             "de datos le dio la clave nueva %3."_s.arg(entry.key, why, key));
    }
    // The grid shows it, as the current row.
    try {
        // The grid is read again so it shows the new record; a failed refresh still returns true,
        // since the insert was made.
        w_.data.Refresh();
    } catch (const RuntimeError& e) {
        tell(u"El registro %1 se insertó, pero no se pudo volver a leer la tabla.\n\n%2"_s.arg(
            key, e.description()));
        return true;
    }
    if (const int row = rowOf(key); row > 0) {
        Procedure p(Handler::skip());
        p.step([&] { w_.grid.setRow(row); });
        p.step([&] { w_.grid.setCol(std::min(1, w_.grid.Cols() - 1)); });
        p.step([&] { w_.grid.scrollTo(w_.grid.model()->index(row - 1, w_.grid.Col())); });
    }
    return true;
}
