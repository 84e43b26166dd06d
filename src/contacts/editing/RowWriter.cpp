#include "contacts/editing/RowWriter.h"

#include "contacts/cells/CellStore.h"
#include "contacts/cells/GridSource.h"
#include "contacts/grid/FlexGrid.h"
#include "contacts/load/DataControl.h"
#include "contacts/session/ConflictQuestions.h"
#include "contacts/session/FieldConflicts.h"
#include "contacts/session/RecordStatement.h"
#include "data/DB_Dll.h"
#include "data/SqlHelpers.h"
#include "data/ado/AdoTypes.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"
#include "shared/Util.h"
#include "startup/ModGlobal.h"

#include <algorithm>
#include <cmath>

RowWriter::RowWriter(FlexGrid& grid, DataControl& data1, DB_Dll& db, EditSession& session,
                     ConflictQuestions& questions)
    : grid_(grid), data1_(data1), db_(db), session_(session), state_(session.state()),
      questions_(questions), registro_(std::make_unique<ado::Recordset>()),
      elimina_(std::make_unique<ado::Recordset>()) {
    // The record is found by its key; whether someone changed a field meanwhile is asked field by
    // field, by stored value (writeExisting).
    registro_->setUpdateCriteria(ado::adCriteriaKey);
}

RowWriter::~RowWriter() = default;

void RowWriter::setLoadedSource(std::shared_ptr<const GridSource> source) {
    session_.setLoaded(std::move(source));
}

QString RowWriter::sentenciaRegistro(const QString& table, const QString& key) {
    return RecordStatement::forKey(table, key);
}

EditSession::Cell RowWriter::cell(int row, int column) const {
    return {grid_.cells().rowId(row - 1), grid_.cells().sourceRow(row - 1), column};
}

QString RowWriter::storedText(int row, int column) const {
    return session_.storedText(cell(row, column));
}

QStringList RowWriter::rowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < grid_.Cols(); ++c)
        texts << grid_.TextMatrix(row, c);
    return texts;
}

CellRule RowWriter::rule(int column) const {
    ado::Recordset& rs = data1_.Recordset();
    if (rs.State() != ado::adStateOpen || column < 0 || column >= rs.FieldCount()) return {};
    return CellRule(rs.Fields(column));
}

CellRule::Record RowWriter::recordOf(int row) const {
    return state_.gRegistroNuevo && state_.gFilaPendiente == row ? CellRule::Record::New
                                                                 : CellRule::Record::Existing;
}

bool RowWriter::holdsNoRecord(int row) const {
    if (row <= 0 || row >= grid_.Rows() || grid_.cells().sourceRow(row - 1) >= 0) return false;
    return !session_.writtenRecord(grid_.cells().rowId(row - 1)) &&
           recordOf(row) == CellRule::Record::Existing;
}

bool RowWriter::hasText(int row) const {
    for (int c = 0; c < grid_.Cols(); ++c) {
        if (!grid_.TextMatrix(row, c).trimmed().isEmpty()) return true;
    }
    return false;
}

bool RowWriter::failedUnchanged() const {
    const int row = state_.gFilaPendiente;
    return session_.failure() && row > 0 && row < grid_.Rows() &&
           session_.failedUnchanged(grid_.cells().rowId(row - 1), rowTexts(row));
}

int RowWriter::refusedColumn() const {
    return session_.refusedColumn();
}

namespace {

// The error prompt of the writes: 4 retries, 5 skips the step, any other answer abandons. The
// database's own text is often English and never says which row it is about: a Spanish line that
// says what failed comes first, and where "Omitir" writes the rest, a line that says so.
int ask(const RuntimeError& e, const QString& what, const QString& answers = {}) {
    QString text = what + QStringLiteral("\n") + e.description();
    if (!answers.isEmpty()) text += QStringLiteral("\n\n") + answers;
    return ModGlobal::gUtil().ReportError(RuntimeError(e.number(), text, e.source()));
}

QString writing(int row) {
    return QStringLiteral("No se pudo grabar la fila %1 en la base de datos.").arg(row);
}

// What the answers do when a value of the row is refused.
QString skipping() {
    return QStringLiteral(
        "Reintentar: lo intenta de nuevo.\nOmitir: graba los demás valores de la fila; la celda "
        "que queda marcada en rojo guarda el valor que no se grabó: corríjalo (o vuelva a "
        "escribir el anterior) y salga de la fila para grabarlo.\nAnular: no graba nada; la fila "
        "queda pendiente.");
}

bool among(const std::vector<int>& columns, int c) {
    return std::find(columns.begin(), columns.end(), c) != columns.end();
}

} // namespace

