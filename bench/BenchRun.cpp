/*
 * Runs the measuring programs as child processes and turns their printed "key value" lines into
 * figures. A caller runs a program once per sample with run, reads each output with parse, and
 * reduces the samples with medians. A failure in any child ends the whole benchmark through die.
 */
#include "BenchRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace BenchRun {

[[noreturn]] void die(const QString& text) {
    std::fprintf(stderr, "contactos_bench: %s\n", qPrintable(text));
    std::exit(1);
}

Run run(const QString& program, const QStringList& arguments, bool discardOutput,
        const QString& inputFile, const QStringList& environment) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The child starts from the benchmark's own environment; each entry splits at its first '=',
    // so "A=b=c" sets A to "b=c".
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        variables.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    p.setProcessEnvironment(variables);
    if (discardOutput) p.setStandardOutputFile(QProcess::nullDevice());
    if (!inputFile.isEmpty()) p.setStandardInputFile(inputFile);
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    // A timeout of -1 waits without limit for both the start and the end.
    if (!p.waitForStarted(-1)) die(program + u" does not start"_s);
    p.waitForFinished(-1);
    Run r;
    r.wallMs = double(t.nsecsElapsed()) / 1e6;
    const QByteArray err = p.readAllStandardError();
    // The child's errors are passed on before the exit check, so a failing run's own message is
    // shown ahead of the failure.
    if (!err.isEmpty()) std::fprintf(stderr, "%s", err.constData());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        die(program + u" "_s + arguments.join(u' ') +
            u" failed (exit code %1)"_s.arg(p.exitCode()));
    if (!discardOutput) r.output = p.readAllStandardOutput();
    return r;
}

Figures parse(const QByteArray& output) {
    Figures f;
    for (const QByteArray& line : output.split('\n')) {
        // Only lines of exactly two space-separated parts count: "load_ms 12.345" gives load_ms =
        // 12.345. A later duplicate key overwrites an earlier one, and a value that is not a
        // number reads as 0.
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2) f[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return f;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // For an even count this takes the upper middle value: {4,1,3,2} sorts to 1,2,3,4 and gives 3.
    return v[v.size() / 2];
}

Figures medians(const std::vector<Figures>& runs) {
    Figures out;
    if (runs.empty()) return out;
    // Keys come from the first run only; a key missing from a later run counts there as 0.
    for (auto it = runs.front().cbegin(); it != runs.front().cend(); ++it) {
        std::vector<double> v;
        for (const Figures& f : runs)
            v.push_back(f.value(it.key()));
        out[it.key()] = median(v);
    }
    return out;
}

} // namespace BenchRun
