// The contacts window's benchmark. Without arguments (or with --rows, --runs) it makes the
// databases, runs every measure in child processes of its own (so that peak memories do not mix)
// beside the reference tools on the same files, and prints the figures, the ratios and the goals.
//   contactos_bench [--rows "10000 100000 1000000"] [--runs 3] [--big-runs 3]
//                   [--huge-rows 10000000] [--huge-runs 1] [--html-max-rows 1000000] [--data DIR]
//   contactos_bench --postgres [--rows 1000000] [--runs 3] [--data DIR]   (the PostgreSQL road)
// The HTML export runs in every run of the sizes up to --html-max-rows. Sizes of --huge-rows and
// over run --huge-runs times, the exports once, without the XlsxWriter reference.
//   contactos_bench --child load|html|full DATABASE        (one measuring run; prints "key value")
#include "BenchChild.h"
#include "BenchRun.h"
#include "PostgresBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

using namespace BenchRun;

namespace {

// Fixed at build time: the demo SQL, Python reference and scripts come from the source tree;
// native_fetch, driver_fetch and bare_xlsx come from the tool folder.
const QString sourceDir = QStringLiteral(CONTACTOS_SOURCE_DIR);
const QString toolDir = QStringLiteral(CONTACTOS_BENCH_TOOL_DIR);

// The sqlite3 shell, found by name on the PATH.
QString sqlite3() {
    return u"sqlite3"_s;
}

// Passes the database file and the SQL as sqlite3 arguments; one value comes back trimmed, e.g.
// "10000" for a count.
QString scalar(const QString& file, const QString& sql) {
    return QString::fromUtf8(run(sqlite3(), {file, sql}).output).trimmed();
}

// A file is reused only when its table holds exactly rows rows. For example, a leftover
// contactos_10000.db with 9999 rows is removed and rebuilt; any other case rebuilds as well.
QString database(const QString& dataDir, long rows) {
    const QString file = dataDir + u"/contactos_%1.db"_s.arg(rows);
    if (QFileInfo::exists(file) &&
        scalar(file, u"SELECT count(*) FROM MA_contactos"_s) == QString::number(rows))
        return file;
    QFile::remove(file);
    std::fprintf(stderr, "making %s\n", qPrintable(file));
    // The demo database's own script, with the row count of its contacts in place of the demo's,
    // so the benchmark measures the demo table's columns and texts at every size.
    QFile demo(sourceDir + u"/demo/contactos.sql"_s);
    if (!demo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read demo/contactos.sql\n");
        std::exit(1);
    }
    QString script = QString::fromUtf8(demo.readAll());
    // The demo's literal row-count text; if it is missing, the bench exits with 1 rather than
    // build the demo's count. With rows 10000 it becomes "FROM seq WHERE i < 10000)", in every
    // place it occurs.
    const QString count = u"FROM seq WHERE i < 320)"_s;
    if (!script.contains(count)) {
        std::fprintf(stderr, "demo/contactos.sql no longer holds its row count line\n");
        std::exit(1);
    }
    script.replace(count, u"FROM seq WHERE i < %1)"_s.arg(rows));
    script.prepend(u"PRAGMA synchronous = OFF;\n"_s);
    const QString scriptFile = dataDir + u"/contactos_%1.sql"_s.arg(rows);
    QFile out(scriptFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(scriptFile));
        std::exit(1);
    }
    out.close();
    // sqlite3 gets the database file as its argument and the script file through run's fourth
    // argument.
    run(sqlite3(), {file}, true, scriptFile);
    QFile::remove(scriptFile);
    return file;
}

// The table's data as UTF-8 text: every value's bytes, Null counting nothing.
double dataBytes(const QString& file) {
    // Casting to BLOB makes length() count bytes rather than characters. For example, "Peña"
    // counts 5, not 4, since ñ takes two bytes in UTF-8; a Null counts 0 through coalesce.
    const QStringList columns{u"id"_s,
                              u"Nombre_y_Apellido"_s,
                              u"Domicilio"_s,
                              u"Localidad"_s,
                              u"Telefono"_s,
                              u"Email"_s,
                              u"Observaciones"_s,
                              u"Notas"_s,
                              u"FechaAlta"_s,
                              u"Saldo"_s,
                              u"Credito"_s,
                              u"Activo"_s};
    QStringList terms;
    for (const QString& c : columns)
        terms << u"coalesce(length(CAST(%1 AS BLOB)), 0)"_s.arg(c);
    return scalar(file, u"SELECT sum("_s + terms.join(u" + "_s) + u") FROM MA_contactos"_s)
        .toDouble();
}

