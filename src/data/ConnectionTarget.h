#pragma once

#include "ScriptTarget.h"

namespace ado {
class Connection;
}

// The script runner's view of a connection: its own transaction calls, Execute and Errors. The
// connection is the caller's and must outlive this object.
class ConnectionTarget final : public ScriptTarget {
public:
    explicit ConnectionTarget(ado::Connection& cnn) : cnn_(cnn) {}
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    long Execute(const QString& statement) override;
    long ErrorCount() const override;
    long ErrorNumber(long index) const override;
    void ClearErrors() override;

private:
    ado::Connection& cnn_;
};
