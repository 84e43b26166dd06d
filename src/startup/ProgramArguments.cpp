#include "ProgramArguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

const char passwordKey[] = "@password";
const char environmentVariable[] = "CONTACTOS_PASSWORD";

bool keyAt(const std::string& text, std::size_t at) {
    const std::size_t length = sizeof passwordKey - 1;
    if (at + length > text.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[at + i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != passwordKey[i]) return false;
    }
    return true;
}

} // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) : argc_(argc) {
    copies_.reserve(std::size_t(argc));
    for (int i = 0; i < argc; ++i)
        copies_.emplace_back(argv[i]);
    pointers_.reserve(std::size_t(argc) + 1);
    for (std::string& copy : copies_)
        pointers_.push_back(copy.data());
    pointers_.push_back(nullptr);

    // The parameter string is the arguments joined by blanks: the same view of them here, with
    // where each byte of it lies in argv (null for the joining blanks).
    std::string joined;
    std::vector<char*> origin;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            joined += ' ';
            origin.push_back(nullptr);
        }
        for (char* c = argv[i]; *c; ++c) {
            joined += *c;
            origin.push_back(c);
        }
    }
    for (std::size_t at = 0; at < joined.size(); ++at) {
        if (!keyAt(joined, at)) continue;
        std::size_t i = at + sizeof passwordKey - 1;
        // The "=" and the blanks before the value stay, so the entry still reads as one.
        while (i < joined.size() && (joined[i] == '=' || joined[i] == ' '))
            ++i;
        for (; i < joined.size() && joined[i] != ';'; ++i) {
            if (origin[i]) *origin[i] = 'x';
        }
        at = i;
    }
}

std::optional<QString> ProgramArguments::takeEnvironmentPassword() {
    char* value = std::getenv(environmentVariable);
    if (!value) return std::nullopt;
    const QString password = QString::fromLocal8Bit(value);
    // The environment block is what /proc/PID/environ shows: the bytes go before the entry does.
    std::memset(value, 'x', std::strlen(value));
    ::unsetenv(environmentVariable);
    return password;
}

QString ProgramArguments::readPasswordLine() {
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("Contraseña: ", stderr);
        std::fflush(stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line += char(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    const QString password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return password;
}