// Writes the changed cells of an existing record. A value someone else changed meanwhile is asked
// about field by field; a value the operator skips ("Omitir") stays refused and the rest is
// written; abandoning writes nothing. Each round reads the record again: a question leaves time
// for someone else to change it, so a round that asked anything is followed by one that checks
// that the answers still hold, and only a round that asks nothing writes.
RowWriter::Outcome RowWriter::writeExisting(int row, std::vector<int>& refused,
                                            std::vector<int>& changed) {
    const int first = state_.gTieneId ? 1 : 0;
    for (int c = first; c < grid_.Cols(); ++c) {
        if (grid_.TextMatrix(row, c) != storedText(row, c)) changed.push_back(c);
    }
    if (changed.empty()) return Outcome::Written;

    const QString key = grid_.TextMatrix(row, 0);
    // Whether the cells of this row stand for values read from the database (or written by this
    // window): only then can a stored value differ from what the row was read with.
    const std::uint32_t rowId = grid_.cells().rowId(row - 1);
    const bool known = grid_.cells().sourceRow(row - 1) >= 0 || session_.writtenRecord(rowId);
    FieldConflicts conflicts;
    bool missedOnce = false;
    for (;;) {
        bool opened = false;
        bool abandoned = false;
        Procedure p([&](const RuntimeError& e) {
            const int answer = ask(e, writing(row), opened ? skipping() : QString());
            if (answer == Prompt::Retry) return OnFailure::Retry;
            // Without the record nothing can be written, whatever the answer.
            if (answer == Prompt::Ignore && opened) return OnFailure::Next;
            if (registro_->State() == ado::adStateOpen && registro_->editing())
                registro_->CancelUpdate();
            abandoned = true;
            return OnFailure::Leave;
        });
        p.step([&] {
            QString sql = sentenciaRegistro(state_.RecordSource, key);
            db_.AbrirRecordset(sql, *registro_, {}, ado::adOpenDynamic, ado::adLockOptimistic, -1,
                               true);
        });
        // A failed open was reported there (a lost connection among others): there is no record
        // to write into, and nothing more to ask.
        if (p.left() || registro_->State() != ado::adStateOpen) return Outcome::Failed;
        if (registro_->Eof()) return recordGone(row, refused);
        opened = true;

        bool asked = false;
        std::vector<int> kept;
        std::vector<int> set;
        std::unordered_map<int, Variant> read; // what each field held before this write
        for (int c : changed) {
            if (among(refused, c)) continue;
            const QString text = grid_.TextMatrix(row, c);
            bool keep = false;
            const bool done = p.step([&] {
                ado::Field field = registro_->Fields(c);
                const Variant stored = field.Value();
                read[c] = stored;
                const QString now = GridSource::displayText(stored);
                const bool meanwhile = !session_.storedUnchanged(cell(row, c), stored) ||
                                       session_.readBefore(cell(row, c)).has_value();
                if (known && meanwhile && now != text) {
                    std::optional<FieldConflicts::Answer> answer = conflicts.answered(c, stored);
                    if (!answer) {
                        asked = true;
                        answer = askConflict(row, c, field.Name(), now, changed, refused);
                        conflicts.answer(c, stored, *answer);
                    }
                    if (*answer == FieldConflicts::Answer::Keep) {
                        keep = true;
                        return;
                    }
                }
                field.setValue(rule(c).value(text, CellRule::Record::Existing, db_.util()));
            });
            if (abandoned) {
                refused = {c};
                return Outcome::Failed;
            }
            if (keep) {
                kept.push_back(c);
            } else if (done) {
                set.push_back(c);
            } else {
                refused.push_back(c);
            }
        }
        if (asked) {
            if (registro_->editing()) registro_->CancelUpdate();
            continue;
        }
        // The fields the operator left to the other user show what is stored, and are no
        // change of this row any more.
        for (int c : kept) {
            const Variant value = registro_->Fields(c).Value();
            const QString stored = GridSource::displayText(value);
            grid_.setTextMatrix(row, c, stored);
            session_.remember(cell(row, c), stored, value);
            changed.erase(std::find(changed.begin(), changed.end(), c));
        }
        if (set.empty()) {
            if (registro_->editing()) registro_->CancelUpdate();
            return refused.empty() ? Outcome::Written : Outcome::Failed;
        }

        std::vector<int> written = set;
        try {
            registro_->Update();
        } catch (const RuntimeError& e) {
            if (registro_->editing()) registro_->CancelUpdate();
            // Located by its key alone: the record went after it was read. The next round finds
            // that out and asks what to do, never "Reintentar" on what cannot succeed. (Once: a
            // record still there that the update does not reach is the database's to explain.)
            if (e.number() == ado::adErrRowNotFound && !missedOnce) {
                missedOnce = true;
                continue;
            }
            const int answer = ask(e, writing(row), skipping());
            // Retried from the reading of the record: someone may have changed it meanwhile.
            if (answer == Prompt::Retry) continue;
            if (answer != Prompt::Ignore) {
                refused = set;
                return Outcome::Failed;
            }
            // "Omitir" on the update: the database refused the row as a whole, so each value is
            // tried on its own; the ones it refuses stay marked and pending.
            written.clear();
            for (int c : set) {
                try {
                    registro_->Fields(c).setValue(rule(c).value(
                        grid_.TextMatrix(row, c), CellRule::Record::Existing, db_.util()));
                    registro_->Update();
                    written.push_back(c);
                } catch (const RuntimeError&) {
                    if (registro_->editing()) registro_->CancelUpdate();
                    refused.push_back(c);
                }
            }
        }
        QList<Journal::Field> journaled;
        for (int c : written) {
            const Variant value = registro_->Fields(c).Value();
            session_.remember(cell(row, c), GridSource::displayText(value), value);
            journaled << Journal::Field{registro_->Fields(c).Name(), read[c], value};
        }
        if (journal_ && !written.empty())
            journal_->written(Journal::Kind::Update, state_.RecordSource, key, journaled);
        return refused.empty() ? Outcome::Written : Outcome::Failed;
    }
}

