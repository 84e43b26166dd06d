/*
 * Runs the PostgreSQL side of the contacts benchmark. It starts a local server through
 * scripts/pg-demo, builds one database per row count from the demo's PostgreSQL script, and times
 * the program's load in child processes, once through libpq and once through psqlODBC. Those loads
 * are set against psql's \copy and two C fetch tools, reduced to medians, printed as ratios and
 * checked against goals. The server's folder sits in a file-scope variable so that stopServer,
 * registered with atexit by start, can stop it; postgresBench also stops it at its end, and
 * clearing the variable makes the later call do nothing. start must run before any query, since
 * every psql call needs the port it returns and the password it puts in the environment.
 */
#include "PostgresBench.h"

#include "BenchRun.h"
#include "data/ado/ProviderSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace BenchRun;

namespace {

// Fixed at build time by the CONTACTOS_SOURCE_DIR and CONTACTOS_BENCH_TOOL_DIR macros. Scripts and
// the demo SQL are read from the first; native_fetch and driver_fetch run from the second.
const QString sourceDir = QStringLiteral(CONTACTOS_SOURCE_DIR);
const QString toolDir = QStringLiteral(CONTACTOS_BENCH_TOOL_DIR);
// The folder of the running server, for the exit handler.
QString serverFolder;

// An empty folder means no server was started or it was already stopped. The explicit call at the
// end of postgresBench clears the folder, so the atexit call that follows does nothing.
void stopServer() {
    if (serverFolder.isEmpty()) return;
    QProcess::execute(sourceDir + u"/scripts/pg-demo"_s, {u"stop"_s, serverFolder});
    serverFolder.clear();
}

// Holds only the port that pg-demo reported; host, user and database are filled in by psql().
struct Server {
    QString port;
    // -X skips any psqlrc, and -q -A -t give bare unaligned tuples with no headers or footers.
    // ON_ERROR_STOP=1 ends psql at the first failing statement. The password is not here: psql
    // reads it from PGPASSWORD, set in start.
    QStringList psql(const QString& database) const {
        return {u"-X"_s, u"-q"_s,        u"-A"_s, u"-t"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s,
                u"-h"_s, u"127.0.0.1"_s, u"-p"_s, port,    u"-U"_s, u"admin"_s,
                u"-d"_s, database};
    }
    // With -A -t, a one-value query prints just that value, so SHOW server_version yields the
    // version text alone once trimmed.
    QString scalar(const QString& database, const QString& sql) const {
        return QString::fromUtf8(run(u"psql"_s, psql(database) << u"-c"_s << sql).output).trimmed();
    }
};

// A folder left from an earlier run is stopped first, in case its server is still up. The handler
// is registered and the folder recorded before pg-demo runs, so a failure after the server comes
// up still stops it at exit.
Server start(const QString& dataDir) {
    const QString folder = dataDir + u"/pg-server"_s;
    if (QFileInfo::exists(folder)) {
        QProcess::execute(sourceDir + u"/scripts/pg-demo"_s, {u"stop"_s, folder});
    }
    std::atexit(stopServer);
    serverFolder = folder;
    const QString output =
        QString::fromUtf8(run(sourceDir + u"/scripts/pg-demo"_s, {folder}).output);
    const QRegularExpressionMatch m =
        QRegularExpression(u"@Server=PG:127\\.0\\.0\\.1:(\\d+);"_s).match(output);
    if (!m.hasMatch()) die(u"scripts/pg-demo gave no parameter string"_s);
    // Both psql and libpq read this variable, so neither the psql arguments nor the conninfo built
    // in postgresBench carry a password.
    qputenv("PGPASSWORD", "demo");
    return Server{m.captured(1)};
}

// The demo database's own PostgreSQL script with the row count of its contacts in place of the
// demo's, in a database of its own.
QString database(const Server& server, const QString& dataDir, long rows) {
    // One database per size, e.g. 100000 rows gives contactos_100000.
    const QString name = u"contactos_%1"_s.arg(rows);
    std::fprintf(stderr, "making %s\n", qPrintable(name));
    QFile demo(sourceDir + u"/demo/contactos-postgresql.sql"_s);
    if (!demo.open(QIODevice::ReadOnly)) die(u"cannot read demo/contactos-postgresql.sql"_s);
    QString script = QString::fromUtf8(demo.readAll());
    // Only the demo's exact row-count text is replaced, and QString::replace changes every
    // occurrence. With rows 100000 the script ends up with generate_series(1, 100000). If the text
    // is gone, die is called rather than measuring the demo's own count.
    const QString count = u"generate_series(1, 320)"_s;
    if (!script.contains(count))
        die(u"demo/contactos-postgresql.sql no longer holds its row count"_s);
    script.replace(count, u"generate_series(1, %1)"_s.arg(rows));
    const QString scriptFile = dataDir + u"/contactos_%1.pgsql"_s.arg(rows);
    QFile out(scriptFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script.toUtf8()) < 0)
        die(u"cannot write "_s + scriptFile);
    out.close();
    // Issued in the postgres database, since the new one does not exist until this statement has
    // run.
    server.scalar(u"postgres"_s, u"CREATE DATABASE %1"_s.arg(name));
    // The rewritten script runs in the new database; ON_ERROR_STOP makes a failing statement end
    // psql there.
    run(u"psql"_s, server.psql(name) << u"-f"_s << scriptFile, true);
    // Read once before measuring, as a table in use is: hint bits set, statistics known.
    server.scalar(name, u"VACUUM (ANALYZE) MA_contactos"_s);
    // Only the database is kept; the rewritten script is written, loaded and removed within this
    // call.
    QFile::remove(scriptFile);
    return name;
}

