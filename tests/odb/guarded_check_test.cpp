#include "guarded_check.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "e2e.h"
#include "odb_Exception.h"

namespace {

using odb_detail::CheckLimits;
using odb_detail::Heartbeat;
using odb_detail::runGuardedCheck;
using odb_detail::runGuardedNumber;
using std::chrono::seconds;

/// The message runGuardedCheck raises, or "" when the check passed.
std::string verdict(const std::string& path, const std::function<void(const Heartbeat&)>& check) {
    try {
        runGuardedCheck(path, check);
    } catch (const odb_Exception& error) {
        return error.message().CStr();
    }
    return "";
}

/// Lowers the limits of every check while it lives: a second of processor
/// time without a heartbeat, and `wallClock` in all.
class ShortLimits {
public:
    explicit ShortLimits(seconds wallClock = seconds(3600)) : saved_(odb_detail::checkLimits()) {
        odb_detail::checkLimits() = CheckLimits{seconds(1), wallClock};
    }
    ~ShortLimits() { odb_detail::checkLimits() = saved_; }

private:
    const CheckLimits saved_;
};

/// Spends processor time for ever, without a heartbeat.
[[noreturn]] void spin() {
    for (volatile unsigned long turns = 0;; turns = turns + 1) {
    }
}

/// Spends `cpu` of processor time, beating all along.
void workBeating(const Heartbeat& beat, std::chrono::milliseconds cpu) {
    timespec used{};
    do {
        beat();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    } while (std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec) < cpu);
}

/// The state letter of process `pid` in /proc ('T' when stopped).
char stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

/// Stops the calling process; a process of its own continues it once it has
/// been stopped for `stopped`, so that the stop is certain to have outlasted
/// that whatever the machine's load.
void stopFor(seconds stopped) {
    const pid_t checked = getpid();
    if (fork() == 0) {
        while (stateOf(checked) != 'T') usleep(1000);
        sleep(static_cast<unsigned>(stopped.count()));
        kill(checked, SIGCONT);
        _exit(0);
    }
    raise(SIGSTOP);
}

// Each way a check can end, and what the open is told.
TEST(GuardedCheck, EachEndOfTheChildGivesItsVerdict) {
    ScratchDir dir;
    const std::string path = dir.file("model.odb");
    const std::string damaged = path + ": damaged database file (";
    const ShortLimits limits;
    struct Case {
        const char* what;
        std::function<void(const Heartbeat&)> check;
        std::string message;
    } cases[] = {
        {"passes", [](const Heartbeat& beat) { beat(); }, ""},
        {"raises",
         [&](const Heartbeat&) { throw odb_Exception(odb_String((path + ": /x: bad").c_str())); },
         path + ": /x: bad"},
        {"raises something else", [](const Heartbeat&) { throw 42; },
         damaged + "its structure could not be read safely)"},
        {"crashes", [](const Heartbeat&) { raise(SIGSEGV); },
         damaged + "its structure could not be read safely)"},
        {"exits on its own", [](const Heartbeat&) { _exit(0); },
         damaged + "its structure could not be read safely)"},
        {"loops", [](const Heartbeat&) { spin(); },
         damaged + "reading its structure made no progress in 1 s of processor time)"},
        {"works long, beating", [](const Heartbeat& beat) { workBeating(beat, seconds(3)); }, ""},
        {"loops after beating",
         [](const Heartbeat& beat) {
             workBeating(beat, seconds(2));
             spin();
         },
         damaged + "reading its structure made no progress in 1 s of processor time)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("model.odb", c.what);
        EXPECT_EQ(verdict(path, c.check), c.message);
    }
}

// Time the child does not run is not held against the file: a child that
// waits, or is stopped as a scheduler suspends a job, for longer than the
// limit of processor time passes when it then ends well.
TEST(GuardedCheck, ChildThatWaitsOrIsStoppedIsWaitedFor) {
    ScratchDir dir;
    dir.write("model.odb", "x");
    const ShortLimits limits;
    EXPECT_EQ(verdict(dir.file("model.odb"), [](const Heartbeat&) { sleep(3); }), "");
    EXPECT_EQ(verdict(dir.file("model.odb"), [](const Heartbeat&) { stopFor(seconds(3)); }), "");
    const auto raises = [](const Heartbeat&) {
        stopFor(seconds(3));
        throw odb_Exception(odb_String("checked"));
    };
    EXPECT_EQ(verdict(dir.file("model.odb"), raises), "checked");
}

// Only the wall-clock limit, far beyond any valid database, ends a child
// that never runs out of its processor time; it says the check took too
// long, not that the file is damaged.
TEST(GuardedCheck, CheckPastTheWallClockLimitIsNotCalledDamage) {
    ScratchDir dir;
    dir.write("model.odb", "x");
    const ShortLimits limits(seconds(2));
    EXPECT_EQ(verdict(dir.file("model.odb"),
                      [](const Heartbeat&) {
                          for (;;) pause();
                      }),
              dir.file("model.odb") +
                  ": cannot be checked (the check of its structure took longer than 2 s)");
}

// The check runs in a child that must not flush what this process has
// buffered, nor run its at-exit handlers.
TEST(GuardedCheck, ChildLeavesNothingOfThisProcessBehind) {
    ScratchDir dir;
    dir.write("model.odb", "x");
    FILE* out = std::fopen(dir.file("params.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("line\n", out);  // still in the buffer
    EXPECT_EQ(verdict(dir.file("model.odb"), [](const Heartbeat&) {}), "");
    std::fclose(out);
    EXPECT_EQ(dir.read("params.txt"), "line\n");
}

// A check that reads a number (the format version) hands it over from its
// child, whole and signed; where the path is left to the open, no check runs.
TEST(GuardedCheck, TheNumberOfTheChildsCheckComesBack) {
    ScratchDir dir;
    dir.write("model.odb", "x");
    const std::string path = dir.file("model.odb");
    for (const int number : {0, 2, -7, INT_MAX, INT_MIN})
        EXPECT_EQ(runGuardedNumber(path, [number](const Heartbeat&) { return number; }), number);
    const auto pid = [](const Heartbeat&) { return static_cast<int>(getpid()); };
    EXPECT_NE(runGuardedNumber(path, pid), static_cast<int>(getpid()));
    EXPECT_EQ(runGuardedNumber(dir.file("missing.odb"), pid), std::nullopt);
}

TEST(GuardedCheck, WhatIsNoRegularFileIsRefusedOrLeftToTheOpen) {
    ScratchDir dir;
    const auto fails = [](const Heartbeat&) { throw odb_Exception(odb_String("checked")); };
    EXPECT_EQ(verdict(dir.file("missing.odb"), fails), "");
    EXPECT_EQ(verdict(dir.file(""), fails), "");  // the directory itself
    EXPECT_EQ(verdict("/dev/null", fails), "/dev/null: is not a regular file, not a database file");
}

}  // namespace
