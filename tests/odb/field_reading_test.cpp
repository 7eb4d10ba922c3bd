/*
 * Tests when the API reads array data from the file. odb_probe::fieldDataReads counts the reads.
 * Field metadata must need no read at all. The first data accessor must read a field output once
 * for every later accessor and subset. Reading another field releases the previous one unless a
 * handle to it is held. Damage in a field read ahead on another core must surface only when that
 * field is asked for. History samples are read when data() is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api_fixture.h"
#include "hdf5_tamper.h"
#include "odb_Probe.h"
#include "storage_fixtures.h"

namespace {

// There are two rows, on elements 1 and 2, holding `value` and `value + 1`. The first test reads
// validInvariants {4} back as MISES being valid and locations {3} as an integration-point
// position.
odbw::FieldOutput scalarField(const char* name, float value) {
    odbw::Block block;
    block.instance = "PART-1-1";
    block.baseElementType = "C3D8";
    block.length = 2;
    block.width = 1;
    block.data = {value, value + 1};
    block.numberOfElements = 2;
    block.elementLabels = {1, 2};
    block.integrationPoints = {1, 1};
    odbw::FieldOutput field;
    field.name = name;
    field.description = std::string("Field ") + name;
    field.type = 2;
    field.componentLabels = {};
    field.validInvariants = {4};
    field.locations = {3};
    field.blocks = {block};
    return field;
}

// Field A holds 10 and 11, and field B holds 20 and 21. Set ALL lies on the instance itself. The
// history region "Node 1" holds U1 with one single-value sample.
odbw::Database twoFields() {
    odbw::Database database = oneFrameDatabase({scalarField("A", 10.0f), scalarField("B", 20.0f)});
    database.assembly.instances[0].elementSets.push_back({"ALL", {{"", {1, 2}}}});
    database.steps[0].historyRegions.push_back(
        {"Node 1", "Displacement at node 1", {}, {{"U1", {{1.0f}}}}});
    return database;
}

odb_FieldOutput& fieldAt(odb_Odb& odb, int index) {
    return odb.steps().at(0).second.frames()[0].fieldOutputs().at(index).second;
}

// Asking for any datum forces a read of the field's arrays, which is how the tests below trigger
// reads.
float firstDatum(const odb_FieldOutput& field) { return field.values()[0].data()[0]; }

}  // namespace

class FieldReading : public ApiTest {};

TEST_F(FieldReading, MetadataNeedsNoArrays) {
    // With failReads, every array read fails. Everything checked before the probe must therefore
    // come from metadata alone, and each accessor after it must throw odb_Exception. That includes
    // a subset's values, since filtering by set needs element labels.
    odb_Odb& odb = open(twoFields(), true);
    const odb_FieldOutput& field = fieldAt(odb, 0);
    EXPECT_STREQ(field.name().CStr(), "A");
    EXPECT_STREQ(field.description().CStr(), "Field A");
    EXPECT_EQ(field.type(), odb_Enum::SCALAR);
    EXPECT_TRUE(field.validInvariants().isMember(odb_Enum::MISES));
    EXPECT_EQ(field.locations()[0].position(), odb_Enum::INTEGRATION_POINT);
    const odb_SequenceFieldValue values = field.values();
    EXPECT_EQ(values.size(), 2);
    const odb_FieldValue value = values[1];
    EXPECT_EQ(value.type(), odb_Enum::SCALAR);
    EXPECT_EQ(value.precision(), odb_Enum::SINGLE_PRECISION);
    EXPECT_STREQ(value.baseElementType().CStr(), "C3D8");
    const odb_FieldBulkData block = field.bulkDataBlocks()[0];
    EXPECT_EQ(block.type(), odb_Enum::SCALAR);
    EXPECT_EQ(block.precision(), odb_Enum::SINGLE_PRECISION);
    EXPECT_EQ(block.length(), 2);
    EXPECT_EQ(block.width(), 1);
    EXPECT_EQ(block.numberOfElements(), 2);
    EXPECT_EQ(block.componentLabels().size(), 0);
    EXPECT_STREQ(block.instanceName().CStr(), "PART-1-1");
    EXPECT_EQ(block.position(), odb_Enum::INTEGRATION_POINT);
    EXPECT_EQ(odb_probe::fieldDataReads(), 0);

    EXPECT_THROW(block.data(), odb_Exception);
    EXPECT_THROW(block.mises(), odb_Exception);
    EXPECT_THROW(block.elementLabels(), odb_Exception);
    EXPECT_THROW(value.data(), odb_Exception);
    EXPECT_THROW(value.mises(), odb_Exception);
    const odb_Set& set = odb.rootAssembly().instances()["PART-1-1"].elementSets()["ALL"];
    const odb_FieldOutput subset = field.getSubset(set);
    EXPECT_THROW(subset.values(), odb_Exception);
    EXPECT_THROW(subset.bulkDataBlocks(), odb_Exception);

    const odb_HistoryOutput& output =
        odb.steps().at(0).second.historyRegions()["Node 1"].historyOutputs()["U1"];
    EXPECT_STREQ(output.name().CStr(), "U1");
    EXPECT_THROW(output.data(), odb_Exception);
}

TEST_F(FieldReading, OneReadServesEveryAccessor) {
    odb_Odb& odb = open(twoFields());
    const odb_FieldOutput& field = fieldAt(odb, 0);
    const odb_Set& set = odb.rootAssembly().instances()["PART-1-1"].elementSets()["ALL"];
    EXPECT_FLOAT_EQ(firstDatum(field), 10.0f);
    EXPECT_FLOAT_EQ(field.bulkDataBlocks()[0].data()[1], 11.0f);
    EXPECT_EQ(field.bulkDataBlocks()[0].elementLabels()[1], 2);
    EXPECT_FLOAT_EQ(field.bulkDataBlocks()[0].mises()[0], 0.0f);
    EXPECT_EQ(field.values()[1].elementLabel(), 2);
    EXPECT_EQ(field.getSubset(set).values().size(), 2);
    EXPECT_EQ(field.getSubset(set).bulkDataBlocks()[0].length(), 2);
    // A single read serves data, labels, Mises, the values and both subset accessors.
    EXPECT_EQ(odb_probe::fieldDataReads(), 1);
}

TEST_F(FieldReading, ReadingTheNextFieldReleasesThePreviousOne) {
    odb_Odb& odb = open(twoFields());
    const odb_FieldOutput& a = fieldAt(odb, 0);
    const odb_FieldOutput& b = fieldAt(odb, 1);
    firstDatum(a);
    firstDatum(a);
    EXPECT_EQ(odb_probe::fieldDataReads(), 1);
    firstDatum(b);
    EXPECT_EQ(odb_probe::fieldDataReads(), 2);
    // Reading B released A's arrays, so A needs a third read.
    EXPECT_FLOAT_EQ(firstDatum(a), 10.0f);
    EXPECT_EQ(odb_probe::fieldDataReads(), 3) << "A's data outlived the read of B";
}

TEST_F(FieldReading, HeldHandlesKeepTheirData) {
    odb_Odb& odb = open(twoFields());
    const odb_FieldOutput& a = fieldAt(odb, 0);
    const odb_FieldOutput& b = fieldAt(odb, 1);
    {
        // `held` keeps A's data alive through the read of B. While it exists, A's accessors reuse
        // that data instead of reading again.
        const odb_FieldBulkData held = a.bulkDataBlocks()[0];
        const float* data = held.data();
        firstDatum(b);
        EXPECT_EQ(odb_probe::fieldDataReads(), 2);
        EXPECT_FLOAT_EQ(data[1], 11.0f);
        EXPECT_FLOAT_EQ(firstDatum(a), 10.0f);
        EXPECT_EQ(odb_probe::fieldDataReads(), 2)
            << "A was read again while a block of it was held";
    }
    // B is still the last field read, so this costs nothing. A was released when `held` went out
    // of scope, so A reads again.
    firstDatum(b);
    EXPECT_EQ(odb_probe::fieldDataReads(), 2);
    firstDatum(a);
    EXPECT_EQ(odb_probe::fieldDataReads(), 3);
}

// On more than one core the next field output is read ahead while the one
// before is worked on. Its damage must surface only when it is asked for,
// with the message of a plain read, and nothing may reach standard error.
TEST_F(FieldReading, DamagedNextFieldFailsOnlyWhenAskedFor) {
    const std::string path = dir_.file("damaged.odb");
    dir_.writeDatabase("damaged.odb", twoFields());
    // Only B's data is removed, so A reads cleanly and any failure belongs to B.
    Hdf5Tamper(path).remove("/steps/0/frames/0/fieldOutputs/1/blocks/0/data");
    testing::internal::CaptureStderr();
    // This database never asks for B. Even if B is read ahead while A is worked on, closing must
    // not throw.
    odb_Odb& neverAsked = openOdb(path.c_str());
    EXPECT_FLOAT_EQ(firstDatum(fieldAt(neverAsked, 0)), 10.0f);
    EXPECT_NO_THROW(neverAsked.close());
    odb_Odb& asked = openOdb(path.c_str());
    EXPECT_FLOAT_EQ(firstDatum(fieldAt(asked, 0)), 10.0f);
    const std::string afterA = messageOf([&] { firstDatum(fieldAt(asked, 1)); });
    // `plain` reads B first, with no A before it. This gives the message of an ordinary read to
    // compare the read-ahead message against.
    odb_Odb& plain = openOdb(path.c_str());
    const std::string alone = messageOf([&] { firstDatum(fieldAt(plain, 1)); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(alone, path + ": /steps/0/frames/0/fieldOutputs/1/blocks/0/data: missing");
    EXPECT_EQ(afterA, alone);
}

TEST_F(FieldReading, HistorySamplesAreReadOnDemand) {
    odbw::Database database = twoFields();
    // The empty middle sample checks that a zero-length sample keeps its place between the others.
    database.steps[0].historyRegions[0].outputs[0].samples = {{1.0f, 2.0f}, {}, {3.0f}};
    odb_Odb& odb = open(database);
    const odb_SequenceSequenceFloat samples =
        odb.steps().at(0).second.historyRegions()["Node 1"].historyOutputs()["U1"].data();
    ASSERT_EQ(samples.size(), 3);
    EXPECT_EQ(samples[0].size(), 2);
    EXPECT_EQ(samples[1].size(), 0);
    EXPECT_FLOAT_EQ(samples[2][0], 3.0f);
}
