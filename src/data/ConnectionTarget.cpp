/*
 * Hands each script-runner call to the wrapped connection: Execute returns the count of affected
 * records the connection reports, and errors are counted, read by index and cleared through its
 * Errors collection.
 */
#include "ConnectionTarget.h"

#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"

void ConnectionTarget::BeginTrans() {
    cnn_.BeginTrans();
}
void ConnectionTarget::CommitTrans() {
    cnn_.CommitTrans();
}
void ConnectionTarget::RollbackTrans() {
    cnn_.RollbackTrans();
}
long ConnectionTarget::Execute(const QString& statement) {
    long affected = 0;
    cnn_.Execute(statement, &affected, -1);
    return affected;
}
long ConnectionTarget::ErrorCount() const {
    return cnn_.Errors().Count();
}
long ConnectionTarget::ErrorNumber(long index) const {
    return cnn_.Errors().Item(index).Number;
}
void ConnectionTarget::ClearErrors() {
    cnn_.Errors().Clear();
}
