/*
 * Rewords a server's refusal to read a table as a Spanish message that names the table, with the
 * original description after it.
 */
#include "RefusedRead.h"

#include "data/ado/AdoTypes.h"

RuntimeError refusedRead(const RuntimeError& error, const QString& table) {
    if (error.number() != ado::adErrPermissionDenied) return error;
    // The new error keeps the number and source, so handlers that test ado::adErrPermissionDenied
    // still recognise it.
    return RuntimeError(error.number(),
                        QStringLiteral("No tiene permiso para leer la tabla %1. Pida al "
                                       "administrador de la base de datos que le permita leerla "
                                       "y vuelva a abrir el programa.\n\n")
                                .arg(table) +
                            error.description(),
                        error.source());
}
