// The password out of the command line and the environment, in this process and in the running
// program as other users of the machine see it.
#include "startup/ProgramArguments.h"
#include "support/ProgramProcess.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Arguments in writable memory, as the system gives them to main().
struct Argv {
    explicit Argv(std::vector<std::string> args) : strings(std::move(args)) {
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return int(strings.size()); }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

TEST(ProgramArguments, PasswordValuesAreOverwrittenAndTheCopyKeepsThem) {
    Argv argv({"contactos", "@Server=SRV;@DbName=V;@PASSWORD= clave secreta;@Usuario=juan;",
               "@password=", "otra;", "@Caja=1;@Password=última"});
    ProgramArguments arguments(argv.argc(), argv.pointers.data());
    EXPECT_EQ(argv.strings[1], "@Server=SRV;@DbName=V;@PASSWORD= xxxxxxxxxxxxx;@Usuario=juan;");
    // A value that runs on into the next argument is hidden there too.
    EXPECT_EQ(argv.strings[2], "@password=");
    EXPECT_EQ(argv.strings[3], "xxxx;");
    EXPECT_EQ(argv.strings[4], "@Caja=1;@Password=" + std::string(std::strlen("última"), 'x'));
    ASSERT_EQ(arguments.argc(), 5);
    EXPECT_STREQ(arguments.argv()[1],
                 "@Server=SRV;@DbName=V;@PASSWORD= clave secreta;@Usuario=juan;");
    EXPECT_STREQ(arguments.argv()[4], "@Caja=1;@Password=última");
    EXPECT_EQ(arguments.argv()[5], nullptr);
}

TEST(ProgramArguments, TheEnvironmentsPasswordIsTakenOutOfIt) {
    ::setenv("CONTACTOS_PASSWORD", "Clave-del-entorno", 1);
    const char* block = std::getenv("CONTACTOS_PASSWORD");
    EXPECT_EQ(ProgramArguments::takeEnvironmentPassword(), QStringLiteral("Clave-del-entorno"));
    EXPECT_EQ(std::getenv("CONTACTOS_PASSWORD"), nullptr);
    EXPECT_EQ(std::string(block), std::string(17, 'x'));
    EXPECT_EQ(ProgramArguments::takeEnvironmentPassword(), std::nullopt);
}

TEST(ProgramArguments, APasswordLineIsReadFromStandardInput) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(pipeEnds[0], STDIN_FILENO);
    const char text[] = "Señal; con = signos\r\nsiguiente\n";
    ASSERT_EQ(::write(pipeEnds[1], text, sizeof text - 1), ssize_t(sizeof text - 1));
    ::close(pipeEnds[1]);
    const QString line = ProgramArguments::readPasswordLine();
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(pipeEnds[0]);
    std::clearerr(stdin);
    EXPECT_EQ(line, QStringLiteral("Señal; con = signos"));
}

// What other users of the machine see of the running program: its /proc/PID/cmdline and (for
// its own user) its environment block.
TEST(ProgramArguments, TheRunningProgramShowsNoPassword) {
    TestDatabase db(TestDatabase::demoScript());
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("CONTACTOS_PASSWORD"), QStringLiteral("Clave-del-entorno-55"));
    ProgramProcess program(
        QStringLiteral(CONTACTOS_PROGRAM),
        QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=Clave-de-la-linea-77;")
            .arg(db.path()),
        variables);
    QByteArray cmdline;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && program.running()) {
        cmdline = program.shown("cmdline");
        if (cmdline.contains("@Password=xxxxxxxxxxxxxxxxxxxx;")) break;
        QThread::msleep(20);
    }
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(cmdline.contains("@Password=xxxxxxxxxxxxxxxxxxxx;")) << cmdline.toStdString();
    EXPECT_FALSE(cmdline.contains("Clave-de-la-linea-77"));
    EXPECT_FALSE(program.shown("environ").contains("Clave-del-entorno-55"));
}

} // namespace