// The bare libxlsxwriter program writes one worksheet: beyond its rows it is no reference.
constexpr long bareXlsxMaxRows = 1048576 - 5;

// The program's road to SQLite through the SQLite ODBC driver, beside its own (libsqlite3).
const QStringList odbcRoad = {u"CONTACTOS_SQLITE_DRIVER=SQLite3"_s};

// One size's figures, filled by measure and read by printSize and printGoals.
struct Size {
    long rows = 0;
    bool huge = false;
    double seconds = 0; // the size's measuring, from the database ready to its last run
    Figures load;       // medians of the load runs (libsqlite3)
    Figures odbcLoad;   // medians of the load runs through the SQLite ODBC driver
    Figures full;       // medians of the full runs
    Figures html;       // medians of the HTML export runs (empty when not run)
    // The table's text bytes in MB, from dataBytes.
    double dataMb = 0;
    // Medians of the reference runs in ms; bareExtraKb is bare_xlsx's added peak in kB. A figure
    // left at 0 is reported as not run.
    double refLoadMs = 0, nativeMs = 0, driverMs = 0, refHtmlMs = 0, pyXlsxMs = 0, bareXlsxMs = 0,
           bareExtraKb = 0;
};

// Each run goes through every measure in turn, so each median draws on samples from the same
// stretch of time.
Size measure(const QString& self, const QString& file, long rows, int runs, long htmlMaxRows,
             bool huge) {
    QElapsedTimer clock;
    clock.start();
    Size s;
    s.rows = rows;
    s.huge = huge;
    s.dataMb = dataBytes(file) / 1048576.0;
    std::vector<Figures> loads, odbcLoads, fulls, bare, htmls;
    std::vector<double> refLoad, native, driver, refHtml, py;
    for (int i = 0; i < runs; ++i) {
        std::fprintf(stderr, "  %ld rows, run %d of %d\n", rows, i + 1, runs);
        loads.push_back(parse(run(self, {u"--child"_s, u"load"_s, file}).output));
        // A load that ends short of the table is a failure, not a faster load.
        if (loads.back().value(u"grid_rows"_s) != double(rows))
            die(u"the grid holds %1 rows of %2"_s.arg(loads.back().value(u"grid_rows"_s))
                    .arg(rows));
        refLoad.push_back(run(sqlite3(), {file, u"SELECT * FROM MA_contactos"_s}, true).wallMs);
        native.push_back(run(toolDir + u"/native_fetch"_s, {file}).wallMs);
        odbcLoads.push_back(
            parse(run(self, {u"--child"_s, u"load"_s, file}, false, {}, odbcRoad).output));
        if (odbcLoads.back().value(u"grid_rows"_s) != double(rows))
            die(u"through the ODBC driver the grid holds %1 rows of %2"_s
                    .arg(odbcLoads.back().value(u"grid_rows"_s))
                    .arg(rows));
        driver.push_back(run(toolDir + u"/driver_fetch"_s, {file}).wallMs);
        fulls.push_back(parse(run(self, {u"--child"_s, u"full"_s, file}).output));
        // A huge size writes the page once.
        if (rows <= htmlMaxRows || (huge && i == 0)) {
            htmls.push_back(parse(run(self, {u"--child"_s, u"html"_s, file}).output));
            refHtml.push_back(
                run(sqlite3(), {u"-html"_s, file, u"SELECT * FROM MA_contactos"_s}, true).wallMs);
        }
        // The workbook goes beside the database and is removed after each run, so no run finds an
        // earlier file.
        const QString xlsx = QFileInfo(file).absolutePath() + u"/reference.xlsx"_s;
        // A size above bareXlsxMaxRows gets no bare samples, so its bare figures fall back to
        // whatever medians gives for none.
        if (rows <= bareXlsxMaxRows)
            bare.push_back(parse(run(toolDir + u"/bare_xlsx"_s, {file, xlsx}).output));
        // XlsxWriter takes minutes a million rows: a huge size goes without it.
        if (!huge)
            py.push_back(parse(run(u"/usr/bin/python3"_s,
                                   {sourceDir + u"/bench/xlsxwriter_ref.py"_s, file, xlsx})
                                   .output)
                             .value(u"write_ms"_s));
        QFile::remove(xlsx);
    }
    // html stays empty when the page was never written; printSize and printGoals test that.
    if (!htmls.empty()) s.html = medians(htmls);
    s.load = medians(loads);
    s.odbcLoad = medians(odbcLoads);
    s.full = medians(fulls);
    const Figures b = medians(bare);
    s.bareXlsxMs = b.value(u"write_ms"_s);
    s.bareExtraKb = b.value(u"extra_kb"_s);
    s.refLoadMs = median(refLoad);
    s.nativeMs = median(native);
    s.driverMs = median(driver);
    // No HTML runs gives 0, which line prints as the figure alone.
    s.refHtmlMs = refHtml.empty() ? 0 : median(refHtml);
    s.pyXlsxMs = median(py);
    // Covers only the measuring, since the database was built before this call.
    s.seconds = double(clock.elapsed()) / 1000;
    return s;
}

