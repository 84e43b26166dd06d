#pragma once

#include "contacts/history/Journal.h"
#include "contacts/history/WriteJournal.h"

#include <QString>
#include <cstdint>
#include <memory>

// Keeps the writes of a run in the operator's journal: each one as an entry of this database
// (named without its password) and operator. The journal is opened at the first write or read;
// a journal that cannot be opened or written never stops a write: the operator is told once per
// run, and the writes go on without it.
class JournalRecorder final : public WriteJournal {
public:
    JournalRecorder(QString path, QString connectionString, QString operatorName,
                    Journal::Limits limits = {});
    ~JournalRecorder() override;

    void written(Journal::Kind kind, const QString& table, const QString& key,
                 const QList<Journal::Field>& fields) override;

    // While set, the writes recorded are the undoing of entry `id` (0: the operator's own).
    void setUndoing(std::int64_t id) { undoing_ = id; }
    // The id of the last entry recorded; 0 when none was (or it could not be written).
    std::int64_t lastEntry() const { return last_; }
    // How many writes were told of, journaled or not.
    int writes() const { return writes_; }

    // The journal, opened when it was not yet; nothing when it cannot be (the operator was told).
    Journal* journal();
    // The database as the journal names it.
    const QString& database() const { return database_; }

    // The limits of the settings: "HistorialEntradas" and "HistorialDias" (0 for no limit); a
    // missing or unreadable value keeps the default.
    static Journal::Limits limitsOf(const QString& entries, const QString& days);

private:
    void tell(const QString& reason);

    QString path_;
    QString database_;
    QString operator_;
    Journal::Limits limits_;
    std::unique_ptr<Journal> journal_;
    bool failed_ = false; // opening failed: not tried again in this run
    bool told_ = false;
    std::int64_t undoing_ = 0;
    std::int64_t last_ = 0;
    int writes_ = 0;
};