FieldConflicts::Answer RowWriter::askConflict(int row, int column, const QString& field,
                                              const QString& now, const std::vector<int>& changed,
                                              const std::vector<int>& refused) const {
    QStringList others;
    for (int c : changed) {
        if (c != column && !among(refused, c)) others << grid_.TextMatrix(0, c);
    }
    const QString read = session_.readBefore(cell(row, column)).value_or(storedText(row, column));
    return questions_.changedField(field, grid_.TextMatrix(row, 0), read, now,
                                   grid_.TextMatrix(row, column), others);
}

// The record of the pending row is no longer in the database: the operator chooses between
// writing the row as a new record, dropping it, or leaving it pending.
RowWriter::Outcome RowWriter::recordGone(int row, std::vector<int>& refused) {
    const ConflictQuestions::Gone answer =
        questions_.recordGone(grid_.TextMatrix(row, 0).trimmed(), row);
    if (answer == ConflictQuestions::Gone::InsertAgain) {
        // The row becomes a record begun in the grid, as Insert begins one; the database gives
        // it its key.
        if (state_.gTieneId) grid_.setTextMatrix(row, 0, QString());
        session_.setNewRecord(true);
        return writeNew(row, refused);
    }
    if (answer == ConflictQuestions::Gone::Drop) {
        removeRow(row);
        return Outcome::Written;
    }
    return Outcome::Failed;
}

QStringList RowWriter::goneChoices() {
    return {QStringLiteral("&Insertar de nuevo"), QStringLiteral("&Descartar"),
            QStringLiteral("&Cancelar")};
}

