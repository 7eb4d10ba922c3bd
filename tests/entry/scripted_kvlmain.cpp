// A KVLmain that ends the way its first argument says, linked with the real
// main and entry module. Before main starts it registers a report of the
// API's start and end counts, so the report runs after every end of the API
// that main set up.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "driver.h"
#include "entry.h"
#include "odb.h"
#include "odb_Probe.h"

namespace {

void reportLifeCycle() {
    std::fprintf(stderr, "api started %d ended %d, base started %d ended %d\n",
                 odb_probe::initializeCalls(), odb_probe::finalizeCalls(),
                 odb_probe::baseInitializeCalls(), odb_probe::baseFinalizeCalls());
}

struct ReportAtExit {
    ReportAtExit() { std::atexit(reportLifeCycle); }
} reportAtExit;

bool is(const char* argument, const char* name) { return std::strcmp(argument, name) == 0; }

}  // namespace

int KVLmain(int argc, char** argv) {
    const char* how = argc > 1 ? argv[1] : "return";
    if (is(how, "exit")) std::exit(3);
    if (is(how, "api-exception")) throw odb_Exception("model.odb: steps missing");
    if (is(how, "other-exception")) throw std::runtime_error("not reported");
    if (is(how, "unmatched-start")) umkInitialize(active);  // the API is never ended
    return 0;
}
