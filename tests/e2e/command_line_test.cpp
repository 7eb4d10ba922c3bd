// The command line: every option, message and status, and what each outcome
// leaves of an earlier run's result files.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "hdf5_tamper.h"

namespace {

// The usage text is compared byte for byte, trailing spaces included. It goes to standard output
// both for a help request and alongside some argument errors.
const char* const kUsage =
    " Program to open an output database and extract output parameters\n"
    " from the database and write them to an ASCII file.\n"
    " Usage: kelvane quarnex -odb <odb_filename> \n"
    "                                 -config <config_filename> \n"
    "                                 -elset(optional) <elsetName> \n"
    " Requirements:\n"
    " 1. -odb   : Name of the output database.\n"
    " 2. -config: Name of the configuration file. \n"
    " 3. -elset : Name of the assembly level element set.\n"
    "             Search will be done only for element \n"
    "             belonging to this set.\n"
    "             If this parameter is not provided, search \n"
    "             will be performed over the entire model.\n"
    " 4. -help  : Print usage\n";

// Expected output of a complete run on model.odb and on other.odb. The step name "Step-1" shows up
// as "Step_1" in the result key, and the mass 4.0 is printed as "4".
const char* const kModelRun = "Processing Step: Step-1\nExtracting mass properties\n";
const char* const kModelParams = "Step_1__Mass\t2.5\n";
const char* const kOtherRun = "Processing Step: Other\nExtracting mass properties\n";
const char* const kOtherParams = "Other__Mass\t4\n";
const char* const kNoDatabase = "**ERROR** output database name is not provided\n";
const char* const kNoConfiguration = "**ERROR** configuration file name is not provided\n";
// The doubled space and the blank line at the end are part of the message. "-odb missing" gives
// this same text, so ".odb" is added to a name that lacks it.
const char* const kMissingModel = "**ERROR** output database  missing.odb does not exist\n\n";

// Builds a one-step database whose assembly has an empty element set "TOP", so that "-elset TOP"
// is accepted while "-e NOPE" is reported as absent.
odbw::Database database(const std::string& name, const std::string& step, double mass) {
    odbw::Database db;
    db.name = name;
    db.assembly.elementSets.push_back({"TOP", {}});
    db.steps.push_back({step, mass, {}, {}, {}, {}, {}});
    return db;
}

/// What a run leaves of an earlier run's "params.txt" and "paramsdone.txt".
enum class Files {
    Untouched,      // no run was asked for: both stay
    MarkerRemoved,  // the run stopped early: "params.txt" stays, the marker is gone
    Rewritten,      // a complete run: its own results and marker
};

// One argument vector and everything it must produce: standard output, standard error, exit
// status, and the state of the earlier result files.
struct Case {
    std::vector<std::string> args;
    // Passed as argv[0]. Cases where it is "-odb", "-config" or "-elset" show that the program
    // name is scanned as an option too.
    std::string programName;
    std::string out;
    std::string err;
    int status;
    Files files;
    // Read only when files is Rewritten; otherwise the earlier results are expected instead.
    const char* params = nullptr;  // the results of a complete run
};

const char* const kEarlierResults = "old results\n";
const char* const kFailureReport = "ODB Application exited with error(s)\n";

/// Every case runs in a directory holding these inputs and an earlier run's
/// result files.
void writeInputs(const ScratchDir& dir) {
    dir.writeDatabase("model.odb", database("model", "Step-1", 2.5));
    dir.writeDatabase("other.odb", database("other", "Other", 4.0));
    // Written in the older format and then stripped of its frames, so opening it fails with
    // "/steps/0/frames: missing".
    dir.writeDatabase("old.odb", database("old", "Old", 1.0), odbw::kOlderVersion);
    {
        // The tamper lives in its own block so that it is closed before any run opens old.odb.
        Hdf5Tamper tamper(dir.file("old.odb"));
        tamper.remove("/steps/0/frames");
    }
    dir.write("broken.odb", "not a database");
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    dir.write("percent.txt", configText({"EXTRACT_MASS", "PERCENTAGE=200"}));
    // A directory passed as the configuration gets past the existence check but fails when it is
    // opened, giving "Unable to open file".
    std::filesystem::create_directory(dir.file("folder"));
    // Each case starts with these earlier results, so every row shows whether a run keeps, partly
    // clears or replaces them.
    dir.write("params.txt", kEarlierResults);
    dir.write("paramsdone.txt", "Done\n");
}

TEST(CommandLineTest, EachArgumentVectorGivesItsOutputStatusAndFiles) {
    const Files untouched = Files::Untouched;
    const Files removed = Files::MarkerRemoved;
    const Files rewritten = Files::Rewritten;
    // The table shows these rules. Options match by prefix ("-oops" acts as -odb, "-cfg" as
    // -config), but "-O" matches nothing. Order matters: "-h" before "-o missing.odb" prints the
    // usage, while after it the missing database is reported. A second -odb replaces the first,
    // yet a missing first database still fails the run. A missing configuration is reported before
    // a missing database. An option at the very end with no value prints the usage and an error.
    const Case cases[] = {
        {{}, "quarnex", kUsage, kNoDatabase, 1, untouched},
        {{"-h"}, "quarnex", kUsage, "", 0, untouched},
        {{"-odb", "model.odb", "-config", "config.txt", "-help"},
         "quarnex",
         kUsage,
         "",
         0,
         untouched},
        {{"-o", "missing.odb", "-h"}, "quarnex", "", kMissingModel, 1, untouched},
        {{"-h", "-o", "missing.odb"}, "quarnex", kUsage, "", 0, untouched},
        {{"-odb", "missing", "-config", "config.txt"}, "quarnex", "", kMissingModel, 1, removed},
        {{"-odb", "model", "-config", "config.txt"},
         "quarnex",
         kModelRun,
         "",
         0,
         rewritten,
         kModelParams},
        {{"-odb", "model.odb", "-config", "config.txt"},
         "quarnex",
         kModelRun,
         "",
         0,
         rewritten,
         kModelParams},
        {{"-oops", "model.odb", "-cfg", "config.txt"},
         "quarnex",
         kModelRun,
         "",
         0,
         rewritten,
         kModelParams},
        {{"-O", "model.odb", "-config", "config.txt"},
         "quarnex",
         kUsage,
         kNoDatabase,
         1,
         untouched},
        {{"-odb", "model.odb"}, "quarnex", kUsage, kNoConfiguration, 1, untouched},
        {{"-odb", "model.odb", "-config", "nope.txt"},
         "quarnex",
         "",
         "**ERROR** configuration file nope.txt does not exist\n\n",
         1,
         removed},
        {{"-config", "nope.txt", "-odb", "missing.odb"},
         "quarnex",
         "",
         "**ERROR** configuration file nope.txt does not exist\n\n",
         1,
         removed},
        {{"-o", "-c"},
         "quarnex",
         "",
         "**ERROR** output database  -c.odb does not exist\n\n",
         1,
         untouched},
        {{"-o", "model.odb", "-o", "other.odb", "-c", "config.txt"},
         "quarnex",
         kOtherRun,
         "",
         0,
         rewritten,
         kOtherParams},
        {{"-o", "missing.odb", "-o", "model.odb", "-c", "config.txt"},
         "quarnex",
         "",
         kMissingModel,
         1,
         removed},
        {{}, "-help", kUsage, "", 0, untouched},
        {{"model.odb", "-c", "config.txt"}, "-odb", kModelRun, "", 0, rewritten, kModelParams},
        {{"config.txt", "-o", "model.odb"}, "-config", kModelRun, "", 0, rewritten, kModelParams},
        {{"TOP", "-o", "model.odb", "-c", "config.txt"},
         "-elset",
         kModelRun,
         "",
         0,
         rewritten,
         kModelParams},
        {{"-o", "model.odb", "-c", "config.txt", "-elset", "TOP"},
         "quarnex",
         kModelRun,
         "",
         0,
         rewritten,
         kModelParams},
        {{"-o", "model.odb", "-c", "config.txt", "-e", "NOPE"},
         "quarnex",
         "",
         "An assembly level elset NOPE does not exist in the output database :model\n",
         1,
         removed},
        {{"-c", "config.txt", "-o"},
         "quarnex",
         kUsage,
         "**ERROR** option -o is not followed by a value\n",
         1,
         untouched},
        {{"-o", "model.odb", "-config"},
         "quarnex",
         kUsage,
         "**ERROR** option -config is not followed by a value\n",
         1,
         untouched},
        {{"-o", "model.odb", "-c", "config.txt", "-elset"},
         "quarnex",
         kUsage,
         "**ERROR** option -elset is not followed by a value\n",
         1,
         untouched},
        // Early failures: the command line asked for a run, so an earlier
        // marker goes before the first check that can fail.
        {{"-o", "model.odb", "-c", "percent.txt"},
         "quarnex",
         "",
         "**ERROR** PERCENTAGE value \"200\" is not a number from 0 to 100\n",
         1,
         removed},
        {{"-o", "model.odb", "-c", "folder"}, "quarnex", "", "Unable to open file\n", 1, removed},
        {{"-o", "broken.odb", "-c", "config.txt"},
         "quarnex",
         "",
         std::string("broken.odb: not a database file (not an HDF5 file)\n") + kFailureReport,
         1,
         removed},
        {{"-o", "old.odb", "-c", "config.txt"},
         "quarnex",
         "",
         std::string("old.odb: /steps/0/frames: missing\n") + kFailureReport,
         1,
         removed},
    };
    // Every input that writeInputs creates, in sorted order, to be compared with the sorted
    // directory listing.
    const std::vector<std::string> inputs = {"broken.odb", "config.txt", "folder",     "model.odb",
                                             "old.odb",    "other.odb",  "percent.txt"};
    for (const Case& c : cases) {
        std::string label = c.programName;
        for (const std::string& arg : c.args) label += " " + arg;
        SCOPED_TRACE(label);
        // A fresh directory for each case, so no case sees another case's results.
        ScratchDir dir;
        writeInputs(dir);

        RunResult run = runQuarnex(dir, c.args, c.programName);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        // The listing must be exactly the inputs plus "params.txt", plus the marker unless it was
        // removed. Any extra file the run leaves behind fails the case.
        std::vector<std::string> files = inputs;
        files.push_back("params.txt");
        if (c.files != Files::MarkerRemoved) files.push_back("paramsdone.txt");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(dir.entries(), files);
        // "params.txt" is expected in every case, so if it is absent the listing check has already
        // failed; skipping the read avoids a second, confusing failure.
        if (!dir.exists("params.txt")) continue;
        // Only a complete run replaces the results. A run that stops early removes the marker but
        // keeps the earlier "params.txt" unchanged.
        EXPECT_EQ(dir.read("params.txt"), c.files == Files::Rewritten ? c.params : kEarlierResults);
        // For both untouched and rewritten cases the marker holds exactly "Done\n".
        if (c.files != Files::MarkerRemoved) {
            EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
        }
    }
}

}  // namespace
