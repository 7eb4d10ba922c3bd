// The command line: every option, message and status, and the files each
// outcome leaves behind.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"

namespace {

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

const char* const kModelRun = "Processing Step: Step-1\nExtracting mass properties\n";
const char* const kModelParams = "Step_1__Mass\t2.5\n";
const char* const kOtherRun = "Processing Step: Other\nExtracting mass properties\n";
const char* const kOtherParams = "Other__Mass\t4\n";
const char* const kNoDatabase = "**ERROR** output database name is not provided\n";
const char* const kNoConfiguration = "**ERROR** configuration file name is not provided\n";
const char* const kMissingModel = "**ERROR** output database  missing.odb does not exist\n\n";

odbw::Database database(const std::string& name, const std::string& step, double mass) {
    odbw::Database db;
    db.name = name;
    db.assembly.elementSets.push_back({"TOP", {}});
    db.steps.push_back({step, mass, {}, {}, {}, {}, {}});
    return db;
}

struct Case {
    std::vector<std::string> args;
    std::string programName;
    std::string out;
    std::string err;
    int status;
    const char* params;  // null: neither result file is written
};

TEST(CommandLineTest, EachArgumentVectorGivesItsOutputStatusAndFiles) {
    const Case cases[] = {
        {{}, "quarnex", kUsage, kNoDatabase, 1, nullptr},
        {{"-h"}, "quarnex", kUsage, "", 0, nullptr},
        {{"-odb", "model.odb", "-config", "config.txt", "-help"}, "quarnex", kUsage, "", 0, nullptr},
        {{"-o", "missing.odb", "-h"}, "quarnex", "", kMissingModel, 1, nullptr},
        {{"-h", "-o", "missing.odb"}, "quarnex", kUsage, "", 0, nullptr},
        {{"-odb", "missing", "-config", "config.txt"}, "quarnex", "", kMissingModel, 1, nullptr},
        {{"-odb", "model", "-config", "config.txt"}, "quarnex", kModelRun, "", 0, kModelParams},
        {{"-odb", "model.odb", "-config", "config.txt"}, "quarnex", kModelRun, "", 0, kModelParams},
        {{"-oops", "model.odb", "-cfg", "config.txt"}, "quarnex", kModelRun, "", 0, kModelParams},
        {{"-O", "model.odb", "-config", "config.txt"}, "quarnex", kUsage, kNoDatabase, 1, nullptr},
        {{"-odb", "model.odb"}, "quarnex", kUsage, kNoConfiguration, 1, nullptr},
        {{"-odb", "model.odb", "-config", "nope.txt"}, "quarnex", "",
         "**ERROR** configuration file nope.txt does not exist\n\n", 1, nullptr},
        {{"-config", "nope.txt", "-odb", "missing.odb"}, "quarnex", "",
         "**ERROR** configuration file nope.txt does not exist\n\n", 1, nullptr},
        {{"-o", "-c"}, "quarnex", "", "**ERROR** output database  -c.odb does not exist\n\n", 1,
         nullptr},
        {{"-o", "model.odb", "-o", "other.odb", "-c", "config.txt"}, "quarnex", kOtherRun, "", 0,
         kOtherParams},
        {{"-o", "missing.odb", "-o", "model.odb", "-c", "config.txt"}, "quarnex", "", kMissingModel,
         1, nullptr},
        {{}, "-help", kUsage, "", 0, nullptr},
        {{"model.odb", "-c", "config.txt"}, "-odb", kModelRun, "", 0, kModelParams},
        {{"config.txt", "-o", "model.odb"}, "-config", kModelRun, "", 0, kModelParams},
        {{"TOP", "-o", "model.odb", "-c", "config.txt"}, "-elset", kModelRun, "", 0, kModelParams},
        {{"-o", "model.odb", "-c", "config.txt", "-elset", "TOP"}, "quarnex", kModelRun, "", 0,
         kModelParams},
        {{"-o", "model.odb", "-c", "config.txt", "-e", "NOPE"}, "quarnex", "",
         "An assembly level elset NOPE does not exist in the output database :model\n", 1, nullptr},
        {{"-c", "config.txt", "-o"}, "quarnex", kUsage,
         "**ERROR** option -o is not followed by a value\n", 1, nullptr},
        {{"-o", "model.odb", "-config"}, "quarnex", kUsage,
         "**ERROR** option -config is not followed by a value\n", 1, nullptr},
        {{"-o", "model.odb", "-c", "config.txt", "-elset"}, "quarnex", kUsage,
         "**ERROR** option -elset is not followed by a value\n", 1, nullptr},
    };
    const std::vector<std::string> inputs = {"config.txt", "model.odb", "other.odb"};
    const std::vector<std::string> complete = {"config.txt", "model.odb", "other.odb",
                                               "params.txt", "paramsdone.txt"};
    for (const Case& c : cases) {
        std::string label = c.programName;
        for (const std::string& arg : c.args) label += " " + arg;
        SCOPED_TRACE(label);
        ScratchDir dir;
        dir.writeDatabase("model.odb", database("model", "Step-1", 2.5));
        dir.writeDatabase("other.odb", database("other", "Other", 4.0));
        dir.write("config.txt", configText({"EXTRACT_MASS"}));

        RunResult run = runQuarnex(dir, c.args, c.programName);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(dir.entries(), c.params ? complete : inputs);
        if (c.params && dir.exists("params.txt")) {
            EXPECT_EQ(dir.read("params.txt"), c.params);
            EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
        }
    }
}

}  // namespace
