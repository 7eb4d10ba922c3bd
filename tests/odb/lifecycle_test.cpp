/*
 * Tests how the API starts and ends. Opening a database or checking an upgrade fails outside a
 * started API, and the probes count start and end calls. Finalizing releases every open database,
 * so handles kept after that can no longer read from it. Closing a database keeps data that was
 * already read. withOneNodalField writes one field holding a single nodal value of 3.0.
 */
#include <gtest/gtest.h>

#include <string>

#include "api_fixture.h"
#include "odb_Probe.h"

namespace {

std::string messageOf(const nex_Exception& e) { return e.message().CStr(); }

odbw::Database withOneNodalField() {
    odbw::Block block;
    block.length = 1;
    block.width = 1;
    block.data = {3.0f};
    block.nodeLabels = {1};
    odbw::FieldOutput field;
    field.name = "U";
    field.blocks = {block};
    return oneFrameDatabase({field});
}

}  // namespace

// Before any start, the error names the file it was given. After a start followed by an end,
// opening a database and checking or running an upgrade all throw again.
TEST(Lifecycle, OpeningNeedsTheApiStarted) {
    const ScratchDir dir;
    try {
        openOdb("never-started.odb");
        FAIL() << "openOdb before the start";
    } catch (const odb_Exception& e) {
        EXPECT_NE(messageOf(e).find("never-started.odb"), std::string::npos) << messageOf(e);
    }
    odb_initializeAPI();
    odb_finalizeAPI();
    EXPECT_THROW(openWritten(dir, withOneNodalField()), odb_Exception);
    EXPECT_THROW(isUpgradeRequiredForOdb("after-the-end.odb"), odb_Exception);
    EXPECT_THROW(upgradeOdb("after-the-end.odb", "upgradedOdb"), odb_Exception);
}

// The probe counts accumulate across tests, so the checks compare against the counts read at the
// start. Each finalize call is counted, the second one included, while each base count rises by
// one only.
TEST(Lifecycle, ProbesCountEveryCall) {
    const int starts = odb_probe::initializeCalls();
    const int ends = odb_probe::finalizeCalls();
    const int baseStarts = odb_probe::baseInitializeCalls();
    const int baseEnds = odb_probe::baseFinalizeCalls();
    odb_initializeAPI();
    ZMTStsStdB_initialize(1);
    ZMTStsStdB_finalize(1);
    odb_finalizeAPI();
    odb_finalizeAPI();
    EXPECT_EQ(odb_probe::initializeCalls(), starts + 1);
    EXPECT_EQ(odb_probe::finalizeCalls(), ends + 2);
    EXPECT_EQ(odb_probe::baseInitializeCalls(), baseStarts + 1);
    EXPECT_EQ(odb_probe::baseFinalizeCalls(), baseEnds + 1);
}

TEST(Lifecycle, TheEndReleasesEveryDatabase) {
    const ScratchDir dir;
    odb_initializeAPI();
    // No field data has been read from any file before the first open.
    EXPECT_EQ(odb_probe::fieldDataReads(), 0);
    odb_Odb& odb = openWritten(dir, withOneNodalField());
    EXPECT_STREQ(odb.name().CStr(), "fields");
    const odb_FieldOutput field = firstField(odb);
    const odb_SequenceFieldValue values = field.values();
    odb_finalizeAPI();
    // The handles outlive the database, but they can no longer read from it.
    EXPECT_EQ(values.size(), 1);
    EXPECT_THROW(values[0].data(), odb_Exception);
}

TEST(Lifecycle, CloseReleasesTheFileButKeepsHeldData) {
    const ScratchDir dir;
    odb_initializeAPI();
    odb_Odb& odb = openWritten(dir, withOneNodalField());
    // The value is read before the close; its 3.0 is still there after the close and after the
    // end, and the database's name stays readable after the close.
    const odb_FieldValue held = firstField(odb).values()[0];
    EXPECT_FLOAT_EQ(held.data()[0], 3.0f);
    odb.close();
    EXPECT_FLOAT_EQ(held.data()[0], 3.0f);
    EXPECT_STREQ(odb.name().CStr(), "fields");
    odb_finalizeAPI();
    EXPECT_FLOAT_EQ(held.data()[0], 3.0f);
}
