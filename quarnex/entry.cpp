#include "entry.h"

#include <cstdio>
#include <cstdlib>

#include "odb.h"
#include "release.h"

int active = 0;

namespace {
// How many starts of the API are not yet matched by an end.
int called = 0;

/// Reports a check of the run's end that failed, the way an assertion does,
/// and ends the process abnormally. Unlike assert() it is never compiled out:
/// a run that leaves the API started must not end with the status of success.
[[noreturn]] void failEndCheck(const char* function, const char* expression) {
    std::fprintf(stderr, "%s: Assertion `%s' failed.\n", function, expression);
    std::abort();
}
}  // namespace

void umkInitialize(int& active) {
    int outer = called++;
    if (outer != 0) return;
    ++active;
    if constexpr (kStartsBaseLibrary) ZMTStsStdB_initialize(active);
    odb_initializeAPI();
}

void umkFinalize(int& active) {
    if (--called != 0) return;
    --active;
    odb_finalizeAPI();
    if constexpr (kStartsBaseLibrary) ZMTStsStdB_finalize(active);
}

void KVLFinalize() {
    if (active != 0) umkFinalize(active);
    if constexpr (kAssertsApiEnded)
        if (active != 0) failEndCheck(__func__, "active == 0");
}
