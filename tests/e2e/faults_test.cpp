// Faults during a run: field data that can't be read in the middle of a
// frame, a run killed in the middle of the walk, a second run in the same
// working directory, and a working directory the program may not write to. Whatever happens, every
// line in "params.txt" is complete and "paramsdone.txt" stands only beside complete results.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"
#include "hdf5_tamper.h"
#include "piped_run.h"

namespace {

const char* const kFailureReport = "\nODB Application exited with error(s)\n";
const std::vector<std::string> kRunArgs = {"-odb", "model.odb", "-config", "config.txt"};
// Sets of the walk through many set passes: its results are several pages long.
const int kSets = 100;

/// Step "Step-1" of mass 2.5 with a history region "Tip" and one frame of
/// three scalar fields "A", "B" and "C", walked in that order.
odbw::Database threeFieldModel() {
    auto field = [](const char* name, double first) {
        return makeField(name, 2, {makeBlock(2, 1, {first, first + 1}, 0, 2)});
    };
    odbw::Database db = oneFrameDatabase({field("A", 1), field("B", 10), field("C", 100)});
    db.steps[0].mass = 2.5;
    odbw::HistoryRegion tip;
    tip.name = "Tip";
    tip.description = "Tip";
    tip.point.node = 3;
    tip.outputs = {{"U2", {{0.0f, 0.5f}, {1.0f, 0.75f}}}};
    db.steps[0].historyRegions = {tip};
    return db;
}

/// Every line ends with a line break and holds exactly one tab.
void expectCompleteLines(const std::string& text) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << line;
}

// Arrays are read when the walk reaches them, so damage there ends the run in
// the middle: what was written stays, the rest never comes, and there is no
// completion marker (an earlier one is gone too).
TEST(FaultsTest, UnreadableDataEndsTheRunWhereTheWalkMeetsIt) {
    const std::string block = "/steps/0/frames/0/fieldOutputs/1/blocks/0";
    const std::string output = "/steps/0/historyRegions/0/historyOutputs/0";
    const std::string massLine = "Step_1__Mass\t2.5\n";
    const std::string beforeB = massLine +
                                "Step_1__History__U2_3\t((0, 0.5), (1, 0.75))\n"
                                "Step_1__Frame_1__A__max\t2\nStep_1__Frame_1__A__min\t1\n";
    struct Case {
        const char* what;
        std::function<void(Hdf5Tamper&)> damage;
        std::string message;  // after "model.odb: "
        std::string params;
    } cases[] = {
        {"field data of the wrong shape",
         [&](Hdf5Tamper& t) {
             t.setDataset(block + "/data", H5T_IEEE_F32LE, {1, 2}, {1, 2});
         },
         block + "/data: expected 2 rows of 1 values, found 1 rows of 2", beforeB},

        {"field data missing", [&](Hdf5Tamper& t) { t.remove(block + "/data"); },
         block + "/data: missing", beforeB},
        {"history samples beyond the values",
         [&](Hdf5Tamper& t) {
             t.setDataset(output + "/offsets", H5T_STD_I64LE, {3}, {0, 2, 9});
         },
         output + "/offsets: offset 9 at index 2 is out of range (2 to 4)", massLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.writeDatabase("model.odb", threeFieldModel());
        {
            Hdf5Tamper tamper(dir.file("model.odb"));
            c.damage(tamper);
        }
        dir.write("config.txt",
                  configText({"EXTRACT_MASS", "EXTRACT_HISTORY", "EXTRACT_FIELD", "EXTRACT_ALL"}));
        dir.write("paramsdone.txt", "Done\n");
        RunResult run = runQuarnex(dir, kRunArgs);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "model.odb: " + c.message + kFailureReport);
        EXPECT_EQ(dir.read("params.txt"), c.params);
        EXPECT_FALSE(dir.exists("paramsdone.txt"));
    }
}

// The whole-model walk tells element data from the structure and never reads
// the element labels, so labels damaged in a way only their read shows don't
// stop a run without set passes.
TEST(FaultsTest, TheWholeModelWalkNeverMeetsDamagedElementLabels) {
    ScratchDir dir;
    dir.writeDatabase("model.odb", threeFieldModel());
    {
        Hdf5Tamper tamper(dir.file("model.odb"));
        tamper.setDataset("/steps/0/frames/0/fieldOutputs/1/blocks/0/elementLabels", H5T_STD_I32LE,
                          {3}, {1, 2, 3});
    }
    dir.write("config.txt", configText({"EXTRACT_FIELD", "EXTRACT_ALL"}));
    RunResult run = runQuarnex(dir, kRunArgs);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("params.txt"),
              "Step_1__Frame_1__A__max\t2\nStep_1__Frame_1__A__min\t1\n"
              "Step_1__Frame_1__B__max\t11\nStep_1__Frame_1__B__min\t10\n"
              "Step_1__Frame_1__C__max\t101\nStep_1__Frame_1__C__min\t100\n");
    EXPECT_TRUE(dir.exists("paramsdone.txt"));
}