// Same layout as the PostgreSQL report, with a narrower reference column.
void line(const char* what, double program, double reference, const char* refName) {
    if (reference > 0)
        std::printf("  %-34s %10.1f   %-22s %10.1f   %6.2f x\n", what, program, refName, reference,
                    program / reference);
    else
        std::printf("  %-34s %10.1f\n", what, program);
}

void printSize(const Size& s) {
    const Figures& f = s.full;
    const Figures& l = s.load;
    std::printf(
        "\n%ld rows (table data as UTF-8 text: %.1f MB; grid rows %.0f; measured in %.0f s)\n",
        s.rows, s.dataMb, l.value(u"grid_rows"_s), s.seconds);
    std::printf("  %-34s %10s   %-22s %10s   %8s\n", "measure", "program", "reference", "ref.",
                "ratio");
    line("first rows painted, ms", l.value(u"first_rows_ms"_s), 300, "goal");
    // Printed only when the child reported a time from data1.Refresh.
    if (l.contains(u"first_rows_refresh_ms"_s))
        line("  the same from data1.Refresh, ms", l.value(u"first_rows_refresh_ms"_s), 0, "");
    // Window construction plus start-up: the part of the first paint that is not the table's.
    line("  of which window and start-up, ms",
         l.value(u"part_construct_ms"_s) + l.value(u"part_startup_ms"_s), 0, "");
    const double load = l.value(u"load_ms"_s);
    const double odbcLoad = s.odbcLoad.value(u"load_ms"_s);
    line("whole load, ms", load, s.refLoadMs, "sqlite3 SELECT *");
    line("whole load, ms (vs the C floor)", load, s.nativeMs, "libsqlite3 alone (C)");
    line("the C floor, ms", s.nativeMs, s.refLoadMs, "sqlite3 SELECT *");
    line("load peak memory (VmHWM), MB", l.value(u"load_hwm_kb"_s) / 1024, s.dataMb, "table data");
    std::printf("  through the SQLite ODBC driver (CONTACTOS_SQLITE_DRIVER=SQLite3):\n");
    line("  first rows painted, ms", s.odbcLoad.value(u"first_rows_ms"_s), 300, "goal");
    line("  whole load, ms", odbcLoad, s.refLoadMs, "sqlite3 SELECT *");
    line("  whole load, ms (vs driver alone)", odbcLoad, s.driverMs, "ODBC driver alone");
    line("  the driver alone, ms", s.driverMs, s.refLoadMs, "sqlite3 SELECT *");
    line("  load peak memory (VmHWM), MB", s.odbcLoad.value(u"load_hwm_kb"_s) / 1024, s.dataMb,
         "table data");
    // Each part from the end of the one before; "-" where its mark was not seen.
    auto part = [&l](const char* key) {
        const double v = l.value(QString::fromLatin1(key), -1);
        return v < 0 ? u"-"_s : QString::number(v, 'f', 1);
    };
    std::printf("  the load's parts, ms: window %s, start-up %s, layout %s, Refresh %s,\n"
                "    grid %s, rest of Form_Load %s, to the first paint %s, rest of the load %s;\n"
                "    one more connection like data1's %s\n",
                qPrintable(part("part_construct_ms")), qPrintable(part("part_startup_ms")),
                qPrintable(part("part_layout_ms")), qPrintable(part("part_refresh_ms")),
                qPrintable(part("part_grid_ms")), qPrintable(part("part_form_load_rest_ms")),
                qPrintable(part("part_first_paint_ms")), qPrintable(part("part_rest_ms")),
                qPrintable(part("connection_ms")));
    if (s.html.isEmpty()) {
        std::printf("  %-34s %10s\n", "HTML export, ms", "not run");
    } else {
        line("HTML export, ms", s.html.value(u"html_ms"_s), s.refHtmlMs, "sqlite3 -html");
        line("HTML export, added peak MB", s.html.value(u"html_extra_kb"_s) / 1024, 0, "");
    }
    line("Excel export, ms", f.value(u"xlsx_ms"_s), s.bareXlsxMs, "bare libxlsxwriter");
    line("Excel export, ms (vs XlsxWriter)", f.value(u"xlsx_ms"_s), s.pyXlsxMs,
         "XlsxWriter const_mem");
    line("Excel export, added peak MB", f.value(u"xlsx_extra_kb"_s) / 1024, s.bareExtraKb / 1024,
         "bare libxlsxwriter");
    std::printf("  %-34s %10.0f\n", "  worksheets written", f.value(u"xlsx_sheets"_s));
    // Twelve lines: two columns times sort modes 1 to 6. For example, key sort_num_3_ms is
    // labelled "sort mode 3 Saldo, ms" and set against the program's load.
    for (const char* kind : {"text", "num"}) {
        for (int mode = 1; mode <= 6; ++mode) {
            const QString key = u"sort_%1_%2_ms"_s.arg(QString::fromLatin1(kind)).arg(mode);
            const QByteArray label =
                QByteArrayLiteral("sort mode ") + QByteArray::number(mode) + " " +
                (qstrcmp(kind, "text") == 0 ? "Nombre_y_Apellido" : "Saldo") + ", ms";
            line(label.constData(), f.value(key), load, "program's load");
        }
    }
    line("filter Saldo < -1000, ms", f.value(u"filter_ms"_s), load, "program's load");
    std::printf("  %-34s %10.0f\n", "  rows kept by the filter", f.value(u"filter_rows"_s));
    line("write one edited row, ms", f.value(u"write_ms"_s), 0, "");
    std::printf("  %-34s %10.0f / %.0f / %.0f\n", "paints during load / HTML / Excel",
                l.value(u"load_paints"_s), s.html.value(u"html_paints"_s),
                f.value(u"xlsx_paints"_s));
}

