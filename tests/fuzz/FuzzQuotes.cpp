// Random statements of the suite's dialect, made from the fuzzer's bytes, with random quoted texts
// and names: every statement rewriter (the Oracle dialect, the synonyms and their markers, the
// script runner with and without the Oracle translation, the SQL Server, SQLite and PostgreSQL
// dialect steps, the lookup's given statement) must let each quoted text through with the same
// characters, the same letter case, inside its quotes. A broken property aborts with the
// statement; a rewriter's run-time error is its documented refusal, not a fault.
//
// The first byte chooses the mode: bit 0 administrator, bit 1 month-first dates.
#include "lookup/SentenciaConsulta.h"
#include "support/QuotedStatements.h"

#include <QLocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    QLocale::setDefault((mode & 2) ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale(QLocale::Spanish, QLocale::Argentina));
    std::size_t at = 1;
    // Two bytes a number; once the bytes run out, zeros, which end the statement soon.
    quoted::RandomStatements random([&]() -> unsigned {
        unsigned n = 0;
        for (int i = 0; i < 2; ++i)
            n = (n << 8) | (at < size ? data[at++] : 0u);
        return n;
    });
    const quoted::Statement s = random.make();
    QString broken = quoted::rewritersKeepQuotes(s, mode & 1);
    if (broken.isEmpty())
        broken = quoted::check("sentenciaDada", s, SentenciaConsulta::sentenciaDada(s.sql), true);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "property broken: %s\n", broken.toUtf8().constData());
        std::abort();
    }
    return 0;
}