// The table's data as UTF-8 text, each value in the server's own text form, Null counting nothing.
double dataBytes(const Server& server, const QString& name) {
    // Casting each column to text gives the bytes of its text form, and coalesce makes a Null's
    // octet_length count 0. For example, a row with id 12, a 10-byte name and every other column
    // Null counts 2 + 10 = 12.
    QStringList terms;
    for (const char* c : {"id", "Nombre_y_Apellido", "Domicilio", "Localidad", "Telefono", "Email",
                          "Observaciones", "Notas", "FechaAlta", "Saldo", "Credito", "Activo"})
        terms << u"coalesce(octet_length(%1::text), 0)"_s.arg(QString::fromLatin1(c));
    return server.scalar(name, u"SELECT sum("_s + terms.join(u" + "_s) + u") FROM MA_contactos"_s)
        .toDouble();
}

// A reference of 0 or less prints the program's figure alone, with no division. For example, 450
// against a goal of 300 prints 1.50 x.
void line(const char* what, double program, double reference, const char* refName) {
    if (reference > 0)
        std::printf("  %-34s %10.1f   %-26s %10.1f   %6.2f x\n", what, program, refName, reference,
                    program / reference);
    else
        std::printf("  %-34s %10.1f\n", what, program);
}

void goal(bool pass, const QString& text) {
    std::printf("  %s  %s\n", pass ? "PASS" : "MISS", qPrintable(text));
}

} // namespace

