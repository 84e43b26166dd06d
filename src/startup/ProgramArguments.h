#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

// The program's command line with the password out of sight. The suite passes the password in
// the parameter string ("@Password=secreto;"), where every user of the machine could read it in
// the process list (ps, /proc/PID/cmdline) for as long as the program runs: taking the arguments
// overwrites each "@Password" value in the process's own argument memory with "x", as database
// clients do, and keeps a private copy for the program. The password can come instead from the
// environment variable CONTACTOS_PASSWORD or, with "@Password=-", from a line of standard input.
class ProgramArguments {
public:
    // Copies the arguments, then hides every "@Password" value (any case) in `argv`: the bytes
    // from its first character after "=" and blanks up to the next ";" (or the end), also when
    // the value runs on into the next argument, become "x".
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // The copy, for QApplication: it may take its own options out of it, and needs it for as long
    // as it lives.
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

    // The value of CONTACTOS_PASSWORD, taken out of the environment (so that no program started
    // from this one inherits it) with its bytes overwritten; nothing when it is not set.
    static std::optional<QString> takeEnvironmentPassword();
    // One line of standard input without its line end: the password of "@Password=-". On a
    // terminal it asks for it ("Contraseña: ") on the standard error without echoing it.
    static QString readPasswordLine();

private:
    std::vector<std::string> copies_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};
