#pragma once

#include "Link.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace ado {

class PostgresResult;

// A link to a PostgreSQL server through libpq. A statement is prepared and described first, so
// that its columns' tables, keys and nullability are known before its rows come; the rows then
// stream one by one (libpq's single-row mode) into the store as they are read, and another
// statement on the same link first takes the rest of them in. Every wait for the server is
// bounded by the command time-out: past it the statement is cancelled. Texts travel in UTF-8
// whatever the C library's locale; errors keep the server's SQLSTATE.
class PostgresLink final : public Link {
public:
    // Connects with the settings' libpq options (application_name "contactos", TLS as asked
    // for, keepalives, the login time-out).
    static std::unique_ptr<PostgresLink> open(const ProviderSettings& settings, Errors* errors,
                                              long commandTimeout);
    ~PostgresLink() override;

    std::unique_ptr<LinkResult> execute(const QString& sql, long* affected,
                                        bool typeExpressions) override;
    long run(const QString& sql, const StatementParameters& params, Variant* firstValue) override;
    bool readsBesideOtherStatements() const override { return true; }
    QStringList primaryKeyNames(const QString& table, const QString& schema) override;
    std::shared_ptr<RowStore> schema(const SchemaRequest& request) override;

    // For PostgresResult: the next result of the statement under way, waited for within the
    // command time-out (null when it has none left); raises when the link fails meanwhile.
    pg_result* nextResult();
    // Raises a failed result (taking it) after taking in what is left of its statement.
    [[noreturn]] void raiseResult(pg_result* result);
    // Cancels the statement under way and takes in what is left of it.
    void abandonStatement();
    // The result now streaming rows, which another statement must first take in.
    void setStreaming(PostgresResult* result) { streaming_ = result; }
    PostgresResult* streaming() const { return streaming_; }

protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollBackTransaction() override;
    bool transactionOpen() const override;

private:
    struct Column {
        QString name;
        bool notNull = false;
        bool autoIncrement = false;
        int keyPosition = 0; // 1-based place in the primary key; 0 outside it
    };
    struct Table {
        QString name;
        QString schema;
        QHash<int, Column> columns; // by attribute number
        QStringList keyNames;
    };

    PostgresLink(const ProviderSettings& settings, Errors* errors, long commandTimeout);
    std::unique_ptr<LinkResult> executeStatement(const QString& sql, long* affected,
                                                 bool typeExpressions);
    long runStatement(const QString& sql, const StatementParameters& params, Variant* firstValue);
    // Runs a statement of the caller's transaction so that its failure undoes it alone (the
    // server would otherwise refuse every statement after it until the transaction ends).
    template <class Step> auto alone(Step step) -> decltype(step());
    // Takes in the rest of a result still streaming: the link is needed for another statement.
    void takeInStreaming();
    // Sends nothing; runs a statement with text parameters and waits for its last result.
    pg_result* exec(const QByteArray& sql, const std::vector<QByteArray>& params = {},
                    const std::vector<bool>& nulls = {});
    // Takes in the results left of the statement under way.
    void discardResults();
    [[noreturn]] void raiseConnection(const QString& state);
    // The columns of a described result, with what the catalog says of their tables.
    std::vector<ColumnInfo> describe(const pg_result* description);
    const Table* table(unsigned oid);

    pg_conn* conn_ = nullptr;
    PostgresResult* streaming_ = nullptr;
    bool cancelledForTimeout_ = false;
    // What the catalog said of the tables whose columns results came from, read once a link;
    // forgotten after any statement that returns no rows (one that may change a table).
    QHash<unsigned, Table> tables_;
};

} // namespace ado
