// Arbitrary bytes as a configuration file. The reader either sets the flags or
// ends the run for an unusable PERCENTAGE; the call of exit() is turned into
// an exception here (the binary is linked with --wrap=exit) so that one
// process can go on to the next input. exit() is declared not to throw: a
// caller that still holds objects to destroy where it calls it would end in
// std::terminate, which shows as a crash under __wrap_exit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config.h"
#include "scratch.h"

extern "C" [[noreturn]] void __real_exit(int status);

namespace {

/// The status of an exit() the reader called.
struct ExitCalled {
    int status;
};

// Only exits of the reader are caught; the fuzzer's own end stays an exit.
bool insideReader = false;

}  // namespace

extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (insideReader) throw ExitCalled{status};
    __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("config.txt", data, size);
    resetConfiguration();
    insideReader = true;
    try {
        readConfiguration(path.c_str());
        insideReader = false;
        // A run that goes on must have a percentage the statistics can rank by.
        if (!percentageIsValid(per)) std::abort();
    } catch (const ExitCalled& exited) {
        insideReader = false;
        // The only exit of the reader is the unusable percentage, with status 1.
        if (exited.status != 1 || percentageIsValid(per)) std::abort();
    }
    return 0;
}