void goal(bool pass, const QString& text) {
    std::printf("  %s  %s\n", pass ? "PASS" : "MISS", qPrintable(text));
}

// The whole load against sqlite3's read: 1.2 x from 1,000,000 rows on, 2 x at 10,000 rows and
// under (where the window's start-up is most of it), 1.5 x between.
double loadRatioGoal(long rows) {
    // For example, 500,000 rows gets 1.5; exactly 10,000 gets 2.0; exactly 1,000,000 gets 1.2.
    return rows >= 1000000 ? 1.2 : rows <= 10000 ? 2.0 : 1.5;
}

void printLoadGoals(const Size& s) {
    const Figures& l = s.load;
    const QString at = u"%1 rows: "_s.arg(s.rows);
    const double first = l.value(u"first_rows_ms"_s);
    // The same 300 ms goal printed in the first-paint line.
    goal(first <= 300, at + u"first rows painted within 300 ms: %1 ms"_s.arg(first, 0, 'f', 0));
    const double load = l.value(u"load_ms"_s);
    const double limit = loadRatioGoal(s.rows);
    goal(load <= limit * s.refLoadMs,
         at + u"whole load at most %1 x sqlite3: %2 x"_s.arg(limit).arg(load / s.refLoadMs, 0, 'f',
                                                                        2));
    const double peakMb = l.value(u"load_hwm_kb"_s) / 1024;
    goal(peakMb <= 2 * s.dataMb + 50,
         at + u"load peak at most 2 x data + 50 MB: %1 MB of %2 MB allowed"_s.arg(peakMb, 0, 'f', 0)
                  .arg(2 * s.dataMb + 50, 0, 'f', 0));
    // Within a twentieth (and a few MB of noise) of the ODBC road's.
    const double odbcPeakMb = s.odbcLoad.value(u"load_hwm_kb"_s) / 1024;
    // For example, 400 MB through the driver allows 1.05 × 400 + 3 = 423 MB.
    goal(peakMb <= 1.05 * odbcPeakMb + 3,
         at + u"load peak as the ODBC driver's or less: %1 MB, %2 MB through the driver"_s
                  .arg(peakMb, 0, 'f', 0)
                  .arg(odbcPeakMb, 0, 'f', 0));
    // Takes the slowest figure of every key that starts with sort_, so one slow sort mode fails
    // the goal.
    double worstSort = 0;
    for (const QString& k : s.full.keys())
        if (k.startsWith(u"sort_"_s)) worstSort = std::max(worstSort, s.full.value(k));
    goal(worstSort < load, at + u"every sort under the load time: slowest %1 ms, load %2 ms"_s
                                    .arg(worstSort, 0, 'f', 0)
                                    .arg(load, 0, 'f', 0));
    const double xlsxExtra = s.full.value(u"xlsx_extra_kb"_s) / 1024;
    // Measured beyond the grid's own memory, with the sheet count shown because a large size
    // spreads over several.
    goal(xlsxExtra < 100,
         at + u"Excel export peak under 100 MB beyond the grid: %1 MB, %2 worksheet(s)"_s
                  .arg(xlsxExtra, 0, 'f', 1)
                  .arg(s.full.value(u"xlsx_sheets"_s)));
}

