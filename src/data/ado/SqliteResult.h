#pragma once

#include "Link.h"
#include "RowStore.h"

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace ado {

class SqliteLink;

// The rows of a SQLite statement, stepped into a RowStore as they are asked for. Columns are
// described by their declared types (as SQLite's ODBC driver describes them) and their base
// tables; values are taken in the types SQLite keeps them in, and a value kept in another form
// than its column's (a text in a number column) is read as that form allows, or is Null.
class SqliteResult final : public LinkResult {
public:
    // Takes the prepared statement (not stepped yet), and finalizes it when done.
    SqliteResult(const SqliteLink& link, sqlite3_stmt* stmt, bool typeExpressions);
    ~SqliteResult() override;
    SqliteResult(const SqliteResult&) = delete;
    SqliteResult& operator=(const SqliteResult&) = delete;

    std::shared_ptr<RowStore> store() const override { return store_; }
    bool read(long maxRows) override;

private:
    void appendCell(int column);
    void finish();

    const SqliteLink& link_;
    std::weak_ptr<void> alive_;
    sqlite3_stmt* stmt_;
    bool typeExpressions_;
    std::shared_ptr<RowStore> store_;
    std::vector<RowStore::CellKind> kinds_;
    std::vector<long> types_;
    bool ended_ = false;
};

} // namespace ado
