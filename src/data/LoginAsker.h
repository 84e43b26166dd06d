#pragma once

#include "data/ado/Dialect.h"

#include <QString>
#include <optional>

// The connection data the operator is asked for when no server is known or a connection failed.
struct LoginData {
    QString user;
    QString password;
    QString database; // for Oracle the data source, for SQLite the file
    QString server;   // a PostgreSQL server may carry its port ("host:5433")
    ado::Dialect platform = ado::Dialect::SqlServer;
    bool encrypted = false; // PostgreSQL: the connection must go encrypted (TLS)
};

// Asks the operator for the connection data. The data layer holds no widget: the program hands
// DB_Dll the login dialog (data/login/QtLoginAsker), which the prompts show like any modal window.
class LoginAsker {
public:
    virtual ~LoginAsker() = default;
    // Shows `current` for the operator to correct; their answer, or nothing when they gave up.
    virtual std::optional<LoginData> askLogin(const LoginData& current) = 0;
};