// sizes arrive sorted by main; every size gets the same number of runs.
int postgresBench(const QString& self, const std::vector<long>& sizes, int runs,
                  const QString& dataDir) {
    const Server server = start(dataDir);
    std::printf(
        "PostgreSQL %s; times in ms (medians of %d runs), memory in MB.\n"
        "The program's load includes the start-up (connection, settings) and the first paint; it\n"
        "reads through libpq, and again through psqlODBC. psql's \\copy is a whole run of psql,\n"
        "its output sent to /dev/null; the C floor is a plain loop over libpq that streams the\n"
        "same rows (single-row mode) and copies every value as text.\n",
        qPrintable(server.scalar(u"postgres"_s, u"SHOW server_version"_s)), runs);
    const QString statement = u"SELECT * FROM MA_contactos ORDER BY id"_s;
    struct Result {
        long rows = 0;
        double loadMs = 0, odbcLoadMs = 0, copyMs = 0, peakMb = 0, odbcPeakMb = 0, dataMb = 0;
    };
    std::vector<Result> results;
    for (const long size : sizes) {
        const QString name = database(server, dataDir, size);
        // The same @Key=value; form that pg-demo prints, here pointed at the size's own database,
        // for the child's load.
        const QString parameters =
            u"@Server=PG:127.0.0.1:%1;@DbName=%2;@Usuario=admin;@Password=demo;"_s.arg(server.port,
                                                                                       name);
        Result r;
        r.rows = size;
        // Bytes to MB (1048576 bytes each).
        r.dataMb = dataBytes(server, name) / 1048576.0;
        // psqlODBC alone, with the settings the program gives it, on the program's statement.
        const QString odbc = ado::ProviderSettings::resolve(
                                 ado::ProviderSettings::postgresConnectionString(
                                     u"127.0.0.1:"_s + server.port, name, u"admin"_s, u"demo"_s) +
                                 u"Driver={PostgreSQL Unicode};"_s)
                                 .odbcString;
        // A libpq key/value conninfo for native_fetch; libpq takes the password from PGPASSWORD.
        const QString conninfo =
            u"host=127.0.0.1 port=%1 dbname=%2 user=admin"_s.arg(server.port, name);
        std::vector<Figures> loads, odbcLoads;
        std::vector<double> copySame, copyTable, native, driver;
        // Within one run all six measures go in turn, so each median for a size draws on samples
        // from the same stretch of time.
        for (int i = 0; i < runs; ++i) {
            std::fprintf(stderr, "  PostgreSQL, %ld rows, run %d of %d\n", size, i + 1, runs);
            loads.push_back(parse(run(self, {u"--child"_s, u"load"_s, parameters}).output));
            // The statement the program sends for the table, and the table as it lies.
            copySame.push_back(
                run(u"psql"_s,
                    server.psql(name) << u"-c"_s << u"\\copy (%1) TO '/dev/null'"_s.arg(statement),
                    true)
                    .wallMs);
            native.push_back(run(toolDir + u"/native_fetch"_s, {conninfo, statement}).wallMs);
            // The same child load, but with CONTACTOS_POSTGRESQL_DRIVER set in its environment:
            // the psqlODBC road that the header and report name.
            odbcLoads.push_back(parse(run(self, {u"--child"_s, u"load"_s, parameters}, false, {},
                                          {u"CONTACTOS_POSTGRESQL_DRIVER=PostgreSQL Unicode"_s})
                                          .output));
            driver.push_back(run(toolDir + u"/driver_fetch"_s,
                                 {odbc, u"SELECT * FROM MA_contactos ORDER BY \"id\""_s})
                                 .wallMs);
            copyTable.push_back(
                run(u"psql"_s,
                    server.psql(name) << u"-c"_s << u"\\copy MA_contactos TO '/dev/null'"_s, true)
                    .wallMs);
        }
        const Figures load = medians(loads);
        const Figures odbcLoad = medians(odbcLoads);
        // Both roads must show every row. For example, 999,998 grid rows at a size of 1,000,000
        // calls die instead of reporting a faster load.
        if (load.value(u"grid_rows"_s) != double(size) ||
            odbcLoad.value(u"grid_rows"_s) != double(size))
            die(u"the grid holds %1 rows (%2 through psqlODBC) of %3"_s
                    .arg(load.value(u"grid_rows"_s))
                    .arg(odbcLoad.value(u"grid_rows"_s))
                    .arg(size));
        r.loadMs = load.value(u"load_ms"_s);
        r.odbcLoadMs = odbcLoad.value(u"load_ms"_s);
        r.copyMs = median(copySame);
        // load_hwm_kb is in kB; dividing by 1024 gives MB.
        r.peakMb = load.value(u"load_hwm_kb"_s) / 1024;
        r.odbcPeakMb = odbcLoad.value(u"load_hwm_kb"_s) / 1024;
        std::printf("\n%ld rows (table data as UTF-8 text: %.1f MB; grid rows %.0f)\n", size,
                    r.dataMb, load.value(u"grid_rows"_s));
        std::printf("  %-34s %10s   %-26s %10s   %8s\n", "measure", "program", "reference", "ref.",
                    "ratio");
        // 300 ms is the first-paint goal, printed in the reference column.
        line("first rows painted, ms", load.value(u"first_rows_ms"_s), 300, "goal");
        line("load, ms", r.loadMs, r.copyMs, "psql \\copy, same query");
        line("load, ms (vs the table's \\copy)", r.loadMs, median(copyTable),
             "psql \\copy of the table");
        line("load, ms (vs the C floor)", r.loadMs, median(native), "libpq alone (C)");
        line("the C floor, ms", median(native), r.copyMs, "psql \\copy, same query");
        line("load peak memory (VmHWM), MB", r.peakMb, r.dataMb, "table data");
        std::printf("  through psqlODBC (CONTACTOS_POSTGRESQL_DRIVER=\"PostgreSQL Unicode\"):\n");
        line("  first rows painted, ms", odbcLoad.value(u"first_rows_ms"_s), 300, "goal");
        line("  load, ms", r.odbcLoadMs, r.copyMs, "psql \\copy, same query");
        line("  load, ms (vs the driver alone)", r.odbcLoadMs, median(driver), "psqlODBC alone");
        line("  the driver alone, ms", median(driver), r.copyMs, "psql \\copy, same query");
        line("  load peak memory (VmHWM), MB", r.odbcPeakMb, r.dataMb, "table data");
        results.push_back(r);
    }
    std::printf("\nGoals:\n");
    for (const Result& r : results) {
        const QString at = u"%1 rows: "_s.arg(r.rows);
        // 1.5 x psql's read from 1,000,000 rows on; 2 x at 10,000 rows and under, where the
        // window's start-up is most of the load; 1.75 x between.
        const double limit = r.rows >= 1000000 ? 1.5 : r.rows <= 10000 ? 2.0 : 1.75;
        // For example, at 100000 rows the limit is 1.75; a 900 ms load against a 600 ms \copy
        // gives 1.50 x and passes.
        goal(r.loadMs <= limit * r.copyMs,
             at + u"load at most %1 x psql's \\copy: %2 x"_s.arg(limit).arg(r.loadMs / r.copyMs, 0,
                                                                            'f', 2));
        // For example, with 120 MB of table data the peak may reach 2 × 120 + 50 = 290 MB.
        goal(r.peakMb <= 2 * r.dataMb + 50,
             at + u"load peak at most 2 x data + 50 MB: %1 MB of %2 MB allowed"_s
                      .arg(r.peakMb, 0, 'f', 0)
                      .arg(2 * r.dataMb + 50, 0, 'f', 0));
        // The libpq road's peak may exceed psqlODBC's by a twentieth plus 3 MB. For example, 200
        // MB through psqlODBC allows 213 MB.
        goal(r.peakMb <= 1.05 * r.odbcPeakMb + 3,
             at + u"load peak as psqlODBC's or less: %1 MB, %2 MB through psqlODBC"_s
                      .arg(r.peakMb, 0, 'f', 0)
                      .arg(r.odbcPeakMb, 0, 'f', 0));
    }
    // Clears serverFolder, so the atexit handler finds nothing left to stop.
    stopServer();
    return 0;
}
