/*
 * Starts the program under test as a child process on the offscreen platform, with its home,
 * config and data folders pointed into a temporary folder. It ends the process on destruction,
 * terminating it and killing it after ten seconds, and reads files of its /proc entry while it
 * lives.
 */
#include "ProgramProcess.h"

#include <QFile>
#include <gtest/gtest.h>

ProgramProcess::ProgramProcess(const QString& program, const QString& parameters,
                               const QProcessEnvironment& variables) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Inserted last, so the caller's variables override those set above, HOME or QT_QPA_PLATFORM
    // included.
    env.insert(variables);
    process_.setProcessEnvironment(env);
    process_.start(program, {parameters});
    if (!process_.waitForStarted(10000)) ADD_FAILURE() << "cannot start " << program.toStdString();
}

ProgramProcess::~ProgramProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(5000);
}

QByteArray ProgramProcess::shown(const char* file) const {
    QFile f(QStringLiteral("/proc/%1/%2").arg(process_.processId()).arg(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
