#pragma once

#include "shared/RuntimeError.h"

#include <QString>

// The server's refusal to let the user read `table` (no right on it), told in the operator's
// words with the table named and the layer's own text below it. Any other error comes back as
// it is.
RuntimeError refusedRead(const RuntimeError& error, const QString& table);
