// The upgrade of an older database through the built program under ordinary
// trouble: a full disk, and the temporary name that a killed run leaves or
// that something else takes. (Signals in the middle of the upgrade are shown
// in-process, where the moment can be chosen: storage_writer_trouble_test.)

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"

namespace {

const std::vector<std::string> kRunArgs = {"-odb", "model.odb", "-config", "config.txt"};
const char* const kMassOutput = "Processing Step: Step-1\nExtracting mass properties\n";
const char* const kFailureReport = "\nODB Application exited with error(s)\n";

/// An older database of some thousand values in "model.odb", and a
/// configuration that asks for its mass.
void writeOlderModel(const ScratchDir& dir) {
    std::vector<double> values(4000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
    odbw::Database database =
        oneFrameDatabase({makeField("A", 2, {makeBlock(2, 1, values, 0, 4)})});
    database.steps[0].mass = 2.5;
    dir.writeDatabase("model.odb", database, odbw::kOlderVersion);
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
}

void expectNormalRun(const ScratchDir& dir, const RunResult& run) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kMassOutput);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("params.txt"), "Step_1__Mass\t2.5\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"config.txt", "model.odb", "params.txt",
                                                       "paramsdone.txt", "upgradedOdb.odb"}));
}

// A file size limit fails writes as a full disk does, without privileges
// (the shell's limit counts blocks of 512 or 1024 bytes: far below the copy's
// size either way). The run ends with its message, not a crash, leaves
// nothing behind, and runs normally once there is room.
TEST(UpgradeTroubleTest, FullDiskEndsTheRunWithItsMessageAndTheNextRunSucceeds) {
    ScratchDir dir;
    writeOlderModel(dir);
    std::vector<std::string> args = {"-c", "trap '' XFSZ; ulimit -f 8 && exec \"$0\" \"$@\"",
                                     QUARNEX_BINARY};
    args.insert(args.end(), kRunArgs.begin(), kRunArgs.end());
    const RunResult full = runProgram("/bin/sh", dir, args, "sh");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "");
    EXPECT_EQ(full.err, "upgradedOdb.odb: cannot be written in " +
                            std::filesystem::canonical(dir.path()).string() + " (File too large)" +
                            kFailureReport);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"config.txt", "model.odb"}));

    expectNormalRun(dir, runQuarnex(dir, kRunArgs));
}

// What a run killed in the middle of its upgrade leaves (a regular file that
// no live run holds) is taken over by the next run; anything else of that
// name stops the run and stays as it is.
TEST(UpgradeTroubleTest, LeftoverOfAKilledRunIsTakenOverAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(const ScratchDir&)> make;
        bool takenOver;
    } cases[] = {
        {"half a database",
         [](const ScratchDir& d) {
             d.write("upgradedOdb.odb.partial", d.read("model.odb").substr(0, 2000));
         },
         true},
        {"a directory",
         [](const ScratchDir& d) {
             std::filesystem::create_directory(d.file("upgradedOdb.odb.partial"));
         },
         false},
        {"a hard link to the database",
         [](const ScratchDir& d) {
             std::filesystem::create_hard_link(d.file("model.odb"),
                                               d.file("upgradedOdb.odb.partial"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeOlderModel(dir);
        c.make(dir);
        const std::string database = dir.read("model.odb");
        const std::vector<std::string> before = dir.entries();
        const RunResult run = runQuarnex(dir, kRunArgs);
        if (c.takenOver) {
            expectNormalRun(dir, run);
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "upgradedOdb.odb.partial: already exists; the copy is written only into a new "
                  "file of this name (move it away)" +
                      std::string(kFailureReport));
        EXPECT_EQ(dir.entries(), before);
        EXPECT_EQ(dir.read("model.odb"), database);
    }
}

}  // namespace
