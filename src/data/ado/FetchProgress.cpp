#include "FetchProgress.h"

namespace ado {

namespace {
// Each thread's own: a load read on a worker thread never calls the window's repaint.
FetchProgress& installed() {
    thread_local FetchProgress progress;
    return progress;
}
} // namespace

FetchProgress setFetchProgress(FetchProgress progress) {
    FetchProgress previous = std::move(installed());
    installed() = std::move(progress);
    return previous;
}

void reportFetchProgress(long rowsRead) {
    if (const FetchProgress& p = installed()) p(rowsRead);
}

} // namespace ado
