/*
 * Tests that odbw::writeOdb raises odb_Exception, instead of writing, for a database that the
 * reader would refuse, for an unknown format version, and for a place it cannot create a file.
 * Each message starts with the file path and ": ". Model errors then name the offending member by
 * its path, with "@" before an attribute name. Each Rejected case applies one change to a fresh
 * copy of everyMember. After every refusal, the earlier file must keep its contents and no
 * ".partial" file may remain.
 */
#include <gtest/gtest.h>

#include <functional>

#include "e2e.h"
#include "odb_Exception.h"
#include "odb_Writer.h"
#include "storage_fixtures.h"

namespace {

odbw::Block& stressBlock(odbw::Database& database, int block) {
    // These are the blocks of the first field output of frame 1 of step 0. The messages below show
    // block 0 holding single-precision data and block 1 holding double-precision data.
    return database.steps[0].frames[1].fieldOutputs[0].blocks[block];
}

struct Rejected {
    const char* what;
    std::function<void(odbw::Database&)> change;
    std::string message;  // after "<file>: "
};

// The path of block 0, used as the prefix of most expected messages.
const std::string kBlock = "/steps/0/frames/1/fieldOutputs/0/blocks/0";

TEST(StorageWriter, RejectsWhatTheReaderWouldRejectAndKeepsTheOldFile) {
    const std::vector<Rejected> table = {
        {"data not length x width", [](odbw::Database& d) { stressBlock(d, 0).data.pop_back(); },
         kBlock + "/data: expected 8 values (length 2 x width 4), found 7"},
        {"single precision values in dataDouble",
         [](odbw::Database& d) {
             // Block 0 stores single precision, so any value in dataDouble is refused, whatever
             // its count.
             stressBlock(d, 0).dataDouble = {1, 2};
         },
         kBlock + "/data: single-precision values belong in data, found 2 values in dataDouble"},
        {"double precision values in data", [](odbw::Database& d) { stressBlock(d, 1).data = {1}; },
         "/steps/0/frames/1/fieldOutputs/0/blocks/1/data: double-precision values belong in "
         "dataDouble, found 1 values in data"},
        {"element labels not one per row",
         [](odbw::Database& d) { stressBlock(d, 0).elementLabels = {1}; },
         kBlock + "/elementLabels: expected 2 values (length 2), found 1"},
        {"element labels without integration points",
         [](odbw::Database& d) { stressBlock(d, 0).integrationPoints.clear(); },
         kBlock + "/integrationPoints: expected 2 values (length 2), found 0"},
        {"negative width", [](odbw::Database& d) { stressBlock(d, 2).width = -2; },
         "/steps/0/frames/1/fieldOutputs/0/blocks/2@width: negative size -2"},
        {"unknown position", [](odbw::Database& d) { stressBlock(d, 0).position = 7; },
         kBlock + "@position: unknown position code 7"},
        {"tab in a step name", [](odbw::Database& d) { d.steps[1].name = "Step\t2"; },
         "/steps/1@name: holds a control character (code 9) at position 4; names and "
         "descriptions must stay on one line"},
        {"line break in a set name",
         [](odbw::Database& d) { d.assembly.instances[0].nodeSets[0].name = "EDGE\n"; },
         "/assembly/instances/0/nodeSets/0@name: holds a control character (code 10) at "
         "position 4; names and descriptions must stay on one line"},
        {"duplicate part names", [](odbw::Database& d) { d.parts.push_back(d.parts[0]); },
         "/parts/1@name: duplicate name \"PLATE\" (also at /parts/0@name)"},
        {"duplicate region names",
         [](odbw::Database& d) {
             // Copying the first region's name makes the second a duplicate within the same step.
             d.steps[0].historyRegions[1].name = d.steps[0].historyRegions[0].name;
         },
         "/steps/0/historyRegions/1@name: duplicate name \"Node PLATE-1.7\" (also at "
         "/steps/0/historyRegions/0@name)"},
        {"duplicate history output names",
         [](odbw::Database& d) { d.steps[0].historyRegions[0].outputs[1].name = "U1"; },
         "/steps/0/historyRegions/0/historyOutputs/1@name: duplicate name \"U1\" (also at "
         "/steps/0/historyRegions/0/historyOutputs/0@name)"},
    };
    ScratchDir dir;
    const std::string path = dir.file("model.odb");
    // One file is reused for every case; its "earlier" contents prove that no refused write
    // touched it.
    dir.write("model.odb", "earlier");
    for (const Rejected& rejected : table) {
        SCOPED_TRACE(rejected.what);
        // A fresh database each time, so only the one change under test is present.
        odbw::Database database = everyMember();
        rejected.change(database);
        try {
            odbw::writeOdb(path, database);
            // Reached only if writeOdb returned without raising.
            ADD_FAILURE() << "written";
        } catch (const odb_Exception& error) {
            // The file path is prepended here, so the table holds only what follows it.
            EXPECT_EQ(std::string(error.message().CStr()), path + ": " + rejected.message);
        }
        EXPECT_EQ(dir.read("model.odb"), "earlier");
        EXPECT_FALSE(dir.exists("model.odb.partial"));
    }
}

TEST(StorageWriter, UnknownVersionsAndUnwritablePlacesRaise) {
    ScratchDir dir;
    struct Case {
        std::string path;
        int version;
        std::string problem;
    };
    // Version 3 is above the two versions written. The missing folder's message names the folder
    // and the system's error text.
    const std::vector<Case> cases = {
        {dir.file("model.odb"), 3, "cannot write format version 3, only versions 1 and 2"},
        {dir.file("no-such-folder/model.odb"), 2,
         "cannot be created in " + dir.file("no-such-folder") + " (No such file or directory)"}};
    for (const Case& c : cases) {
        try {
            odbw::writeOdb(c.path, everyMember(), c.version);
            ADD_FAILURE() << "written";
        } catch (const odb_Exception& error) {
            EXPECT_EQ(std::string(error.message().CStr()), c.path + ": " + c.problem);
        }
    }
    // Neither case created "model.odb"; the second case writes inside the missing subfolder.
    EXPECT_FALSE(dir.exists("model.odb"));
}

}  // namespace
