/*
 * Builds the history dialog's widgets and keeps its list in step with the filters: a change to the
 * record text, to the date checkbox or to either date calls refresh. refresh asks the journal for
 * the matching entries and rebuilds the tree, with one top-level item per entry and one child per
 * field, then makes the first entry current. The entries read are kept in entries_, and each
 * top-level item stores its index into that list. That index lets the undo button find the entry
 * from whichever item is current, pass a copy to the undo callback and then read the list again.
 */
#include "contacts/changes/HistoryDialog.h"

#include "contacts/cells/GridSource.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Item data role holding an entry's index in entries_. It is set on top-level items only, which is
// why undoCurrent climbs to the top before reading it.
constexpr int entryRole = Qt::UserRole + 1;

// A null or empty value reads "(vacío)", so an emptied field can be told apart from a blank
// column; anything else is shown as the grid shows it.
QString shown(const Variant& value) {
    if (value.isNull() || value.isEmpty()) return u"(vacío)"_s;
    return GridSource::displayText(value);
}

} // namespace

HistoryDialog::HistoryDialog(Journal& journal, QString database, QString table, QWidget* parent)
    : QDialog(parent), journal_(journal), database_(std::move(database)), table_(std::move(table)) {
    setWindowTitle(u"Historial de cambios"_s);
    setObjectName(u"HistorialCambios"_s);
    resize(760, 440);

    record_ = new QLineEdit(this);
    record_->setObjectName(u"txtRegistro"_s);
    record_->setPlaceholderText(u"todos"_s);
    record_->setClearButtonEnabled(true);
    auto* recordLabel = new QLabel(u"&Registro:"_s, this);
    recordLabel->setBuddy(record_);
    byDate_ = new QCheckBox(u"&Entre el"_s, this);
    // The span starts a week before today and ends today. Both date edits stay disabled until the
    // checkbox turns the date filter on.
    from_ = new QDateEdit(QDate::currentDate().addDays(-7), this);
    to_ = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
        d->setEnabled(false);
    }
    auto* filters = new QHBoxLayout;
    filters->addWidget(recordLabel);
    filters->addWidget(record_);
    filters->addSpacing(12);
    filters->addWidget(byDate_);
    filters->addWidget(from_);
    filters->addWidget(new QLabel(u"y el"_s, this));
    filters->addWidget(to_);
    filters->addStretch();

    list_ = new QTreeWidget(this);
    list_->setObjectName(u"lstCambios"_s);
    list_->setHeaderLabels({u"Fecha y hora"_s, u"Operador"_s, u"Registro"_s, u"Cambio"_s,
                            u"Campo"_s, u"Antes"_s, u"Después"_s});
    list_->setRootIsDecorated(true);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);

    count_ = new QLabel(this);
    undoButton_ = new QPushButton(u"&Deshacer este cambio"_s, this);
    undoButton_->setObjectName(u"cmdDeshacer"_s);
    undoButton_->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(undoButton_, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(u"&Cerrar"_s, QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);

    // Every filter change reads the journal again at once; there is no separate search step.
    connect(record_, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The checkbox also enables the two date edits, so their dates only matter while it is
    // checked.
    connect(byDate_, &QCheckBox::toggled, this, [this](bool on) {
        from_->setEnabled(on);
        to_->setEnabled(on);
        refresh();
    });
    connect(from_, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { updateButton(); });
    connect(undoButton_, &QPushButton::clicked, this, [this] { undoCurrent(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
}

void HistoryDialog::setRecord(const QString& key) {
    // The text is trimmed, so the field shows the key the same way refresh will query it.
    record_->setText(key.trimmed());
    refresh();
}

QString HistoryDialog::kindText(const Journal::Entry& entry) {
    QString text;
    switch (entry.kind) {
    case Journal::Kind::Update:
        text = u"Modificación"_s;
        break;
    case Journal::Kind::Insert:
        text = u"Alta"_s;
        break;
    case Journal::Kind::Delete:
        text = u"Baja"_s;
        break;
    }
    // An entry that undid another names that entry's id. For example, undoes = 12 gives
    // "Modificación (deshace el cambio 12)"; zero or less adds nothing.
    if (entry.undoes > 0) text += u" (deshace el cambio %1)"_s.arg(entry.undoes);
    return text;
}

void HistoryDialog::refresh() {
    Journal::Query query;
    query.database = database_;
    query.table = table_;
    // Blank or whitespace-only text leaves query.key unset, which asks for every record.
    if (!record_->text().trimmed().isEmpty()) query.key = record_->text().trimmed();
    if (byDate_->isChecked()) {
        // Local days are turned into UTC instants: from is the start of the first day, and to is
        // the start of the day after the last one. For example, 01/03 to 03/03 asks from 01/03
        // 00:00 to 04/03 00:00, local time.
        query.from = from_->date().startOfDay().toUTC();
        query.to = to_->date().addDays(1).startOfDay().toUTC();
    }
    try {
        entries_ = journal_.entries(query);
    } catch (const RuntimeError& e) {
        entries_.clear();
        prompts().message(u"No se pudo leer el historial de cambios.\n\n"_s + e.description(),
                          windowTitle(), Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
    }
    list_->clear();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const Journal::Entry& e = entries_[i];
        auto* item = new QTreeWidgetItem(list_);
        QString kind = kindText(e);
        bool undone = false;
        // Whether an entry was undone only adds to its text. If that cannot be read, the entry
        // simply shows as not undone, and the list is not stopped.
        try {
            undone = journal_.undone(e.id);
        } catch (const RuntimeError&) {
        }
        if (undone) kind += u", deshecho"_s;
        item->setText(0, e.when.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s));
        item->setText(1, e.operatorName);
        item->setText(2, e.key);
        // The change column leads with the entry id, the number that a later entry's "deshace el
        // cambio" text refers to.
        item->setText(3, u"%1: %2"_s.arg(e.id).arg(kind));
        // The position in entries_ is stored, not the id. entries_ and the items are rebuilt
        // together on every refresh, so the positions stay matched.
        item->setData(0, entryRole, qlonglong(i));
        for (const Journal::Field& f : e.fields) {
            auto* field = new QTreeWidgetItem(item);
            field->setText(4, f.name);
            // A new record has no before values and a deleted one has no after values, so those
            // columns stay blank instead of reading "(vacío)".
            field->setText(5, e.kind == Journal::Kind::Insert ? QString() : shown(f.before));
            field->setText(6, e.kind == Journal::Kind::Delete ? QString() : shown(f.after));
        }
        // A new or deleted record's fields are the whole record: shown on request only.
        item->setExpanded(e.kind == Journal::Kind::Update);
    }
    for (int c = 0; c < list_->columnCount(); ++c)
        list_->resizeColumnToContents(c);
    if (entries_.isEmpty())
        count_->setText(u"No hay cambios guardados que mostrar."_s);
    else if (entries_.size() == 1)
        count_->setText(u"1 cambio."_s);
    else
        count_->setText(u"%1 cambios, el más reciente primero."_s.arg(entries_.size()));
    // Making the first entry current lets the undo button enable. On an empty list nothing is
    // current, and the button stays off.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus(Qt::OtherFocusReason);
    updateButton();
}

void HistoryDialog::updateButton() {
    // undo is a public callback set by the owner; while it is unset, the dialog can only show the
    // history.
    undoButton_->setEnabled(list_->currentItem() != nullptr && undo != nullptr);
}

void HistoryDialog::undoCurrent() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !undo) return;
    // A field line belongs to its entry, so climbing to the top-level item lets undo act on the
    // entry from any of its lines.
    while (item->parent())
        item = item->parent();
    const qsizetype i = item->data(0, entryRole).toLongLong();
    // Guards against a stored index that no longer fits entries_.
    if (i < 0 || i >= entries_.size()) return;
    // The entry is copied because refresh below replaces entries_. The callback's result is not
    // used, since the list is read again either way.
    const Journal::Entry entry = entries_[i];
    undo(entry);
    refresh();
}
