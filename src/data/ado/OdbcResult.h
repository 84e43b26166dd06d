#pragma once

#include "ColumnTypes.h"
#include "Link.h"
#include "OdbcHandle.h"
#include "RowStore.h"

#include <memory>
#include <vector>

namespace ado {

class OdbcLink;

// The result of an executed ODBC statement, read into a RowStore in steps. Columns of bounded
// size are bound to row arrays and fetched in blocks (column-wise binding); long columns (text,
// ntext) are read with SQLGetData in pieces, one row per fetch. SQLite's texts, whose declared
// sizes are not bounds, are bound in UTF-8 and read again whole when longer than their buffer.
// Every ODBC call goes through the link's checked wrapper, so a failure mid-way raises the
// provider error and nothing half-read is returned.
class OdbcResult final : public LinkResult {
public:
    // Describes and binds the statement's current result (none when it has no result set).
    OdbcResult(const OdbcLink& link, OdbcHandle stmt, bool typeExpressions);
    ~OdbcResult() override;
    OdbcResult(const OdbcResult&) = delete;
    OdbcResult& operator=(const OdbcResult&) = delete;

    std::shared_ptr<RowStore> store() const override;
    bool read(long maxRows) override;

private:
    struct Reading;
    std::vector<ColumnInfo> describe();
    void finish();
    QString stringAttribute(SQLUSMALLINT column, SQLUSMALLINT field);

    const OdbcLink& c_;
    std::weak_ptr<void> alive_;
    OdbcHandle stmt_;
    std::vector<ColumnType> types_;
    std::unique_ptr<Reading> r_;
};

} // namespace ado