/// A walk of many set passes in a small file: four frames of a scalar field
/// over `elements` elements, and an assembly element set per element.
odbw::Database manySetsModel(int elements) {
    std::vector<double> values;
    for (int e = 0; e < elements; ++e) values.push_back(e);
    odbw::Database db =
        oneFrameDatabase({makeField("A", 2, {makeBlock(2, 1, values, 0, elements)})});
    for (int increment = 2; increment <= 4; ++increment) {
        db.steps[0].frames.push_back(db.steps[0].frames[0]);
        db.steps[0].frames.back().incrementNumber = increment;
    }
    for (int e = 1; e <= elements; ++e)
        db.assembly.elementSets.push_back({"SET-" + std::to_string(e), {{"PART-1-1", {e}}}});
    return db;
}

/// Writes the database and configuration of a walk through many set passes
/// into `dir`.
void writeManySetsRun(const ScratchDir& dir) {
    dir.writeDatabase("model.odb", manySetsModel(kSets));
    dir.write("config.txt", configText({"EXTRACT_FIELD", "EXTRACT_ALL", "EXTRACT_FIELD_SETS"}));
}

/// The results of a run of writeManySetsRun alone in its directory. They are
/// pages longer than the page a PipedRun holds beyond what the test has read,
/// so a run whose first few lines the test has read is still in its walk.
std::string completeResults() {
    ScratchDir dir;
    writeManySetsRun(dir);
    const RunResult run = runQuarnex(dir, kRunArgs);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string results = dir.read("params.txt");
    EXPECT_GT(results.size(), 4 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    return results;
}

/// The count of lines before the first that names a set.
std::size_t linesBeforeTheSets(const std::string& results) {
    const std::size_t set = results.find("SET_1");
    return set == std::string::npos ? 0 : std::count(results.begin(), results.begin() + set, '\n');
}

// Each line reaches the file whole, so a run killed at any moment leaves only
// complete lines, and no completion marker. The test holds the run in its set
// passes: it stops reading "params.txt", a pipe, a few lines into them.
TEST(FaultsTest, RunKilledInTheMiddleOfTheWalkLeavesOnlyCompleteLines) {
    const std::string complete = completeResults();
    const std::size_t heldAt = linesBeforeTheSets(complete) + 10;
    ASSERT_GT(heldAt, 10u) << "no set lines in\n" << complete.substr(0, 1000);
    ScratchDir dir;
    writeManySetsRun(dir);
    dir.write("paramsdone.txt", "Done\n");
    PipedRun run(dir, kRunArgs);
    ASSERT_TRUE(run.readLines(heldAt)) << run.wait().err;
    ASSERT_TRUE(run.signal(SIGKILL));
    run.readToEnd();
    EXPECT_EQ(run.wait().status, 128 + SIGKILL);
    const std::string& received = run.received();
    EXPECT_LT(received.size(), complete.size());
    EXPECT_EQ(complete.compare(0, received.size(), received), 0);
    expectCompleteLines(received);
    EXPECT_FALSE(dir.exists("paramsdone.txt"));
}

/// The lock a run takes on its working directory (see run_lock.h), taken by
/// the test in the same way.
class DirectoryLock {
public:
    explicit DirectoryLock(const ScratchDir& dir)
        : fd_(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~DirectoryLock() {
        if (fd_ >= 0) close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    /// Takes the lock without waiting; false while a run holds it.
    bool take() { return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0; }

private:
    int fd_;
};

// A run that finds its working directory held by another stops at once and
// touches nothing: the earlier results and their marker stay. Once the
// directory is free, the same run goes through.
TEST(FaultsTest, RunInADirectoryHeldByAnotherRunStopsAndTouchesNothing) {
    ScratchDir dir;
    dir.writeDatabase("model.odb", threeFieldModel());
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    dir.write("params.txt", "old results\n");
    dir.write("paramsdone.txt", "Done\n");
    const std::vector<std::string> before = dir.entries();
    {
        DirectoryLock held(dir);
        ASSERT_TRUE(held.take());
        const RunResult second = runQuarnex(dir, kRunArgs);
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "**ERROR** working directory " +
                                  std::filesystem::canonical(dir.path()).string() +
                                  " is in use by another run\n");
        EXPECT_EQ(dir.entries(), before);
        EXPECT_EQ(dir.read("params.txt"), "old results\n");
        EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
    }
    const RunResult run = runQuarnex(dir, kRunArgs);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("params.txt"), "Step_1__Mass\t2.5\n");
    EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
}

// A run holds its working directory through its walk: held there by the
// test, it keeps the directory from being taken, and it then completes as if
// alone.
TEST(FaultsTest, RunHoldsItsWorkingDirectoryThroughItsWalk) {
    const std::string complete = completeResults();
    ScratchDir dir;
    writeManySetsRun(dir);
    PipedRun run(dir, kRunArgs);
    ASSERT_TRUE(run.readLines(1)) << run.wait().err;
    EXPECT_FALSE(DirectoryLock(dir).take());
    run.readToEnd();
    const RunResult result = run.wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(run.received(), complete);
    EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
}

// A disk that takes no more: the shell limits the size of the files the
// program writes (in 512-byte blocks) and passes its messages and status
// through a pipe, which the limit doesn't touch. The long history line is the
// one that doesn't fit; the part of it that got in is cut off again, and the
// run stops there with its error.
TEST(FaultsTest, LineThatDoesNotFitIsCutBackToTheLastWholeLine) {
    ScratchDir dir;
    odbw::Database db = threeFieldModel();
    std::vector<std::vector<float>>& samples = db.steps[0].historyRegions[0].outputs[0].samples;
    for (int sample = 2; sample < 20000; ++sample) samples.push_back({float(sample), 0.25f});
    dir.writeDatabase("model.odb", db);
    dir.write("config.txt",
              configText({"EXTRACT_MASS", "EXTRACT_HISTORY", "EXTRACT_FIELD", "EXTRACT_ALL"}));
    dir.write("paramsdone.txt", "Done\n");
    const std::string script =
        "( ulimit -f 64; trap '' XFSZ; \"$0\" -odb model.odb -config config.txt 2>&1;"
        " echo \"status $?\" ) | cat";
    RunResult run = runProgram("/bin/sh", dir, {"-c", script, QUARNEX_BINARY}, "sh");
    const std::string tail = resultFileFailure(dir, "params.txt", "written", EFBIG) + "status 1\n";
    ASSERT_GE(run.out.size(), tail.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(dir.read("params.txt"), "Step_1__Mass\t2.5\n");
    EXPECT_FALSE(dir.exists("paramsdone.txt"));
}

/// A working directory the program can't create or remove files in, however
/// it runs (see PermissionBound).
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const ScratchDir& dir) : dir_(dir), bound_(dir) {}
    ~ReadOnlyDirectory() { chmod(dir_.path().c_str(), 0755); }

    /// Makes the directory read-only; false (with the reason) when the
    /// program would still be able to write there.
    bool seal(std::string& why) {
        if (chmod(dir_.path().c_str(), 0555) != 0) {
            why = "chmod failed";
            return false;
        }
        return bound_.stop("echo > probe", why);
    }

    /// Runs the program in the sealed directory.
    RunResult run(const std::vector<std::string>& args) const { return bound_.run(args); }

private:
    const ScratchDir& dir_;
    PermissionBound bound_;
};

