#pragma once

#include "data/LoginAsker.h"

// The login dialog frmAcceso as the program's LoginAsker: filled with the connection data, shown
// through the prompts (so that the operator's windows keep one road), and read back.
class QtLoginAsker final : public LoginAsker {
public:
    std::optional<LoginData> askLogin(const LoginData& current) override;
};
