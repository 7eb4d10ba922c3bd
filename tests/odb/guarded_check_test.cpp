#include "guarded_check.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "e2e.h"
#include "odb_Exception.h"

namespace {

using odb_detail::Heartbeat;
using odb_detail::runGuardedCheck;

/// The message runGuardedCheck raises, or "" when the check passed.
std::string verdict(const std::string& path, const std::function<void(const Heartbeat&)>& check) {
    try {
        runGuardedCheck(path, check);
    } catch (const odb_Exception& error) {
        return error.message().CStr();
    }
    return "";
}

// Each way a check can end, and what the open is told. The hang costs the
// ten seconds of the limit.
TEST(GuardedCheck, EachEndOfTheChildGivesItsVerdict) {
    ScratchDir dir;
    const std::string path = dir.file("model.odb");
    const std::string damaged = path + ": damaged database file (";
    struct Case {
        const char* what;
        std::function<void(const Heartbeat&)> check;
        std::string message;
    } cases[] = {
        {"passes", [](const Heartbeat& beat) { beat(); }, ""},
        {"raises", [&](const Heartbeat&) { throw odb_Exception(odb_String((path + ": /x: bad").c_str())); },
         path + ": /x: bad"},
        {"raises something else", [](const Heartbeat&) { throw 42; },
         damaged + "its structure could not be read safely)"},
        {"crashes", [](const Heartbeat&) { raise(SIGSEGV); },
         damaged + "its structure could not be read safely)"},
        {"exits on its own", [](const Heartbeat&) { _exit(0); },
         damaged + "its structure could not be read safely)"},
        {"hangs", [](const Heartbeat&) { for (;;) pause(); },
         damaged + "reading its structure made no progress for 10 s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("model.odb", c.what);
        EXPECT_EQ(verdict(path, c.check), c.message);
    }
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

TEST(GuardedCheck, WhatIsNoRegularFileIsRefusedOrLeftToTheOpen) {
    ScratchDir dir;
    const auto fails = [](const Heartbeat&) { throw odb_Exception(odb_String("checked")); };
    EXPECT_EQ(verdict(dir.file("missing.odb"), fails), "");
    EXPECT_EQ(verdict(dir.file(""), fails), "");  // the directory itself
    EXPECT_EQ(verdict("/dev/null", fails), "/dev/null: is not a regular file, not a database file");
}

}  // namespace