// Where nothing can be created or removed, the run fails with a message. An
// earlier run's results, writable as files, stay untouched: their marker
// can't be removed, so the run must not begin to rewrite "params.txt" beside it.
TEST(FaultsTest, ReadOnlyWorkingDirectoryFailsTheRunAndKeepsEarlierResults) {
    struct Case {
        const char* what;
        int version;
        bool earlierResults;
        std::string err;                   // the report, unless it is of a result file:
        const char* resultFile = nullptr;  // the one that could not be
        const char* failure = nullptr;     // written or removed
    } cases[] = {
        {"no earlier results", odbw::kCurrentVersion, false, "", "params.txt", "written"},
        {"an older database to upgrade", odbw::kOlderVersion, false,
         "upgradedOdb.odb: cannot be created in {dir} (Permission denied)\n"
         "ODB Application exited with error(s)\n"},
        {"earlier results", odbw::kCurrentVersion, true, "", "paramsdone.txt", "removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.writeDatabase("model.odb", threeFieldModel(), c.version);
        // The last field output can't be read: a run that began to rewrite
        // the results would leave them half done.
        {
            Hdf5Tamper tamper(dir.file("model.odb"));
            tamper.remove("/steps/0/frames/0/fieldOutputs/2/blocks/0/data");
        }
        dir.write("config.txt", configText({"EXTRACT_MASS", "EXTRACT_FIELD", "EXTRACT_ALL"}));
        if (c.earlierResults) {
            dir.write("params.txt", "old results\n");
            dir.write("paramsdone.txt", "Done\n");
        }
        const std::vector<std::string> before = dir.entries();
        ReadOnlyDirectory readOnly(dir);
        std::string why;
        if (!readOnly.seal(why)) GTEST_SKIP() << why;
        RunResult run = readOnly.run(kRunArgs);
        EXPECT_EQ(run.status, 1);
        std::string err = c.err;
        const size_t named = err.find("{dir}");
        if (named != std::string::npos)
            err.replace(named, 5, std::filesystem::canonical(dir.path()).string());
        EXPECT_EQ(run.err,
                  c.resultFile ? resultFileFailure(dir, c.resultFile, c.failure, EACCES) : err);
        EXPECT_EQ(dir.entries(), before);
        if (c.earlierResults) {
            EXPECT_EQ(dir.read("params.txt"), "old results\n");
            EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
        }
    }
}

}  // namespace
