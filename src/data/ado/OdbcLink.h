#pragma once

#include "Link.h"
#include "OdbcHandle.h"

#include <QString>
#include <memory>
#include <vector>

namespace ado {

// What a checked ODBC call accepts besides success.
enum class OdbcAccept {
    Success,         // SQL_SUCCESS or SQL_SUCCESS_WITH_INFO
    SuccessOrNoData, // also SQL_NO_DATA (a fetch past the end, a searched update of no rows)
    Optional,        // a failure is an answer too (an attribute the driver does not know): false
};

// A link through an ODBC driver (unixODBC): SQL Server and Oracle always, SQLite and PostgreSQL
// when a driver is named for them. Holds the environment and connection handles, and the one
// checked wrapper through which every ODBC call of the layer passes.
class OdbcLink final : public Link {
public:
    // Connects with the settings' ODBC string (a missing driver said in Spanish, with the
    // variable that names it); on SQL Server, `defaultDatabase` becomes the current database.
    static std::unique_ptr<OdbcLink> open(const ProviderSettings& settings, Errors* errors,
                                          long commandTimeout, const QString& defaultDatabase);
    ~OdbcLink() override;

    std::unique_ptr<LinkResult> execute(const QString& sql, long* affected,
                                        bool typeExpressions) override;
    long run(const QString& sql, const StatementParameters& params, Variant* firstValue) override;
    // Only SQLite's and PostgreSQL's drivers run other statements while a result is being read.
    bool readsBesideOtherStatements() const override;
    QStringList primaryKeyNames(const QString& table, const QString& schema) override;
    std::shared_ptr<RowStore> schema(const SchemaRequest& request) override;
    QString currentCatalog() const override;
    void setCurrentCatalog(const QString& name) override;

    // The checked wrapper: returns true on success, false on SQL_NO_DATA when `accept` allows it.
    // On a failure every diagnostic record of `handle` becomes a ProviderError and is raised.
    bool check(SQLRETURN rc, const OdbcHandle& handle,
               OdbcAccept accept = OdbcAccept::Success) const;
    // As check(), for a handle that is not wrapped yet (an allocation's parent).
    bool check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
               OdbcAccept accept = OdbcAccept::Success) const;
    // A new statement handle with the command time-out applied. Raises the lost-link error
    // (adErrInvalidConnection) when the SQLite database file is no longer the one opened.
    OdbcHandle newStatement() const;
    // Every diagnostic record of a handle, mapped to ProviderErrors.
    std::vector<ProviderError> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const;
    // Raises the records, with what the driver (or the records) say of the link and of locks.
    [[noreturn]] void raise(std::vector<ProviderError> records) const;

    const QString& driver() const { return driver_; }
    bool getDataAnyColumn() const { return getDataAnyColumn_; }
    bool getDataBound() const { return getDataBound_; }
    bool textsInUtf8() const { return textsInUtf8_; }

protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollBackTransaction() override;

private:
    OdbcLink(const ProviderSettings& settings, Errors* errors, long commandTimeout);
    void bind(const OdbcHandle& stmt, const StatementParameters& params,
              std::vector<std::vector<char>>& buffers, std::vector<SQLLEN>& indicators) const;

    OdbcHandle env_;
    OdbcHandle dbc_;
    QString driver_;
    bool getDataAnyColumn_ = false; // SQLGetData may read a column before a bound one
    bool getDataBound_ = false;     // SQLGetData may read a bound column (a truncated value whole)
    bool textsInUtf8_ = false;      // a text asked for as SQL_C_CHAR comes in UTF-8
};

// UTF-16 text for the wide API (SQLWCHAR is UTF-16 in unixODBC, the same unit as QChar).
inline SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(text.utf16()));
}

} // namespace ado