// Completes the record begun in data1's recordset. The record stays begun when its write fails,
// so that the next attempt completes this record and no other.
RowWriter::Outcome RowWriter::writeNew(int row, std::vector<int>& refused) {
    ado::Recordset& rs = data1_.Recordset();
    bool abandoned = false;
    Procedure p([&](const RuntimeError& e) {
        const int answer = ask(e, writing(row));
        if (answer == Prompt::Retry) return OnFailure::Retry;
        if (answer == Prompt::Ignore) return OnFailure::Next;
        abandoned = true;
        return OnFailure::Leave;
    });
    if (rs.State() == ado::adStateOpen && rs.EditMode() != ado::adEditAdd)
        p.step([&] { rs.AddNew(); });
    if (p.left()) return Outcome::Failed;
    for (int c = 0; c < grid_.Cols() && c < rs.FieldCount(); ++c) {
        const bool set = p.step([&] {
            rs.Fields(c).setValue(
                rule(c).value(grid_.TextMatrix(row, c), CellRule::Record::New, db_.util()));
        });
        if (abandoned) {
            refused = {c};
            return Outcome::Failed;
        }
        if (!set) refused.push_back(c);
    }
    if (!p.step([&] { rs.Update(); })) {
        refused.clear();
        return Outcome::Failed;
    }
    // The record exists now: the row holds an existing record, whatever was skipped.
    session_.setNewRecord(false);
    session_.markWrittenRecord(grid_.cells().rowId(row - 1));
    // The grid shows the key the database gave the record, so the row can be edited again.
    Procedure after(Handler::skip());
    after.step([&] {
        if (state_.gTieneId)
            grid_.setTextMatrix(row, 0, GridSource::displayText(rs.Fields(0).Value()));
    });
    for (int c = 0; c < grid_.Cols() && c < rs.FieldCount(); ++c) {
        if (among(refused, c)) {
            session_.remember(cell(row, c), QString());
        } else {
            after.step([&] {
                const Variant value = rs.Fields(c).Value();
                session_.remember(cell(row, c), GridSource::displayText(value), value);
            });
        }
    }
    after.step([&] { grid_.Refresh(); });
    if (journal_) {
        QList<Journal::Field> journaled;
        after.step([&] {
            for (int c = 0; c < rs.FieldCount(); ++c)
                journaled << Journal::Field{rs.Fields(c).Name(), Variant::null(),
                                            rs.Fields(c).Value()};
            journal_->written(Journal::Kind::Insert, state_.RecordSource,
                              GridSource::displayText(rs.Fields(0).Value()), journaled);
        });
    }
    return refused.empty() ? Outcome::Written : Outcome::Failed;
}

// A begun record left untouched (or abandoned): out of the recordset and out of the grid.
void RowWriter::dropNew(int row) {
    ado::Recordset& rs = data1_.Recordset();
    Procedure p(Handler::skip());
    p.step([&] {
        if (rs.State() == ado::adStateOpen && rs.EditMode() == ado::adEditAdd) rs.CancelUpdate();
    });
    removeRow(row);
    session_.settle();
}

// A row that holds no record any more goes from the grid; the grid's only data row is emptied.
void RowWriter::removeRow(int row) {
    Procedure p(Handler::skip());
    p.step([&] {
        if (grid_.Rows() > 2) {
            grid_.RemoveItem(row);
        } else {
            for (int c = 0; c < grid_.Cols(); ++c)
                grid_.setTextMatrix(row, c, QString());
        }
    });
}

void RowWriter::fail(int row, std::vector<int> refused, int firstChanged) {
    session_.fail(
        {row, grid_.cells().rowId(row - 1), rowTexts(row), std::move(refused), firstChanged});
}

void RowWriter::GrabaRegistro() {
    const int row = state_.gFilaPendiente;
    if (row <= 0 || row >= grid_.Rows()) {
        session_.settle();
        return;
    }
    // While the data control still reads the table, its statement holds the table (SQLite's file
    // lock): a write waits for the rest of the rows.
    if (!state_.gRegistroNuevo || hasText(row)) data1_.FinishLoadBeforeWrite();
    std::vector<int> refused;
    if (state_.gRegistroNuevo) {
        // A record begun and never typed into is not written: nothing is invented.
        if (!hasText(row)) {
            dropNew(row);
            return;
        }
        int firstTyped = 0;
        while (firstTyped < grid_.Cols() - 1 &&
               grid_.TextMatrix(row, firstTyped).trimmed().isEmpty())
            ++firstTyped;
        if (writeNew(row, refused) == Outcome::Written) {
            session_.settle();
        } else {
            fail(row, std::move(refused), firstTyped);
        }
        return;
    }
    std::vector<int> changed;
    if (writeExisting(row, refused, changed) == Outcome::Written) {
        session_.settle();
    } else {
        fail(row, std::move(refused), changed.empty() ? grid_.Col() : changed.front());
    }
}

void RowWriter::GrabaElimina() {
    const int row = state_.gFilaPendiente;
    deleteRows(row, row);
}

