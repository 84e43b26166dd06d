#pragma once

namespace ado {

// Puts the process's SQLite library (which the program's SQLite links and the SQLite ODBC driver
// both run on) in multi-thread mode before its first connection (see the definition for why).
// Safe to call any number of times, from any thread.
void prepareSqliteEngine();

} // namespace ado
