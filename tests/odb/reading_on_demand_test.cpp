/*
 * Checks, through a log of recorded reads, which arrays of a field output the reader takes from
 * storage and when. Each bulk-data accessor reads only its own array, and nothing when the block
 * lacks it. Subsets read nothing until values are asked for, then read every stored array at once.
 * A subset of a closed database throws when asked. The next field output is read ahead only when a
 * second core is available. model() supplies an element field E and a nodal field N;
 * openRecorded() opens a fresh copy with a new ReadLog, and OneCore pins the thread to one CPU.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "odb_Probe.h"
#include "recorded_reads.h"
#include "storage.h"

namespace {

using odb_detail::kElementLabels;
using odb_detail::kIntegrationPoints;
using odb_detail::kNodeLabels;
using odb_detail::kValues;

// Two elements with two integration points each: rows (1,1), (1,2), (2,1), (2,2), one value per
// row.
odbw::Block elementBlock() {
    odbw::Block block;
    block.instance = "PART-1-1";
    block.baseElementType = "C3D8";
    block.width = 1;
    block.numberOfElements = 2;
    block.length = 4;
    block.data = {1, 2, 3, 4};
    block.elementLabels = {1, 1, 2, 2};
    block.integrationPoints = {1, 2, 1, 2};
    return block;
}

// A nodal block at position 1 with node labels and no element labels or integration points.
odbw::Block nodalBlock() {
    odbw::Block block;
    block.position = 1;
    block.instance = "PART-1-1";
    block.width = 1;
    block.length = 3;
    block.data = {5, 6, 7};
    block.nodeLabels = {1, 2, 3};
    return block;
}

// locations holds the block's own position, so the field lists exactly the location of its one
// block.
odbw::FieldOutput field(const char* name, odbw::Block block) {
    odbw::FieldOutput output;
    output.name = name;
    output.description = name;
    output.type = 2;
    output.validInvariants = {4};
    output.locations = {block.position};
    output.blocks = {std::move(block)};
    return output;
}

/// Element field "E" (field 0), nodal field "N" (field 1), and a set of each kind.
odbw::Database model() {
    odbw::Database database =
        oneFrameDatabase({field("E", elementBlock()), field("N", nodalBlock())});
    // Instance PART-1-1 has element set FIRST holding element 1 and node set END holding node 3;
    // the subset of E by FIRST is element 1's two rows.
    database.assembly.instances = {
        {"PART-1-1", "PART-1", {{"FIRST", {{"", {1}}}}}, {{"END", {{"", {3}}}}}}};
    database.parts = {{"PART-1", {}, {}}};
    return database;
}

class ReadingOnDemand : public ApiTest {
protected:
    // Writes the model to a new file, numbered by a static counter, and replaces log_, so log_
    // records only the latest open. ::openRecorded is the free function, not this member.
    odb_Odb& openRecorded() {
        static int written = 0;
        const std::string name = "recorded-" + std::to_string(++written) + ".odb";
        log_ = std::make_shared<ReadLog>();
        return ::openRecorded(dir_, name, model(), log_);
    }
    static const odb_FieldOutput& fieldOf(odb_Odb& odb, int index) {
        return odb.steps().at(0).second.frames()[0].fieldOutputs().at(index).second;
    }
    static const odb_Set& setOf(odb_Odb& odb, bool elements) {
        auto& instance = odb.rootAssembly().instances()["PART-1-1"];
        return elements ? instance.elementSets()["FIRST"] : instance.nodeSets()["END"];
    }
    std::shared_ptr<ReadLog> log_;
};

// Whether a block has labels of a kind is known from the structure: asking
// for an array the block lacks reads nothing, and each array is read alone.
TEST_F(ReadingOnDemand, EachAccessorReadsOnlyItsArray) {
    const struct {
        const char* what;
        int field;
        std::function<bool(const odb_FieldBulkData&)> ask;  // whether it gave an array
        // The reads expected in the log for that field, as pairs of field index and array flags;
        // no entries means the accessor must read nothing.
        Reads reads;
    } cases[] = {
        {"data", 0, [](const odb_FieldBulkData& b) { return b.data() != nullptr; }, {{0, kValues}}},
        {"mises",
         0,
         [](const odb_FieldBulkData& b) { return b.mises() != nullptr; },
         {{0, kValues}}},
        {"element labels",
         0,
         [](const odb_FieldBulkData& b) { return b.elementLabels() != nullptr; },
         {{0, kElementLabels}}},
        {"integration points",
         0,
         [](const odb_FieldBulkData& b) { return b.integrationPoints() != nullptr; },
         {{0, kIntegrationPoints}}},
        {"node labels of element data",
         0,
         [](const odb_FieldBulkData& b) { return b.nodeLabels() != nullptr; },
         {}},
        {"node labels",
         1,
         [](const odb_FieldBulkData& b) { return b.nodeLabels() != nullptr; },
         {{1, kNodeLabels}}},
        {"element labels of nodal data",
         1,
         [](const odb_FieldBulkData& b) { return b.elementLabels() != nullptr; },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        odb_Odb& odb = openRecorded();
        const odb_FieldBulkData block = fieldOf(odb, c.field).bulkDataBlocks()[0];
        EXPECT_EQ(c.ask(block), !c.reads.empty());
        // The second call must read nothing more, since the log must still hold one read at most.
        EXPECT_EQ(c.ask(block), !c.reads.empty()) << "asked twice";
        odb.close();
        // Compared after close so any read ahead has ended; of() keeps only this field's reads, so
        // a read ahead of the other field does not count.
        EXPECT_EQ(log_->of(c.field), c.reads);
    }
}

TEST_F(ReadingOnDemand, ASubsetReadsNothingUntilItsValuesAreAsked) {
    odb_Odb& odb = openRecorded();
    const odb_FieldOutput& elements = fieldOf(odb, 0);
    const odb_FieldOutput subset = elements.getSubset(setOf(odb, true));
    const odb_FieldOutput ofSubset = subset.getSubset(setOf(odb, true));
    const odb_FieldOutput nodal = fieldOf(odb, 1).getSubset(setOf(odb, false));
    EXPECT_STREQ(subset.name().CStr(), "E");
    // Three subsets and a name query have read no array of either field.
    EXPECT_TRUE(log_->taken().empty());
    EXPECT_EQ(odb_probe::fieldDataReads(), 0);

    EXPECT_EQ(ofSubset.values().size(), 2);
    EXPECT_EQ(log_->of(0), (Reads{{0, kValues | kElementLabels | kIntegrationPoints}}))
        << "every array the field output stores, in one read";
    EXPECT_EQ(odb_probe::fieldDataReads(), 1);
    EXPECT_EQ(subset.bulkDataBlocks()[0].length(), 2);
    EXPECT_EQ(subset.values()[1].integrationPoint(), 2);
    // The subset of a subset made the one read, and the subset asked after it reuses those arrays.
    EXPECT_EQ(odb_probe::fieldDataReads(), 1) << "the subsets share the field output's arrays";
    odb.close();
    const Reads nodalReads = log_->of(1);
    EXPECT_TRUE(nodalReads.empty() || nodalReads == (Reads{{1, kValues}}))
        << "the nodal subset was never asked for values: at most the read ahead read its field "
           "output";
}

TEST_F(ReadingOnDemand, ASubsetOfAClosedDatabaseRaisesWhenAsked) {
    odb_Odb& odb = openRecorded();
    const odb_FieldOutput& elements = fieldOf(odb, 0);
    const odb_Set set = setOf(odb, true);
    odb.close();
    // getSubset on a closed database does not throw by itself; only asking for values does, and
    // even then nothing is read.
    const odb_FieldOutput subset = elements.getSubset(set);
    EXPECT_THROW(subset.values(), odb_Exception);
    EXPECT_TRUE(log_->taken().empty());
}

/// Limits the calling thread to one of its cores while it lives.
class OneCore {
public:
    // Saves the current affinity mask, keeps only its lowest-numbered CPU, and restricts the
    // calling thread to that one until the destructor restores the mask.
    OneCore() {
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof saved_, &saved_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t saved_;
};

// The close waits for a read ahead, so after it the log holds every read.
TEST_F(ReadingOnDemand, TheNextFieldIsReadAheadOnlyWhereThereIsACoreForIt) {
    {
        OneCore one;
        odb_Odb& odb = openRecorded();
        EXPECT_NE(fieldOf(odb, 0).bulkDataBlocks()[0].data(), nullptr);
        odb.close();
        // With one core, reading field 0 reads its values and nothing of field 1.
        EXPECT_EQ(log_->taken(), (Reads{{0, kValues}}));
    }
    cpu_set_t cores;
    // Skips only after the one-core half has run, so that half runs on every machine.
    if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) < 2)
        GTEST_SKIP() << "one core only: no read ahead to see";
    odb_Odb& odb = openRecorded();
    EXPECT_NE(fieldOf(odb, 0).bulkDataBlocks()[0].data(), nullptr);
    odb.close();
    // With two cores, reading field 0's values reads field 1's values ahead as well.
    EXPECT_EQ(log_->taken(), (Reads{{0, kValues}, {1, kValues}}))
        << "the read ahead reads the values only";
}

}  // namespace
