/*
 * Writes a small beam model, opens it through the public API, and checks stored values, derived
 * magnitude and Mises values, subsets by set and history samples. Opening and closing must leave
 * the file's bytes unchanged. A file written in the older version must throw on open until
 * upgradeOdb writes a new file from it. A file that is not a database must throw from every entry
 * point and produce no upgrade file.
 */
#include <gtest/gtest.h>

#include <string>

#include "api_fixture.h"
#include "odb_Probe.h"

namespace {

// S is double-precision element data, 2 rows of 4 components; U is complex nodal data, 2 rows of 2
// components.
odbw::Database written() {
    odbw::Block stress;
    stress.instance = "BEAM-1";
    stress.baseElementType = "C3D8R";
    stress.precision = 1;
    stress.length = 2;
    stress.width = 4;
    // Rows (100,0,0,0) and (80,20,0,40) as S11, S22, S33, S12 both have a Mises value of 100. For
    // the second row, 0.5·(60² + 20² + 80²) + 3·40² = 5200 + 4800 = 10000, whose root is 100.
    stress.dataDouble = {100, 0, 0, 0, 80, 20, 0, 40};
    stress.numberOfElements = 2;
    stress.elementLabels = {1, 2};
    stress.integrationPoints = {1, 1};
    odbw::FieldOutput s;
    s.name = "S";
    s.description = "Stress components";
    s.type = 5;
    s.componentLabels = {"S11", "S22", "S33", "S12"};
    s.validInvariants = {1, 4, 7};
    s.locations = {3};
    s.blocks = {stress};
    odbw::Block moved;
    moved.position = 1;
    moved.instance = "BEAM-1";
    moved.length = 2;
    moved.width = 2;
    // Rows (3,4) at node 5 and (6,8) at node 6; the second row's magnitude is √(36 + 64) = 10, as
    // the test expects.
    moved.data = {3, 4, 6, 8};
    moved.nodeLabels = {5, 6};
    odbw::FieldOutput u;
    u.name = "U";
    u.description = "Spatial displacement";
    u.type = 3;
    u.componentLabels = {"U1", "U2"};
    u.isComplex = true;
    u.locations = {1};
    u.blocks = {moved};

    odbw::Database database = oneFrameDatabase({u, s});
    database.name = "beam";
    // Element set OWN of instance BEAM-1 holds element 2, assembly node set TIP holds node 6, and
    // part set FIRST holds element 1; each subset below is checked against one of these.
    database.assembly.instances = {{"BEAM-1", "BEAM", {{"OWN", {{"BEAM-1", {2}}}}}, {}}};
    database.assembly.nodeSets = {{"TIP", {{"BEAM-1", {6}}}}};
    database.parts = {{"BEAM", {{"FIRST", {{"", {1}}}}}, {}}};
    database.steps[0].mass = 2.5;
    database.steps[0].massCenter = {0.5, 0, 0};
    database.steps[0].historyRegions = {
        {"Node BEAM-1.6", "Node 6", {6, -1, 0, 0, ""}, {{"U1", {{1, 2}, {}, {3}}}}}};
    database.steps.push_back({"Step-2", -1.0, {}, {}, {}, {}, {{"Increment 4", 4, {}}}});
    return database;
}

}  // namespace

class RoundTrip : public ApiTest {};

