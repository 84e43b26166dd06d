/*
 * Finds out whether an ODBC driver of a given name is registered. It opens an ODBC 3 environment,
 * walks the driver list with SQLDrivers and compares each description case-insensitively, freeing
 * the environment before returning. A failed environment allocation answers false.
 */
#include "OdbcDrivers.h"

#include <sql.h>
#include <sqlext.h>

namespace OdbcDrivers {

bool installed(const QString& name) {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    bool found = false;
    SQLCHAR description[256];
    SQLCHAR attributes[1024];
    SQLSMALLINT descriptionLength = 0, attributesLength = 0;
    // The loop stops at the first match or when SQLDrivers stops succeeding, which happens at the
    // end of the list. A description longer than 256 bytes is truncated and then compared.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         !found && SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description,
                                            &descriptionLength, attributes, sizeof attributes,
                                            &attributesLength));
         direction = SQL_FETCH_NEXT) {
        found = QString::fromUtf8(reinterpret_cast<const char*>(description))
                    .compare(name, Qt::CaseInsensitive) == 0;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

} // namespace OdbcDrivers
