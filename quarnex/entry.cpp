#include "entry.h"

#include <cassert>

#include "odb.h"
#include "release.h"

int active = 0;

namespace {
// How many starts of the API are not yet matched by an end.
int called = 0;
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
    if constexpr (kAssertsApiEnded) assert(active == 0);
}
