#include <cstdlib>
#include <iostream>

#include "driver.h"
#include "entry.h"
#include "odb.h"

// The API is started before anything else runs and ended exactly once, by
// KVLFinalize, whether KVLmain returns, calls exit() or throws. Only the call
// of KVLmain is guarded: it is the one place exceptions are reported.
int main(int argc, char** argv) {
    umkInitialize(active);
    std::atexit(KVLFinalize);
    int status = 0;
    bool failed = false;
    try {
        status = KVLmain(argc, argv);
    } catch (const nex_Exception& exception) {
        std::cerr << exception.message(ZMTBasStringMode(false)) << "\n";
        failed = true;
    } catch (...) {
        failed = true;
    }
    // A run that ended in an exception did not do its job: it must not report
    // success to the workflow that started it.
    if (failed) {
        std::cerr << "ODB Application exited with error(s)\n";
        status = 1;
    }
    KVLFinalize();
    return status;
}
