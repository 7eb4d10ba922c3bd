#include "lifecycle.h"

#include <vector>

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

}  // namespace

void odb_initializeAPI() {
    ++initializeCount;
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
        throw odb_Exception(odb_String("The output-database API is not started, so " + path +
                                       " cannot be read"));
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
