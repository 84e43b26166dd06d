#pragma once

#include "Link.h"

#include <QByteArray>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

// A link to a SQLite database file through SQLite's own library. The connection runs without
// its mutex (SQLite's multi-thread mode): it is used from one thread at a time, like every link.
// Statements go to SQLite in UTF-8 whatever the C library's locale; values come in their own
// types. Errors keep SQLite's extended result codes as their native codes.
class SqliteLink final : public Link {
public:
    // Opens the settings' existing file (never a new one), waiting up to the lock time-out for
    // another process's lock, and reads its catalog so that a file that is no database fails
    // here.
    static std::unique_ptr<SqliteLink> open(const ProviderSettings& settings, Errors* errors,
                                            long commandTimeout);
    ~SqliteLink() override;

    std::unique_ptr<LinkResult> execute(const QString& sql, long* affected,
                                        bool typeExpressions) override;
    long run(const QString& sql, const StatementParameters& params, Variant* firstValue) override;
    bool readsBesideOtherStatements() const override { return true; }
    bool typesExpressionsByValues() const override { return true; }
    QStringList primaryKeyNames(const QString& table, const QString& schema) override;
    std::shared_ptr<RowStore> schema(const SchemaRequest& request) override;

    sqlite3* db() const { return db_; }
    // Raises the failure `rc` of the connection's last call, with its message.
    [[noreturn]] void raiseFailure(int rc) const;

protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollBackTransaction() override;
    bool transactionOpen() const override;

private:
    SqliteLink(const ProviderSettings& settings, Errors* errors, long commandTimeout);
    // The first statement of `sql` from `at` on, prepared (null when only blanks and comments
    // are left); `at` moves past it.
    sqlite3_stmt* prepare(const QByteArray& sql, const char*& at) const;
    // Runs a statement of no interest beyond its success.
    void exec(const char* sql);
    // The rows of a statement run with text parameters.
    std::vector<std::vector<Variant>> rows(const char* sql, const std::vector<QString>& params);

    sqlite3* db_ = nullptr;
};

} // namespace ado
