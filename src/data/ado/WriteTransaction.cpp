#include "WriteTransaction.h"

#include "shared/RuntimeError.h"

namespace ado {

WriteTransaction::WriteTransaction(Link& link) : c_(link) {
    if (c_.inTransaction()) return;
    c_.begin();
    owned_ = true;
}

void WriteTransaction::commit() {
    if (!owned_) return;
    owned_ = false;
    try {
        c_.commit();
    } catch (const RuntimeError&) {
        // A refused commit (SQLite waiting in vain for a reader to finish) leaves the
        // transaction open with its locks: the write is undone here, so the database is exactly
        // as before it and nobody is kept waiting. The caller still holds the values and may
        // write them again; Errors keeps the commit's records.
        c_.rollBackQuietly();
        throw;
    }
}

WriteTransaction::~WriteTransaction() {
    if (!owned_) return;
    // The write already failed with its own error, which stays in Errors: a failed rollback (the
    // server gone) is accepted quietly rather than put in its place.
    c_.rollBackQuietly();
}

} // namespace ado
