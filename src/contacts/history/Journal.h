#pragma once

#include "shared/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct sqlite3;

// The operator's history of writes: every update, new record and deletion the program committed,
// with each field's value before and after, so that a saved change can be undone and a deleted
// record brought back. Kept in an SQLite file of the operator's data folder (0600, its folder
// 0700), one transaction per entry so that a crash leaves whole entries only, and bounded by a
// count and an age. Widget-free; nothing here reaches the edited database.
class Journal {
public:
    enum class Kind { Update, Insert, Delete };

    struct Field {
        QString name;
        Variant before; // Null for a new record's fields
        Variant after;  // Null for a deleted record's fields
    };

    struct Entry {
        std::int64_t id = 0; // given by append
        QDateTime when;      // UTC
        QString operatorName;
        QString database; // without the password (RecoveryFile::databaseOf)
        QString table;
        QString key;
        Kind kind = Kind::Update;
        std::int64_t undoes = 0; // the entry this one undid; 0 for the operator's own change
        QList<Field> fields;
    };

    struct Limits {
        int entries = 10000;
        int days = 90;
    };

    // What opening found: the journal as it was, a new one, or a damaged file set aside (as
    // `path` + ".dañado") and replaced by a new one.
    enum class Opened { Existing, Created, ReplacedDamaged };

    // Opens (or creates) the journal file `path`. Raises RuntimeError 75 (path or file access)
    // when the file cannot be opened or made at all.
    explicit Journal(const QString& path);
    Journal(const QString& path, Limits limits);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    Opened opened() const { return opened_; }
    const QString& path() const { return path_; }

    // Appends an entry in one transaction and drops the entries beyond the limits. Returns the
    // entry's id. Raises RuntimeError 75 with the engine's reason when it cannot be written; the
    // journal is then as it was before the call.
    std::int64_t append(const Entry& entry);

    struct Query {
        QString database;
        QString table;
        std::optional<QString> key;
        std::optional<QDateTime> from; // inclusive, UTC
        std::optional<QDateTime> to;   // exclusive, UTC
        int limit = 1000;
    };
    // The entries of a database (and table, and key, and time span when given), newest first.
    QList<Entry> entries(const Query& query) const;
    // One entry by id; nothing when it is gone (dropped by the limits).
    std::optional<Entry> entry(std::int64_t id) const;
    // Whether an entry already undid `id` (so the history can say it).
    bool undone(std::int64_t id) const;

    // The journal's file in the data folder.
    static QString fileIn(const QString& dataFolder);

private:
    void open();
    void prepare();
    void prune();

    QString path_;
    Limits limits_;
    Opened opened_ = Opened::Existing;
    sqlite3* db_ = nullptr;
};