// sizes must be non-empty and sorted by rows, as main leaves them.
void printGoals(const std::vector<Size>& sizes) {
    std::printf("\nGoals of the load and the memory, at every size:\n");
    for (const Size& s : sizes)
        printLoadGoals(s);

    // The exports' and the write's goals are set for 1,000,000 rows; without that size, the
    // largest size that has every reference.
    const Size* ref = &sizes.back();
    // Worked through: with 10000, 100000, 1000000 and a huge 10000000, ref starts at the huge size
    // and ends at 1000000. With 10000 and a non-huge 2000000, ref ends at 10000, because 2000000
    // is over 1,000,000.
    for (const Size& s : sizes)
        if (!s.huge && (ref->huge || s.rows <= 1000000)) ref = &s;
    const Size& big = *ref;
    const Figures& f = big.full;
    std::printf("\nGoals, at %ld rows%s:\n", big.rows,
                big.rows != 1000000 ? " (the goals are set for 1,000,000)" : "");
    // The page is measured up to the largest size it was run at.
    const Size* htmlSize = nullptr;
    // Sizes ascend, so the last size with a page is the largest one exported.
    for (const Size& s : sizes)
        if (!s.html.isEmpty()) htmlSize = &s;
    if (htmlSize) {
        const double html = htmlSize->html.value(u"html_ms"_s);
        goal(html <= 1.5 * htmlSize->refHtmlMs,
             u"HTML export at most 1.5 x sqlite3 -html: %1 x (at %2 rows)"_s
                 .arg(html / htmlSize->refHtmlMs, 0, 'f', 2)
                 .arg(htmlSize->rows));
    } else {
        std::printf("  ----  HTML export not run\n");
    }
    const double xlsx = f.value(u"xlsx_ms"_s);
    // A pyXlsxMs of 0 means XlsxWriter did not run at this size.
    if (big.pyXlsxMs > 0)
        goal(big.pyXlsxMs >= 5 * xlsx,
             u"Excel export at least 5 x faster than XlsxWriter: %1 x"_s.arg(big.pyXlsxMs / xlsx, 0,
                                                                             'f', 2));
    else
        std::printf("  ----  Excel export against XlsxWriter not run\n");
    if (big.bareXlsxMs > 0)
        goal(xlsx <= 1.3 * big.bareXlsxMs,
             u"Excel export at most 1.3 x bare libxlsxwriter: %1 x"_s.arg(xlsx / big.bareXlsxMs, 0,
                                                                          'f', 2));
    else
        std::printf("  ----  Excel export against bare libxlsxwriter not run\n");
    // Starts at 1e300 so that the first size's figure becomes the minimum.
    double fastest = 1e300, slowest = 0;
    for (const Size& s : sizes) {
        fastest = std::min(fastest, s.full.value(u"write_ms"_s));
        slowest = std::max(slowest, s.full.value(u"write_ms"_s));
    }
    const double write = f.value(u"write_ms"_s);
    goal(write < 50, u"one row written under 50 ms: %1 ms"_s.arg(write, 0, 'f', 1));
    // Independent of the size: within a factor of 2 (plus 2 ms of noise) between the sizes run.
    goal(sizes.size() < 2 || slowest <= 2 * fastest + 2,
         u"one row written independently of the size: %1 to %2 ms over the sizes run"_s
             .arg(fastest, 0, 'f', 1)
             .arg(slowest, 0, 'f', 1));
    // With no HTML export, 0 paints makes the repaint goal fail.
    const double htmlPaints = htmlSize ? htmlSize->html.value(u"html_paints"_s) : 0;
    // More than one paint in each export shows that the window repainted during it, not only at
    // the end.
    const bool painted = htmlPaints > 1 && f.value(u"xlsx_paints"_s) > 1;
    goal(painted,
         u"the window repaints while exporting (paint events: load %1, HTML %2, Excel %3)"_s
             .arg(big.load.value(u"load_paints"_s))
             .arg(htmlPaints)
             .arg(f.value(u"xlsx_paints"_s)));
}

} // namespace

