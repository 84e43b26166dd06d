#pragma once

#include "shared/RuntimeError.h"

#include <QString>

// The number of the RuntimeError that `f` raises (0 when it raises none), and its description.
template <class F> long errorOf(F&& f, QString* description = nullptr) {
    try {
        f();
    } catch (const RuntimeError& e) {
        if (description) *description = e.description();
        return e.number();
    }
    return 0;
}
