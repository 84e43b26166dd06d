/*
 * Saves an environment variable's value, or its absence, at construction, then sets or removes it,
 * and restores the saved state on destruction.
 */
#pragma once

#include <QByteArray>
#include <optional>

// Sets (or removes) an environment variable for one test and puts back what it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), previous_(current(name)) {
        qputenv(name_, value);
    }
    ScopedEnv(const char* name, std::nullopt_t) : name_(name), previous_(current(name)) {
        qunsetenv(name_);
    }
    ~ScopedEnv() {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Tells an unset variable from one set to an empty value, so the destructor removes it rather
    // than emptying it.
    static std::optional<QByteArray> current(const char* name) {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qgetenv(name);
    }
    const char* name_;
    std::optional<QByteArray> previous_;
};
