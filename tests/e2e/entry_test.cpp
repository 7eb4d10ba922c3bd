// The API is started once and ended exactly once however a run ends: the real
// main and entry module around a KVLmain that returns, exits or throws.

#include <string>

#include <gtest/gtest.h>

#include "e2e.h"
#include "release.h"

namespace {

const char* const kFailureReport = "ODB Application exited with error(s)\n";

std::string lifeCycleReport() {
    const char* base = kStartsBaseLibrary ? "1" : "0";
    return std::string("api started 1 ended 1, base started ") + base + " ended " + base + "\n";
}

// Whether the base library starts too is the release's, so the release builds
// run this test as well.
TEST(EntryTest, ApiEndsExactlyOnceOnEveryPathOfTheRelease) {
    struct Case {
        const char* how;
        std::string err;
        int status;
    } cases[] = {
        {"return", "", 0},
        {"exit", "", 3},
        {"api-exception", std::string("model.odb: steps missing\n") + kFailureReport, 1},
        {"other-exception", kFailureReport, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ScratchDir dir;
        RunResult run = runProgram(ENTRY_PROBE_BINARY, dir, {c.how}, "quarnex");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err + lifeCycleReport());
        EXPECT_EQ(run.status, c.status);
    }
}

// The end check is built into every build type, NDEBUG or not: an API that is
// still started at the end is reported and fails the run.
TEST(EntryTest, AnApiLeftStartedFailsTheRun) {
    if (!kAssertsApiEnded) GTEST_SKIP() << "this platform has no end check";
    ScratchDir dir;
    RunResult run = runProgram(ENTRY_PROBE_BINARY, dir, {"unmatched-start"}, "quarnex");
    EXPECT_EQ(run.err, "KVLFinalize: Assertion `active == 0' failed.\n");
    EXPECT_NE(run.status, 0);
}

}  // namespace
