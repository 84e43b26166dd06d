#pragma once

#include "Dialect.h"
#include "ProviderError.h"
#include "ProviderSettings.h"
#include "RowStore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ado {

class StatementParameters;

// The rows of an executed statement, read into a RowStore in steps. A result keeps its statement
// open on its link until it ends, is dropped, or its link goes (it then reads nothing more).
class LinkResult {
public:
    virtual ~LinkResult() = default;
    // The store the rows go into: the result's columns, and the rows read so far.
    virtual std::shared_ptr<RowStore> store() const = 0;
    // Appends up to `maxRows` more rows; true once the result has ended (the store is then
    // complete and squeezed, and the link free for anything else). A failure raises the
    // provider error and leaves the rows read so far.
    virtual bool read(long maxRows) = 0;
};

// Why a statement failed, as the provider tells it: the diagnostic records (each with its native
// code) and what they mean for the operator.
struct Failure {
    std::vector<ProviderError> records;
    bool linkGone = false; // the link to the database is gone (server, network, file)
    bool lockWait = false; // another session's lock was waited for the lock time-out in vain
    bool timedOut = false; // the statement outlasted the command time-out and was cancelled
};

// The schema rowsets a link answers (adSchemaTables, adSchemaColumns), with the restrictions
// already as the catalog keeps the names; an empty restriction restricts nothing. The rowset's
// columns are SchemaRowset's.
struct SchemaRequest {
    long queryType = 0;
    QString catalog; // SQL Server and Oracle only: elsewhere it names nothing the suite means
    QString schema;
    QString table;
    QString column;    // adSchemaColumns only
    QString tableType; // adSchemaTables only ("TABLE", "VIEW")
};

// One open link to a database through one provider: ODBC (any driver an installation names),
// SQLite's own library or PostgreSQL's (libpq). The ADO classes above it (Connection, Recordset,
// Field) speak to every provider through this interface alone, so they behave the same on each.
//
// A link is used from one thread at a time; links share no state but the count of lost links
// (LostLink), which is guarded. Every failure raises RuntimeError with the OLE DB code of the
// provider's error after putting every diagnostic record (with its native code) into Errors.
class Link {
public:
    virtual ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    Dialect dialect() const { return dialect_; }
    // The name errors carry as their source: the ODBC driver, or the provider's own name.
    const QString& source() const { return source_; }
    NewKey newKey() const { return newKey_; }
    int lockTimeoutSeconds() const { return lockTimeoutSeconds_; }
    long commandTimeout() const { return commandTimeout_; }
    virtual void setCommandTimeout(long seconds) { commandTimeout_ = seconds; }

    // Runs a statement (one; several only where the provider takes a batch). When it returns
    // rows, gives its result with no row read yet; otherwise nullptr, and the rows it touched in
    // `affected` (-1 when the provider does not say). With `typeExpressions`, SQLite's untyped
    // expression columns whose every value is a number become number columns when the read ends.
    virtual std::unique_ptr<LinkResult> execute(const QString& sql, long* affected = nullptr,
                                                bool typeExpressions = true) = 0;
    // Runs a statement with "?" parameters. Returns the rows it touched; `firstValue`, when
    // given, receives the first value of the first row the statement answers with (a new key).
    virtual long run(const QString& sql, const StatementParameters& params,
                     Variant* firstValue = nullptr) = 0;
    // Whether other statements may run on the link while a result is still being read (for a
    // load in steps beside the key's lookup and the row writes).
    virtual bool readsBesideOtherStatements() const = 0;
    // Whether execute's `typeExpressions` types columns by their values (SQLite): a reader that
    // takes a result's rows away as they come types them itself once they are all in.
    virtual bool typesExpressionsByValues() const { return false; }

    bool inTransaction() const { return inTransaction_; }
    // How a failed statement inside a transaction is undone.
    enum class Undo {
        Transaction, // the whole transaction is the caller's to roll back (a row write)
        Statement,   // the statement alone, as SQL Server does and the suite's code expects
    };
    // Starts a transaction; raises when the provider refuses.
    void begin(Undo undo = Undo::Transaction);
    Undo undo() const { return undo_; }
    // Commits the transaction under way; raises when the commit fails, leaving the transaction
    // (if the provider kept it open) for the caller to roll back.
    void commit();
    // Rolls the transaction under way back; raises when the provider fails to.
    void rollBack();
    // The same after an error that matters more: a failure is only an answer (false), and
    // Errors keeps that error's records.
    bool rollBackQuietly();

    // The names of the primary key's columns of `table` (as the catalog keeps it), in key order;
    // none when the table has no primary key or is unknown.
    virtual QStringList primaryKeyNames(const QString& table, const QString& schema) = 0;
    // A schema rowset (see SchemaRowset), rows restricted by exact names.
    virtual std::shared_ptr<RowStore> schema(const SchemaRequest& request) = 0;
    // The current database where the server has several (SQL Server through ODBC); empty
    // elsewhere. Setting it is refused by the server when it has no such database.
    virtual QString currentCatalog() const { return {}; }
    virtual void setCurrentCatalog(const QString&) {}

    // What the layer knows about the link's health: set when a failure shows it gone; the owning
    // Connection then makes a new one before the next statement.
    bool linkLost() const { return linkLost_; }
    // The database as the link reaches it, and how many losses of a link to it had been noted
    // when this one was made (see LostLink).
    const QString& target() const { return target_; }
    quint64 lossesAtConnect() const { return lossesAtConnect_; }
    void setLossesAtConnect(quint64 losses) { lossesAtConnect_ = losses; }
    // Forgets a transaction that went with a lost link (the server undid it).
    void forgetLostTransaction() { inTransaction_ = false; }
    // Expires when the link goes: results check it before they touch the link again.
    std::weak_ptr<void> alive() const { return alive_; }

    // Marks the connect done (the session prepared as the program needs it): a failure before
    // this is told as a failed connection.
    void connected() { connected_ = true; }

    // Raises the failure as RuntimeError, in the operator's words where the provider's are
    // terse (a lock waited for in vain, a right refused, a lost link), after putting its records
    // into Errors (cleared first, as ADO does for each failing operation). A failure of an open
    // link that shows it gone (or its SQLite file moved) marks it lost and raises
    // adErrInvalidConnection.
    [[noreturn]] void raise(Failure failure) const;
    // Raises the lost-link error when the SQLite database file is no longer the one opened: the
    // provider would go on reading the moved file, and refuse writes only once it notices.
    void checkDatabaseFile() const;

protected:
    Link(const ProviderSettings& settings, Errors* errors, long commandTimeout);
    // Runs a step whose failure is only an answer (false), after an error that matters more:
    // Errors keeps that error's records.
    bool quietly(const std::function<void()>& step);
    // Marks the link open (a failure after this can be a lost link) and notes the SQLite file's
    // identity.
    void opened();
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollBackTransaction() = 0;
    // Whether the provider still holds a transaction open after a failed commit (one that
    // undid it instead says so here).
    virtual bool transactionOpen() const { return true; }

private:
    bool fileMoved() const;
    QString fileMovedText() const;

    Dialect dialect_;
    QString source_;
    NewKey newKey_;
    int lockTimeoutSeconds_;
    long commandTimeout_;
    Errors* errors_;
    QString target_;
    quint64 lossesAtConnect_ = 0;
    bool open_ = false;
    bool connected_ = false;
    bool inTransaction_ = false;
    Undo undo_ = Undo::Transaction;
    mutable bool linkLost_ = false;
    QString databaseFile_;
    quint64 fileDevice_ = 0;
    quint64 fileInode_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ado