void RowWriter::deleteRows(int first, int last) {
    QString what;
    bool failed = false;
    Procedure p([&](const RuntimeError& e) {
        const int answer = ask(e, what);
        if (answer == Prompt::Retry) return OnFailure::Retry;
        failed = true;
        if (answer == Prompt::Ignore) return OnFailure::Next;
        if (elimina_->State() == ado::adStateOpen && elimina_->editing()) elimina_->CancelUpdate();
        return OnFailure::Leave;
    });
    data1_.FinishLoadBeforeWrite();
    // Where the operator goes back to: the row after the deleted ones, else the one before.
    const int col = grid_.Col();
    const int near = last + 1 < grid_.Rows() ? last + 1 : first - 1;
    const QString nearKey =
        near >= 1 && near < grid_.Rows() ? grid_.TextMatrix(near, 0) : QString();
    int deleted = 0;
    for (int row = std::min(last, grid_.Rows() - 1); row >= std::max(first, 1); --row) {
        const QString key = grid_.TextMatrix(row, 0);
        // A row without a key holds no record: the reload drops it.
        if (key.trimmed().isEmpty()) continue;
        what = QStringLiteral("No se pudo eliminar el registro de id %1.").arg(key.trimmed());
        QString sql = sentenciaRegistro(state_.RecordSource, key);
        p.step([&] {
            db_.AbrirRecordset(sql, *elimina_, {}, ado::adOpenDynamic, ado::adLockOptimistic, -1,
                               true);
        });
        if (p.left()) return;
        // A failed open was reported there: this record stays, and no second prompt follows.
        if (elimina_->State() != ado::adStateOpen) {
            failed = true;
            continue;
        }
        // The whole record, so that it can be brought back.
        QList<Journal::Field> journaled;
        for (int c = 0; journal_ && c < elimina_->FieldCount(); ++c)
            journaled << Journal::Field{elimina_->Fields(c).Name(), elimina_->Fields(c).Value(),
                                        Variant::null()};
        const bool gone = p.step([&] { elimina_->Delete(ado::adAffectCurrent); });
        if (p.left()) return;
        if (!gone) continue;
        if (journal_) journal_->written(Journal::Kind::Delete, state_.RecordSource, key, journaled);
        p.step([&] { grid_.RemoveItem(row); });
        if (p.left()) return;
        ++deleted;
    }
    // Nothing deleted after a failure (a database away): no reload to fail again.
    if (failed && deleted == 0) return;
    what = QStringLiteral("No se pudo volver a leer la tabla después de eliminar el registro.");
    p.step([&] { data1_.Refresh(); });
    if (p.left()) return;
    // The reload drops a record begun with Insert and not written.
    session_.setNewRecord(false);
    session_.setPending(0);
    goBackTo(nearKey, col);
}

void RowWriter::goBackTo(const QString& key, int col) {
    if (key.trimmed().isEmpty()) return;
    const auto find = [&] {
        for (int r = 1; r < grid_.Rows(); ++r) {
            if (grid_.TextMatrix(r, 0) == key) return r;
        }
        return 0;
    };
    int row = find();
    // Beyond the first rows read: the rest are read first.
    if (row == 0 && data1_.Loading() && data1_.FinishLoadBeforeWrite()) row = find();
    if (row == 0) return;
    Procedure p(Handler::skip());
    p.step([&] { grid_.setRow(row); });
    p.step([&] { grid_.setCol(std::clamp(col, 0, grid_.Cols() - 1)); });
    p.step([&] { grid_.scrollTo(grid_.model()->index(row - 1, grid_.Col())); });
}

std::optional<PendingRow> RowWriter::pendingRow(int editColumn, const QString& editText) const {
    const int row = state_.gFilaPendiente;
    if (row <= 0 || row >= grid_.Rows()) return std::nullopt;
    PendingRow p;
    p.table = state_.RecordSource;
    p.newRecord = state_.gRegistroNuevo;
    if (!p.newRecord) p.key = grid_.TextMatrix(row, 0).trimmed();
    for (int c = 0; c < grid_.Cols(); ++c) {
        p.columns << grid_.TextMatrix(0, c);
        p.loaded << (p.newRecord ? QString() : storedText(row, c));
        p.typed << (c == editColumn ? editText : grid_.TextMatrix(row, c));
    }
    if (p.changedColumns().isEmpty()) return std::nullopt;
    return p;
}

