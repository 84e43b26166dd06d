// The text functions of DB_Dll: dialect and synonym rewriting, the script runner on the shared
// connection, and the literal and name helpers.
#include "DB_Dll.h"

#include "ConnectionTarget.h"
#include "OracleDialect.h"
#include "ScriptRunner.h"
#include "SqlHelpers.h"
#include "Synonyms.h"
#include "data/ado/ProviderSettings.h"

// Passes the current dialect to the free function. On other dialects the statement's code outside
// quotes is still upper-cased.
QString DB_Dll::ORACLE_Dicc(const QString& Valor) {
    return ::ORACLE_Dicc(Valor, dialect(), util_);
}

// An open connection reports its own dialect. Otherwise the dialect is read from gConnString, so
// this works before connecting.
ado::Dialect DB_Dll::dialect() {
    if (gCnn().State() == ado::adStateOpen) return gCnn().dialect();
    return ado::ProviderSettings::dialectOf(gConnString);
}

// gEsAdmin decides how the synonyms are applied.
QString DB_Dll::SS_TSinonimos(const QString& SQL) const {
    return ::SS_TSinonimos(SQL, gEsAdmin);
}

// The script runs on the shared connection, and each statement is passed through ORACLE_Dicc.
void DB_Dll::EjecutaScriptSQL(QString& script, long& RecordsAffected) {
    ConnectionTarget target(gCnn());
    ::EjecutaScriptSQL(script, RecordsAffected, target,
                       [this](const QString& s) { return ORACLE_Dicc(s); });
}

// These members forward to the free functions of the same names; SQLValue and ORACLE_Dicc also
// pass util_.
bool DB_Dll::adodate(const Variant& Qtype) const {
    return ::adodate(Qtype);
}
bool DB_Dll::ADOText(const Variant& Qtype) const {
    return ::ADOText(Qtype);
}
bool DB_Dll::ADONumeric(const Variant& Qtype) const {
    return ::ADONumeric(Qtype);
}
bool DB_Dll::ADOCurrency(const Variant& Qtype) const {
    return ::ADOCurrency(Qtype);
}
bool DB_Dll::ADOBoolean(const Variant& Qtype) const {
    return ::ADOBoolean(Qtype);
}

Variant DB_Dll::SQLValue(const Variant& Valor, const QString& Tipo) {
    return ::SQLValue(Valor, Tipo, util_);
}

QString DB_Dll::stSTF(QString& rsName, int rnPart) {
    return ::stSTF(rsName, rnPart);
}
QString DB_Dll::AddBrackets(const QString& rObjName) const {
    return ::AddBrackets(rObjName);
}
QString DB_Dll::StripConnect(const QString& rsTblName) const {
    return ::StripConnect(rsTblName);
}
QString DB_Dll::StripBrackets(const QString& rsObjName) const {
    return ::StripBrackets(rsObjName);
}
QString DB_Dll::StripOwner(QString& rsTblName) const {
    return ::StripOwner(rsTblName);
}
QString DB_Dll::StripFileName(const QString& rsFileName) const {
    return ::StripFileName(rsFileName);
}