int main(int argc, char** argv) {
    // The child form needs exactly three arguments and returns before QCoreApplication is made, so
    // each measuring run is its own process.
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        sourceDir);

    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const QString self = args.takeFirst();
    QString rowsText = u"10000 100000 1000000"_s;
    int runs = 3, bigRuns = 3, hugeRuns = 1;
    long htmlMaxRows = 1000000, hugeRows = 10000000;
    QString dataDir = QDir::currentPath() + u"/bench-data"_s;
    bool postgres = false;
    // --postgres is the only option with no value; every other option takes the next argument, and
    // a missing value calls die.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--postgres"_s) {
            postgres = true;
            continue;
        }
        if (args.isEmpty()) die(u"no value after "_s + a);
        const QString v = args.takeFirst();
        // Qt's toInt and toLong give 0 for text that is not a number.
        if (a == u"--rows"_s)
            rowsText = v;
        else if (a == u"--runs"_s)
            runs = v.toInt();
        else if (a == u"--big-runs"_s)
            bigRuns = v.toInt();
        else if (a == u"--data"_s)
            dataDir = v;
        else if (a == u"--html-max-rows"_s)
            htmlMaxRows = v.toLong();
        else if (a == u"--huge-rows"_s)
            hugeRows = v.toLong();
        else if (a == u"--huge-runs"_s)
            hugeRuns = v.toInt();
        else
            die(u"unknown option "_s + a);
    }
    QDir().mkpath(dataDir);

    // The PostgreSQL road uses only --rows, --runs and --data; the big, huge and HTML options do
    // not reach it.
    if (postgres) {
        std::vector<long> counts;
        for (const QString& r : rowsText.split(u' ', Qt::SkipEmptyParts)) {
            if (r.toLong() <= 0) die(u"bad row count "_s + r);
            counts.push_back(r.toLong());
        }
        std::sort(counts.begin(), counts.end());
        return postgresBench(self, counts, runs, dataDir);
    }

    QElapsedTimer total;
    total.start();
    std::vector<Size> sizes;
    // A size is built and measured before the next is read, so a bad count later in the list is
    // found only after the earlier sizes have run.
    for (const QString& r : rowsText.split(u' ', Qt::SkipEmptyParts)) {
        const long rows = r.toLong();
        if (rows <= 0) die(u"bad row count "_s + r);
        QElapsedTimer making;
        making.start();
        const QString file = database(dataDir, rows);
        std::fprintf(stderr, "  %ld rows: database ready in %.0f s\n", rows,
                     double(making.elapsed()) / 1000);
        const bool huge = rows >= hugeRows;
        // With the defaults, 10000 and 100000 get runs (3), 1000000 gets bigRuns (3), and 10000000
        // is huge and gets hugeRuns (1).
        sizes.push_back(measure(self, file, rows,
                                huge              ? hugeRuns
                                : rows >= 1000000 ? bigRuns
                                                  : runs,
                                htmlMaxRows, huge));
    }
    // Sorted by rows, so the report ascends and printGoals may take the last sizes as the largest.
    std::sort(sizes.begin(), sizes.end(),
              [](const Size& a, const Size& b) { return a.rows < b.rows; });
    std::printf(
        "Times in ms (medians of %d runs; %d at 1,000,000 rows and over, %d at %ld and over),\n"
        "memory in MB; the whole bench took %.0f s.\n",
        runs, bigRuns, hugeRuns, hugeRows, double(total.elapsed()) / 1000);
    std::printf(
        "The program's times run from the window's construction: the start-up (settings,\n"
        "connection) included. First rows: to the first paint of the grid showing rows of the\n"
        "database; whole load: to the last row read and in the grid. The program reads through\n"
        "libsqlite3, and again through the SQLite ODBC driver. The references are whole runs\n"
        "(sqlite3, a plain C loop over libsqlite3 copying every value as text, the ODBC driver\n"
        "alone); the Excel writers are timed writing only; sizes of\n"
        "%ld rows and over go without XlsxWriter, and over %ld rows without the bare\n"
        "libxlsxwriter program (it writes one worksheet).\n",
        hugeRows, bareXlsxMaxRows);
    for (const Size& s : sizes)
        printSize(s);
    printGoals(sizes);
    return 0;
}
