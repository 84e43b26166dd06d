#pragma once

#include <QString>

// The ODBC drivers registered on this machine (odbcinst.ini), for tests that run on every road to
// a database the machine has.
namespace OdbcDrivers {

// Whether a driver of that name is registered (case-blind).
bool installed(const QString& name);

} // namespace OdbcDrivers
