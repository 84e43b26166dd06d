/*
 * Records each committed write of a run as one journal entry for this database and operator,
 * opening the journal only when first needed. written builds the entry from the stored database
 * name, the operator and the id given to setUndoing, and keeps the new id for lastEntry. A failure
 * to open or write goes to tell, which shows one message per recorder and lets the write go on.
 */
#include "contacts/history/JournalRecorder.h"

#include "contacts/recovery/RecoveryFile.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"

#include <QDir>
#include <utility>

using namespace Qt::StringLiterals;

JournalRecorder::JournalRecorder(QString path, QString connectionString, QString operatorName,
                                 Journal::Limits limits)
    : path_(std::move(path)), database_(RecoveryFile::databaseOf(connectionString)),
      operator_(std::move(operatorName)), limits_(limits) {}

JournalRecorder::~JournalRecorder() = default;

// While opening fails, journal_ stays empty, so each later call tries again; tell still shows its
// message only once.
Journal* JournalRecorder::journal() {
    if (journal_) return journal_.get();
    try {
        journal_ = std::make_unique<Journal>(path_, limits_);
    } catch (const RuntimeError& e) {
        tell(e.description());
        return nullptr;
    }
    if (journal_->opened() == Journal::Opened::ReplacedDamaged) {
        tell(u"El archivo del historial estaba dañado: quedó aparte, como %1, y el historial "
             "empieza de nuevo."_s.arg(QDir::toNativeSeparators(path_ + u".dañado"_s)));
    }
    return journal_.get();
}

void JournalRecorder::written(Journal::Kind kind, const QString& table, const QString& key,
                              const QList<Journal::Field>& fields) {
    // Cleared first, so a write that is not journaled leaves lastEntry at 0 rather than the
    // previous id.
    last_ = 0;
    ++writes_;
    Journal* j = journal();
    if (!j) return;
    Journal::Entry entry;
    entry.when = QDateTime::currentDateTimeUtc();
    entry.operatorName = operator_;
    entry.database = database_;
    entry.table = table;
    entry.key = key.trimmed();
    entry.kind = kind;
    entry.undoes = undoing_;
    entry.fields = fields;
    try {
        last_ = j->append(entry);
    } catch (const RuntimeError& e) {
        tell(e.description());
    }
}

void JournalRecorder::tell(const QString& reason) {
    if (told_) return;
    told_ = true;
    try {
        prompts().message(
            u"No se pudo guardar el historial de cambios (%1).\n\n%2\n\nLos cambios se graban "
            "igual en la base de datos, pero los que no queden en el historial no se podrán "
            "deshacer desde él. Este aviso no se repite hasta la próxima vez que abra el "
            "programa."_s.arg(QDir::toNativeSeparators(path_), reason),
            u"Historial de cambios"_s, Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
    } catch (const RuntimeError&) {
        // Without prompts (a program that asks nothing) there is nobody to tell.
    }
}

// For example, " 500 " gives 500, while "abc" or "-3" keeps the default. "0" is kept and turns
// that limit off in pruning.
Journal::Limits JournalRecorder::limitsOf(const QString& entries, const QString& days) {
    Journal::Limits limits;
    bool ok = false;
    const int e = entries.trimmed().toInt(&ok);
    if (ok && e >= 0) limits.entries = e;
    const int d = days.trimmed().toInt(&ok);
    if (ok && d >= 0) limits.days = d;
    return limits;
}
