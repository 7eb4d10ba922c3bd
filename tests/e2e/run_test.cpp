// A whole run: the step walk with its mass lines, the upgrade of an older
// database, and the failures that must not leave a run looking complete.

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"

namespace {

const char* const kFailureReport = "ODB Application exited with error(s)\n";

odbw::Step step(const std::string& name, double mass, std::vector<double> center = {},
                std::vector<double> inertiaCenter = {}, std::vector<double> inertiaOrigin = {}) {
    odbw::Step s;
    s.name = name;
    s.mass = mass;
    s.massCenter = std::move(center);
    s.inertiaAboutCenter = std::move(inertiaCenter);
    s.inertiaAboutOrigin = std::move(inertiaOrigin);
    return s;
}

odbw::Database massModel() {
    odbw::Database db;
    db.name = "model";
    db.assembly.elementSets.push_back({"TOP", {}});
    db.steps.push_back(step("Load Step-2", 12.5, {1, 2, 3.5}, {}, {4.25, 1e6, 1e-5}));
    db.steps.push_back(step("No-mass", -1.0, {1, 2, 3}, {4}, {5}));
    db.steps.push_back(step("Tiny", 0.00001, {7}, {8, 9}));
    db.steps.push_back(step("Odd", std::nan("")));
    return db;
}

const char* const kMassWalk =
    "Processing Step: Load Step-2\nExtracting mass properties\n"
    "Processing Step: No-mass\nExtracting mass properties\n"
    "Processing Step: Tiny\nExtracting mass properties\n"
    "Processing Step: Odd\nExtracting mass properties\n";

const char* const kMassLines =
    "Load Step_2__Mass\t12.5\n"
    "Load Step_2__MassCenter\t(1, 2, 3.5)\n"
    "Load Step_2__InertiaOrigin\t(4.25, 1e+06, 1e-05)\n"
    "Tiny__Mass\t1e-05\n"
    "Tiny__MassCenter\t(7)\n"
    "Tiny__InertiaCenter\t(8, 9)\n"
    "Odd__Mass\tnan\n";

TEST(RunTest, StepWalkWritesMassPropertiesAsConfigured) {
    struct Case {
        std::vector<std::string> config;
        std::string out;
        std::string params;
    } cases[] = {
        {{"EXTRACT_MASS"}, kMassWalk, kMassLines},
        {{"EXTRACT_MASS", "DO_NOT_COMPUTE_VALUES"},
         kMassWalk,
         "Load Step_2__Mass\t0\n"
         "Load Step_2__MassCenter\t(0, 0, 0)\n"
         "Load Step_2__InertiaOrigin\t(0, 0, 0)\n"
         "Tiny__Mass\t0\n"
         "Tiny__MassCenter\t(0)\n"
         "Tiny__InertiaCenter\t(0, 0)\n"
         "Odd__Mass\t0\n"},
        {{},
         "Processing Step: Load Step-2\nProcessing Step: No-mass\nProcessing Step: Tiny\n"
         "Processing Step: Odd\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.empty() ? "no keywords" : c.config.back());
        ScratchDir dir;
        RunResult run = runOn(dir, massModel(), c.config);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(dir.read("params.txt"), c.params);
        EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
    }
}

TEST(RunTest, DatabaseWithoutStepsGivesEmptyResults) {
    ScratchDir dir;
    odbw::Database empty;
    empty.name = "empty";
    RunResult run = runOn(dir, empty, {"EXTRACT_MASS", "EXTRACT_FIELD", "EXTRACT_HISTORY"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.read("params.txt"), "");
    EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
}

// Per step: its progress line, the mass lines, then its history regions, then
// its frames; frames only with EXTRACT_FIELD, regions with either history keyword.
// Step B has no mass properties, which must not cut its walk short.
TEST(RunTest, StepHandsOnItsHistoryRegionsThenItsFrames) {
    odbw::Database db;
    db.name = "walk";
    for (const char* name : {"A", "B"}) {
        odbw::Step s = step(name, name == std::string("A") ? 1.0 : -1.0);
        odbw::HistoryRegion region;
        region.name = std::string("Region ") + name;
        region.description = std::string("Point of ") + name;
        s.historyRegions.push_back(region);
        s.frames.push_back({std::string("Increment 1 of ") + name, 1, {}});
        s.frames.push_back({std::string("Increment 2 of ") + name, 2, {}});
        db.steps.push_back(s);
    }
    struct Case {
        std::vector<std::string> config;
        std::string out;
    } cases[] = {
        {{"EXTRACT_MASS", "EXTRACT_HISTORY", "EXTRACT_FIELD"},
         "Processing Step: A\nExtracting mass properties\nProcessing History Region: Point of A\n"
         "Processing Frame: Increment 1 of A\nProcessing Frame: Increment 2 of A\n"
         "Processing Step: B\nExtracting mass properties\nProcessing History Region: Point of B\n"
         "Processing Frame: Increment 1 of B\nProcessing Frame: Increment 2 of B\n"},
        {{"MINMAX_HISTORY"},
         "Processing Step: A\nProcessing History Region: Point of A\n"
         "Processing Step: B\nProcessing History Region: Point of B\n"},
        {{"EXTRACT_FIELD"},
         "Processing Step: A\nProcessing Frame: Increment 1 of A\nProcessing Frame: Increment 2 of "
         "A\n"
         "Processing Step: B\nProcessing Frame: Increment 1 of B\nProcessing Frame: Increment 2 of "
         "B\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.front());
        ScratchDir dir;
        RunResult run = runOn(dir, db, c.config);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(RunTest, OlderDatabaseIsReadThroughItsUpgradedCopy) {
    ScratchDir dir;
    dir.writeDatabase("model.odb", massModel(), odbw::kOlderVersion);
    const std::string original = dir.read("model.odb");
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kMassWalk);
    EXPECT_EQ(dir.read("params.txt"), kMassLines);
    EXPECT_EQ(dir.read("model.odb"), original);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"config.txt", "model.odb", "params.txt",
                                                       "paramsdone.txt", "upgradedOdb.odb"}));

    // The upgraded copy is what the run opened, so the set message names it
    // as the API does.
    RunResult missingSet =
        runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt", "-elset", "NOPE"});
    EXPECT_EQ(missingSet.status, 1);
    EXPECT_EQ(missingSet.err,
              "An assembly level elset NOPE does not exist in the output database :model\n");
}

TEST(RunTest, ApiFailureIsReportedAndEndsWithStatusOne) {
    ScratchDir dir;
    dir.write("model.odb", "not a database");
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    RunResult run = runQuarnex(dir, {"-o", "model.odb", "-c", "config.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string tail = std::string("\n") + kFailureReport;
    ASSERT_GT(run.err.size(), tail.size());
    EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail);
    EXPECT_NE(run.err.find("model.odb"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("paramsdone.txt"));
}

// Result files that can't be written: an error naming the file, no completion
// marker (an earlier run's marker is gone too), status 1.
TEST(RunTest, UnwritableResultFilesFailTheRun) {
    struct Case {
        const char* label;
        void (*prepare)(const ScratchDir&);
        std::string out;   // the walk runs only when "params.txt" could be created
        const char* file;  // the one that could not be written
        int error;         // and why
    } cases[] = {
        {"params.txt on a full disk",
         [](const ScratchDir& dir) {
             dir.write("paramsdone.txt", "Done\n");
             std::filesystem::create_symlink("/dev/full", dir.file("params.txt"));
         },
         // The walk stops at the first line that can't be written.
         "Processing Step: Load Step-2\nExtracting mass properties\n", "params.txt", ENOSPC},
        {"params.txt a directory",
         [](const ScratchDir& dir) {
             dir.write("paramsdone.txt", "Done\n");
             std::filesystem::create_directory(dir.file("params.txt"));
         },
         "", "params.txt", EISDIR},
        {"paramsdone.txt a directory",
         [](const ScratchDir& dir) {
             std::filesystem::create_directory(dir.file("paramsdone.txt"));
             dir.write("paramsdone.txt/keep", "");
         },
         kMassWalk, "paramsdone.txt", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        c.prepare(dir);
        RunResult run = runOn(dir, massModel(), {"EXTRACT_MASS"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, resultFileFailure(dir, c.file, "written", c.error));
        EXPECT_FALSE(std::filesystem::is_regular_file(dir.file("paramsdone.txt")));
    }
}

// A disk that takes no more bytes once "params.txt" (empty here) is written:
// the marker file can be created but "Done" can't go into it, and an empty
// marker would still tell a waiting workflow that the run is complete. The
// shell limits the file size for the program alone and passes its messages
// and status through a pipe, which the limit doesn't touch.
TEST(RunTest, MarkerThatCantBeWrittenIsNotLeftBehind) {
    ScratchDir dir;
    dir.writeDatabase("model.odb", massModel());
    dir.write("config.txt", configText({}));
    const std::string script =
        "( ulimit -f 0; trap '' XFSZ; \"$0\" -odb model.odb -config config.txt 2>&1;"
        " echo \"status $?\" ) | cat";
    RunResult run = runProgram("/bin/sh", dir, {"-c", script, QUARNEX_BINARY}, "sh");
    const std::string tail =
        resultFileFailure(dir, "paramsdone.txt", "written", EFBIG) + "status 1\n";
    ASSERT_GE(run.out.size(), tail.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(dir.read("params.txt"), "");
    EXPECT_FALSE(dir.exists("paramsdone.txt"));
}

TEST(RunTest, UnusablePercentageStopsBeforeTheDatabaseIsOpened) {
    struct Case {
        const char* line;
        std::string err;  // empty: the run completes
    } cases[] = {
        {"PERCENTAGE=150", "**ERROR** PERCENTAGE value \"150\" is not a number from 0 to 100\n"},
        {"PERCENTAGE = -0.5\r",
         "**ERROR** PERCENTAGE value \"-0.5\" is not a number from 0 to 100\n"},
        {"PERCENTAGE=inf", "**ERROR** PERCENTAGE value \"inf\" is not a number from 0 to 100\n"},
        {"PERCENTAGE=NAN", "**ERROR** PERCENTAGE value \"NAN\" is not a number from 0 to 100\n"},
        {"PERCENTAGE=1e999",
         "**ERROR** PERCENTAGE value \"1e999\" is not a number from 0 to 100\n"},
        {"PERCENTAGE=100", ""},
        {"PERCENTAGE=abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchDir dir;
        // An older database shows whether the run got as far as the upgrade.
        dir.writeDatabase("model.odb", massModel(), odbw::kOlderVersion);
        dir.write("config.txt", configText({"EXTRACT_MASS", c.line}));
        RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(dir.exists("upgradedOdb.odb"), c.err.empty());
        EXPECT_EQ(dir.exists("params.txt"), c.err.empty());
    }
}

}  // namespace
