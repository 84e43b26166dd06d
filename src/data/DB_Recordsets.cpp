// Recordsets and commands: the one road by which the suite reads rows and runs statements on the
// shared connection, rewriting them for synonyms and the Oracle dialect on the way.
#include "DB_Dll.h"

#include "Synonyms.h"

#include "shared/Procedure.h"
#include "shared/Prompts.h"

#include <algorithm>
#include <iterator>

namespace {

void openOn(ado::Recordset& rs, const QString& source, const ConexionActiva& active,
            ado::Connection& shared, long cursorType, long lockType, long options) {
    if (const auto* text = std::get_if<QString>(&active)) {
        rs.Open(source, *text, cursorType, lockType, options);
    } else if (const auto* cnn = std::get_if<ado::Connection*>(&active); cnn && *cnn) {
        rs.Open(source, **cnn, cursorType, lockType, options);
    } else {
        rs.Open(source, shared, cursorType, lockType, options);
    }
}

} // namespace

void DB_Dll::CierraRecordset(ado::Recordset& LrcsTemp) {
    Procedure p(Handler::report(QStringLiteral("CierraRecordset")));
    // Going on after a failed state test closes all the same.
    if (p.value<bool>([&] { return LrcsTemp.State() != ado::adStateClosed; }, true)) {
        p.step([&] { LrcsTemp.Close(); });
    }
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs,
                            const ConexionActiva& ConexionActiva, long CursorType, long LockType,
                            long Options, bool ConvOracle) {
    openRecordset(SentenciaSQL, Lrcs, ConexionActiva, CursorType, LockType, Options, ConvOracle,
                  tellingRefusalsOnce(QStringLiteral("AbrirRecordset")));
}

void DB_Dll::openRecordsetOrRaise(QString& SentenciaSQL, ado::Recordset& Lrcs, long CursorType,
                                  long LockType, long Options, bool ConvOracle) {
    openRecordset(SentenciaSQL, Lrcs, {}, CursorType, LockType, Options, ConvOracle,
                  Handler::propagate());
}

// The shared error prompt with the label, except for a refusal of the server (no right on a
// table) that the operator has already answered in this run: the start-up reads the users
// table twice, and a lookup may read a table many times, but one missing right is told once.
// The same refusal again gets the earlier answer; a retry is no answer to keep.
ErrorPolicy DB_Dll::tellingRefusalsOnce(const QString& label) {
    return [this, ask = Handler::report(label)](const RuntimeError& e) {
        if (e.number() != ado::adErrPermissionDenied) return ask(e);
        if (const auto told = refusalsAnswered_.find(e.description());
            told != refusalsAnswered_.end())
            return told->second;
        const OnFailure answer = ask(e);
        if (answer != OnFailure::Retry) refusalsAnswered_[e.description()] = answer;
        return answer;
    };
}

void DB_Dll::openRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs,
                           const ConexionActiva& ConexionActiva, long CursorType, long LockType,
                           long Options, bool ConvOracle, const ErrorPolicy& policy) {
    Procedure p(policy);
    if (p.value<bool>([&] { return Lrcs.State() != ado::adStateClosed; }, true)) {
        p.step([&] { Lrcs.Close(); });
    }
    p.step([&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); });
    const bool oracle =
        p.value<bool>([&] { return ConvOracle && dialect() == ado::Dialect::Oracle; }, true);
    if (oracle) {
        p.step([&] {
            openOn(Lrcs, ORACLE_Dicc(SentenciaSQL), ConexionActiva, gCnn(), CursorType, LockType,
                   Options);
        });
    } else {
        p.step([&] {
            openOn(Lrcs, SentenciaSQL, ConexionActiva, gCnn(), CursorType, LockType, Options);
        });
    }
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected) {
    // The four codes an installation meets routinely (a table that is not there yet, a duplicate
    // row...) pass without a message; any other failure is shown. Nothing is retried.
    Procedure p([](const RuntimeError& e) {
        static const long quiet[] = {ado::adErrUnspecified, ado::adErrIntegrity,
                                     ado::adErrNoSuchTable, ado::adErrCommandText};
        if (std::find(std::begin(quiet), std::end(quiet), e.number()) == std::end(quiet)) {
            prompts().message(e.description(), QStringLiteral("Aviso al operador!!!"),
                              Prompt::Buttons::Ok, Prompt::Icon::Critical);
        }
        return OnFailure::Leave;
    });
    long ignored = 0;
    long& affected = RecordsAffected ? *RecordsAffected : ignored;
    p.step([&] {
        // What the statement says decides, not what its quoted texts hold: a note that reads
        // "DELETE" or "@Admin_" neither skips the synonyms nor loses its characters.
        const QString marker = QStringLiteral("@ADMIN_");
        if (mentionsOutsideQuotes(SentenciaSQL, QStringLiteral("DELETE")) ||
            mentionsOutsideQuotes(SentenciaSQL, marker)) {
            SentenciaSQL = withoutAdminMarkers(SentenciaSQL);
        } else {
            SentenciaSQL = SS_TSinonimos(SentenciaSQL);
        }
    });
    if (p.left()) return;
    p.step([&] {
        if (dialect() == ado::Dialect::Oracle) {
            EjecutaScriptSQL(SentenciaSQL, affected);
        } else {
            gCnn().Execute(SentenciaSQL, &affected, -1);
        }
    });
}

void DB_Dll::QConsulta(QString&, const Variant&, QString&, QString&, const QString&,
                       const Variant&) {}

void DB_Dll::QGridConsulta(QString&, QString&, QString&, const Variant&, const Variant&) {}