RowWriter::KeptRow RowWriter::examineKept(const PendingRow& kept) {
    const auto refuse = [](const QString& why) {
        raiseError(ErrorNumber::InvalidCall, why, QStringLiteral("Recuperación"));
    };
    if (kept.table.compare(state_.RecordSource, Qt::CaseInsensitive) != 0) {
        refuse(QStringLiteral("guarda cambios de la tabla %1, y esta ventana edita %2")
                   .arg(kept.table, state_.RecordSource));
    }
    KeptRow out;
    out.row = kept;
    // The file's columns by name: the table may have changed since.
    std::vector<int> at(std::size_t(kept.columns.size()), -1);
    int keyColumn = -1;
    for (qsizetype i = 0; i < kept.columns.size(); ++i) {
        for (int c = 0; c < grid_.Cols(); ++c) {
            if (grid_.TextMatrix(0, c).compare(kept.columns[i], Qt::CaseInsensitive) == 0) {
                at[std::size_t(i)] = c;
                break;
            }
        }
        if (at[std::size_t(i)] == 0) keyColumn = int(i);
    }
    if (!kept.newRecord) {
        // The record written is the one the row was read from, found by its key in the database:
        // a file whose key column says otherwise would write another record.
        const QString key = kept.key.trimmed();
        if (key.isEmpty() || keyColumn < 0 || kept.loaded[keyColumn].trimmed() != key ||
            kept.typed[keyColumn].trimmed() != key) {
            refuse(QStringLiteral("la clave del registro (%1) no coincide con la de su fila")
                       .arg(key.isEmpty() ? QStringLiteral("vacía") : key));
        }
        data1_.FinishLoadBeforeWrite();
        for (int r = 1; r < grid_.Rows() && out.gridRow == 0; ++r) {
            if (grid_.TextMatrix(r, 0).trimmed() == key && grid_.cells().sourceRow(r - 1) >= 0)
                out.gridRow = r;
        }
        ado::Recordset record;
        QString sql = sentenciaRegistro(state_.RecordSource, grid_.TextMatrix(out.gridRow, 0));
        if (out.gridRow == 0) sql = sentenciaRegistro(state_.RecordSource, key);
        db_.AbrirRecordset(sql, record, {}, ado::adOpenStatic, ado::adLockReadOnly, -1, true);
        if (record.State() != ado::adStateOpen) {
            refuse(QStringLiteral("no se pudo leer el registro %1 de la base de datos").arg(key));
        }
        if (record.Eof()) {
            out.gone = true;
            out.gridRow = 0;
        } else if (out.gridRow == 0) {
            refuse(QStringLiteral("el registro %1 no está entre las filas que muestra la grilla")
                       .arg(key));
        }
        for (qsizetype i = 0; i < kept.columns.size(); ++i) {
            const int c = at[std::size_t(i)];
            if (c < 0 || int(i) == keyColumn || kept.typed[i] == kept.loaded[i]) continue;
            if (out.gone) {
                out.changes.push_back({int(i), c, QString(), std::nullopt, false});
                continue;
            }
            if (c >= record.FieldCount()) continue;
            const Variant value = record.Fields(c).Value();
            const QString now = GridSource::displayText(value);
            if (now == kept.typed[i]) continue;
            out.changes.push_back({int(i), c, now, value, now != kept.loaded[i]});
        }
        return out;
    }
    for (int i : kept.changedColumns()) {
        const int c = at[std::size_t(i)];
        if (c >= 0) out.changes.push_back({i, c, QString(), std::nullopt, false});
    }
    return out;
}

int RowWriter::restorePending(const KeptRow& kept) {
    int row = kept.gridRow;
    if (kept.row.newRecord) {
        data1_.Recordset().AddNew();
        grid_.setRows(grid_.Rows() + 1);
        row = grid_.Rows() - 1;
    }
    if (row <= 0 || row >= grid_.Rows()) return 0;
    for (const KeptRow::Change& change : kept.changes) {
        grid_.setTextMatrix(row, change.gridColumn, kept.row.typed[change.keptColumn]);
        if (kept.row.newRecord) continue;
        // What is stored stands for what the row was read with: a change made between this
        // offer and the write is asked about. A field someone changed while the row was kept
        // is asked about whatever the write finds.
        session_.remember(cell(row, change.gridColumn), change.now, change.value);
        if (change.changedMeanwhile)
            session_.rememberReadBefore(cell(row, change.gridColumn),
                                        kept.row.loaded[change.keptColumn]);
    }
    session_.forgetFailure();
    session_.setNewRecord(kept.row.newRecord);
    session_.setPending(row);
    return row;
}

void RowWriter::Descartar() {
    const int row = state_.gFilaPendiente;
    if (row > 0 && row < grid_.Rows()) {
        if (state_.gRegistroNuevo) {
            dropNew(row);
            return;
        }
        for (int c = 0; c < grid_.Cols(); ++c)
            grid_.setTextMatrix(row, c, storedText(row, c));
    }
    session_.settle();
}