TEST_F(RoundTrip, WhatIsWrittenReadsBackAndTheFileStaysTheSame) {
    dir_.writeDatabase("beam.odb", written());
    // The bytes are kept before opening, to compare after close.
    const std::string before = dir_.read("beam.odb");
    EXPECT_FALSE(isUpgradeRequiredForOdb(dir_.file("beam.odb").c_str()));
    odb_Odb& odb = openOdb(dir_.file("beam.odb").c_str(), true, false);
    EXPECT_STREQ(odb.name().CStr(), "beam");
    ASSERT_EQ(odb.steps().size(), 2);
    // Step-1 is the name oneFrameDatabase gives the first step.
    const odb_Step step = odb.steps()["Step-1"];
    EXPECT_EQ(step.mass(), 2.5);
    EXPECT_EQ(step.massCenter()[0], 0.5);
    EXPECT_EQ(odb.steps()["Step-2"].frames()[0].incrementNumber(), 4);

    const odb_FieldOutputRepository& fields = step.frames()[0].fieldOutputs();
    // at(0) gives the key and value pair at that position; U comes first as written.
    EXPECT_STREQ(fields.at(0).first.CStr(), "U");
    const odb_FieldOutput& u = fields["U"];
    EXPECT_TRUE(u.isComplex());
    EXPECT_FLOAT_EQ(u.values()[1].magnitude(), 10.0f);
    EXPECT_EQ(u.values()[1].nodeLabel(), 6);
    const odb_FieldOutput& s = fields["S"];
    EXPECT_TRUE(s.validInvariants().isMember(odb_Enum::INV3));
    EXPECT_EQ(s.values()[1].precision(), odb_Enum::DOUBLE_PRECISION);
    EXPECT_NEAR(s.values()[1].mises(), 100.0f, 1e-3f);
    EXPECT_NEAR(s.bulkDataBlocks()[0].mises()[0], 100.0f, 1e-3f);
    EXPECT_STREQ(s.bulkDataBlocks()[0].baseElementType().CStr(), "C3D8R");

    EXPECT_EQ(s.getSubset(odb.rootAssembly().instances()["BEAM-1"].elementSets()["OWN"])
                  .values()[0]
                  .elementLabel(),
              2);
    EXPECT_EQ(s.getSubset(odb.parts()["BEAM"].elementSets()["FIRST"]).values()[0].elementLabel(),
              1);
    EXPECT_EQ(u.getSubset(odb.rootAssembly().nodeSets()["TIP"]).values().size(), 1);

    const odb_HistoryRegion& region = step.historyRegions()["Node BEAM-1.6"];
    EXPECT_EQ(region.historyPoint().node().label(), 6);
    const odb_SequenceSequenceFloat samples = region.historyOutputs()["U1"].data();
    ASSERT_EQ(samples.size(), 3);
    EXPECT_EQ(samples[1].size(), 0);
    EXPECT_FLOAT_EQ(samples[2][0], 3.0f);
    // The two subsets of S add no read, while U's subset reads U again.
    EXPECT_EQ(odb_probe::fieldDataReads(), 3) << "U, S, then U again for its subset";
    odb.close();
    EXPECT_EQ(dir_.read("beam.odb"), before);
}

TEST_F(RoundTrip, AnOlderDatabaseIsUpgradedIntoANewFile) {
    // Written in the older version, which needs an upgrade before opening.
    dir_.writeDatabase("old.odb", written(), odbw::kOlderVersion);
    const odb_String old = dir_.file("old.odb").c_str();
    EXPECT_TRUE(isUpgradeRequiredForOdb(old));
    EXPECT_THROW(openOdb(old), odb_Exception);
    // The target is named without an extension; the upgrade adds ".odb".
    upgradeOdb(old, dir_.file("upgradedOdb").c_str());
    ASSERT_TRUE(dir_.exists("upgradedOdb.odb"));
    const odb_String upgraded = dir_.file("upgradedOdb.odb").c_str();
    EXPECT_FALSE(isUpgradeRequiredForOdb(upgraded));
    odb_Odb& odb = openOdb(upgraded);
    EXPECT_STREQ(odb.name().CStr(), "beam");
    EXPECT_EQ(firstField(odb).values()[1].nodeLabel(), 6);

    // A target that already ends in ".odb" gets no second extension.
    upgradeOdb(old, dir_.file("again.odb").c_str());
    EXPECT_TRUE(dir_.exists("again.odb"));
    EXPECT_FALSE(dir_.exists("again.odb.odb"));
}

TEST_F(RoundTrip, AFileThatIsNoDatabaseRaises) {
    dir_.write("notes.odb", "not a database\n");
    const odb_String notes = dir_.file("notes.odb").c_str();
    EXPECT_THROW(isUpgradeRequiredForOdb(notes), odb_Exception);
    EXPECT_THROW(upgradeOdb(notes, dir_.file("upgradedOdb").c_str()), odb_Exception);
    EXPECT_THROW(openOdb(notes), odb_Exception);
    // The failed upgrade left no output file.
    EXPECT_FALSE(dir_.exists("upgradedOdb.odb"));
}
