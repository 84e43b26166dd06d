#pragma once

#include "Link.h"
#include "RowStore.h"

#include <memory>
#include <vector>

struct pg_result;

namespace ado {

class PostgresLink;

// The rows of a PostgreSQL statement, read into a RowStore: either streaming from the server
// one by one as they are asked for (single-row mode), or all already at hand (a result of the
// simple protocol). Values come as PostgreSQL writes them in the session's forms (ISO dates,
// shortest exact numbers, money without locale) and are read in their columns' kinds.
class PostgresResult final : public LinkResult {
public:
    // A result whose rows stream from the statement under way on `link`.
    PostgresResult(PostgresLink& link, std::vector<ColumnInfo> columns, bool typeExpressions);
    // A result whose rows are all in `whole` (taken).
    PostgresResult(PostgresLink& link, std::vector<ColumnInfo> columns, pg_result* whole);
    ~PostgresResult() override;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    std::shared_ptr<RowStore> store() const override { return store_; }
    bool read(long maxRows) override;
    // Reads every row left: the link is needed for another statement.
    void takeIn();

private:
    void appendRow(const pg_result* result, int row);
    void finish();

    PostgresLink& link_;
    std::weak_ptr<void> alive_;
    std::shared_ptr<RowStore> store_;
    std::vector<RowStore::CellKind> kinds_;
    std::vector<long> types_;
    pg_result* whole_ = nullptr;
    int wholeNext_ = 0;
    bool streaming_ = false;
    bool ended_ = false;
};

} // namespace ado
