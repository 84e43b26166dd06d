#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The built program started as the suite starts it: a real process of its own, on the offscreen
// platform, with a home folder of its own (where it keeps the window's place). Ended when the
// object goes. Fails the test when it does not start.
class ProgramProcess {
public:
    // `variables` go into its environment besides the test's own.
    ProgramProcess(const QString& program, const QString& parameters,
                   const QProcessEnvironment& variables = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    QProcess& process() { return process_; }
    bool running() const { return process_.state() == QProcess::Running; }
    // What the system shows of it in /proc/PID/ (its "cmdline", its "environ"); empty once gone.
    QByteArray shown(const char* file) const;

private:
    QTemporaryDir home_;
    QProcess process_;
};
