#include "lifecycle.h"

#include <climits>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "detail.h"
#include "model_build.h"
#include "odb_Probe.h"

namespace {

bool started = false;
int initializeCount = 0;
int finalizeCount = 0;
int baseInitializeCount = 0;
int baseFinalizeCount = 0;
int fieldReadCount = 0;
// Every database opened since the start; the API owns them until it ends.
std::vector<std::unique_ptr<odb_Odb>> openDatabases;

// Field outputs are read one after another into arrays of much the same
// sizes, and their statistics take lists of as many rows. Kept in the heap
// when released, rather than unmapped and given back to the system, that
// memory serves the next field output without being mapped and faulted in
// (zeroed by the system) anew, which otherwise costs a third of a run. One
// heap for every thread, so that what the read-ahead thread allocates is
// reused by the next field output whichever thread reads it.
void keepReleasedMemory() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

}  // namespace

void odb_initializeAPI() {
    ++initializeCount;
    keepReleasedMemory();
    started = true;
    fieldReadCount = 0;
}

void odb_finalizeAPI() {
    ++finalizeCount;
    openDatabases.clear();
    started = false;
}

void ZMTStsStdB_initialize(int) { ++baseInitializeCount; }
void ZMTStsStdB_finalize(int) { ++baseFinalizeCount; }

namespace odb_detail {

void requireStarted(const std::string& path) {
    if (!started)
        throw odb_Exception(
            odb_String("The output-database API is not started, so " + path + " cannot be read"));
}

odb_Odb& openFromStorage(std::unique_ptr<StorageFile> file) {
    requireStarted(file->path());
    openDatabases.push_back(std::make_unique<odb_Odb>(buildDatabase(std::move(file))));
    return *openDatabases.back();
}

void countFieldDataRead() { ++fieldReadCount; }

}  // namespace odb_detail

namespace odb_probe {

int initializeCalls() { return initializeCount; }
int finalizeCalls() { return finalizeCount; }
int baseInitializeCalls() { return baseInitializeCount; }
int baseFinalizeCalls() { return baseFinalizeCount; }
int fieldDataReads() { return fieldReadCount; }

}  // namespace odb_probe
