/*
 * Tests getSubset on field outputs against each kind of set the database holds: assembly element
 * and node sets, an instance's own set, and part sets that reach every instance of the part.
 * model() builds one frame with an element-based stress field S over three instances and a nodal
 * field U over two. rowsOf flattens a field's values into "instance:label" strings, so each case
 * compares row lists. The Subsets fixture opens that database in SetUp and reaches fields, the
 * root assembly and part sets through it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_fixture.h"

namespace {

using Rows = std::vector<std::string>;

// Element-based block: `elements` elements of two integration points each;
// the value of a row is 100 × its element label + its integration point.
odbw::Block elementBlock(const std::string& instance, const std::vector<int>& elements) {
    odbw::Block block;
    block.instance = instance;
    block.baseElementType = "B31";
    block.width = 1;
    block.numberOfElements = static_cast<int>(elements.size());
    for (int element : elements)
        for (int ip = 1; ip <= 2; ++ip) {
            block.elementLabels.push_back(element);
            block.integrationPoints.push_back(ip);
            // For element 2, point 1 this gives 100 × 2 + 1 = 201, the value the block test later
            // reads back.
            block.data.push_back(static_cast<float>(100 * element + ip));
        }
    block.length = static_cast<int>(block.data.size());
    return block;
}

// Nodal block in double precision: position 1 with node labels, precision 1 filling dataDouble,
// and each node's value its label / 10, so node 3 holds 0.3.
odbw::Block nodalBlock(const std::string& instance, const std::vector<int>& nodes) {
    odbw::Block block;
    block.position = 1;
    block.instance = instance;
    block.width = 1;
    block.precision = 1;
    for (int node : nodes) {
        block.nodeLabels.push_back(node);
        block.dataDouble.push_back(node / 10.0);
    }
    // One row per node here, whereas elementBlock gives each element two rows.
    block.length = static_cast<int>(nodes.size());
    return block;
}

odbw::Database model() {
    odbw::FieldOutput stress;
    stress.name = "S";
    stress.description = "Stress components";
    stress.type = 2;
    stress.componentLabels = {"S11"};
    stress.validInvariants = {4};
    stress.locations = {3};
    stress.blocks = {elementBlock("BEAM-1", {1, 2}), elementBlock("BEAM-2", {1, 2}),
                     elementBlock("PLATE-1", {1})};
    odbw::FieldOutput displacement;
    displacement.name = "U";
    displacement.type = 2;
    displacement.blocks = {nodalBlock("BEAM-1", {1, 2, 3}), nodalBlock("BEAM-2", {1, 2, 3})};
    // oneFrameDatabase puts both fields in the single frame of Step-1; its default part and
    // instance are replaced below.
    odbw::Database database = oneFrameDatabase({stress, displacement});

    odbw::Assembly& assembly = database.assembly;
    // MIXED names BEAM-2 element 2 twice and after element 1, and names PLATE-1 element 99, which
    // no block holds; the expected rows show block order, one row per stored row, and absent
    // labels ignored.
    assembly.elementSets = {{"MIXED", {{"BEAM-2", {2, 1, 2}}, {"BEAM-1", {2}}, {"PLATE-1", {99}}}},
                            {"NOWHERE", {{"BEAM-1", {99}}, {"PLATE-1", {7}}}}};
    assembly.nodeSets = {{"ENDS", {{"BEAM-1", {3, 1}}}}};
    odbw::Instance beam1{"BEAM-1", "BEAM", {}, {}};
    // OWN names element 2 both under the empty instance name and under BEAM-2; the test expects
    // both to mean this instance and yield its rows once.
    odbw::Instance beam2{"BEAM-2", "BEAM", {{"OWN", {{"", {2}}, {"BEAM-2", {2}}}}}, {}};
    odbw::Instance plate{"PLATE-1", "PLATE", {}, {}};
    assembly.instances = {beam1, beam2, plate};
    // Part BEAM's sets use the empty instance name and are expected to reach both BEAM-1 and
    // BEAM-2; PLATE has no sets.
    database.parts = {{"BEAM", {{"EVERY", {{"", {1}}}}}, {{"TIP", {{"", {3}}}}}},
                      {"PLATE", {}, {}}};
    return database;
}

Rows rowsOf(const odb_FieldOutput& field) {
    Rows rows;
    const odb_SequenceFieldValue values = field.values();
    for (int i = 0; i < values.size(); ++i) {
        const odb_FieldValue v = values[i];
        // A negative element label is taken as no element label, and the node label is used
        // instead, so one helper serves both S and U.
        const int label = v.elementLabel() >= 0 ? v.elementLabel() : v.nodeLabel();
        rows.push_back(std::string(v.instanceName().CStr()) + ":" + std::to_string(label));
    }
    return rows;
}

}  // namespace

class Subsets : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // The reference from open is kept so that every helper below reaches the same database.
        odb_ = &open(model());
    }
    const odb_FieldOutput& field(const char* name) {
        // steps().at(0) yields a pair whose second member is the step; its first frame holds both
        // fields.
        return odb_->steps().at(0).second.frames()[0].fieldOutputs()[name];
    }
    odb_Assembly& assembly() { return odb_->rootAssembly(); }
    const odb_Set& partSet(const char* part, const char* set, bool elements) {
        odb_Part& owner = odb_->parts()[part];
        // `elements` chooses between the part's element sets and its node sets.
        return elements ? owner.elementSets()[set] : owner.nodeSets()[set];
    }
    odb_Odb* odb_ = nullptr;
};

TEST_F(Subsets, RowsOfEachKindOfSet) {
    const struct {
        const char* what;
        const char* field;
        odb_Set set;
        Rows rows;
    } cases[] = {
        {"assembly element set, in block and row order, each row once",
         "S",
         assembly().elementSets()["MIXED"],
         {"BEAM-1:2", "BEAM-1:2", "BEAM-2:1", "BEAM-2:1", "BEAM-2:2", "BEAM-2:2"}},
        {"assembly node set", "U", assembly().nodeSets()["ENDS"], {"BEAM-1:1", "BEAM-1:3"}},
        {"instance set: \"\" and its own name both stand for the instance",
         "S",
         assembly().instances()["BEAM-2"].elementSets()["OWN"],
         {"BEAM-2:2", "BEAM-2:2"}},
        {"part element set, every instance of the part",
         "S",
         partSet("BEAM", "EVERY", true),
         {"BEAM-1:1", "BEAM-1:1", "BEAM-2:1", "BEAM-2:1"}},
        {"part node set, every instance of the part",
         "U",
         partSet("BEAM", "TIP", false),
         {"BEAM-1:3", "BEAM-2:3"}},
        {"a set that meets nothing", "S", assembly().elementSets()["NOWHERE"], {}},
        {"node set against element-based data", "S", assembly().nodeSets()["ENDS"], {}},
        {"element set against nodal data", "U", assembly().elementSets()["MIXED"], {}},
    };
    // Cases that expect no rows also check that the subset keeps no empty block.
    for (const auto& c : cases) {
        const odb_FieldOutput subset = field(c.field).getSubset(c.set);
        EXPECT_EQ(rowsOf(subset), c.rows) << c.what;
        if (c.rows.empty()) {
            EXPECT_EQ(subset.bulkDataBlocks().size(), 0) << c.what;
        }
    }
}

TEST_F(Subsets, OwnBlocksHoldTheRestrictedRows) {
    const odb_FieldOutput subset = field("S").getSubset(assembly().elementSets()["MIXED"]);
    const odb_SequenceFieldBulkData blocks = subset.bulkDataBlocks();
    // MIXED keeps BEAM-1 element 2 and BEAM-2 elements 1 and 2; PLATE-1's only element, 1, is not
    // named, so its block goes.
    ASSERT_EQ(blocks.size(), 2) << "the block of PLATE-1 has no row left";
    EXPECT_STREQ(blocks[0].instanceName().CStr(), "BEAM-1");
    EXPECT_EQ(blocks[0].length(), 2);
    EXPECT_EQ(blocks[0].numberOfElements(), 1);
    // BEAM-1 element 2 keeps its two points: 100 × 2 + 1 = 201 and 100 × 2 + 2 = 202.
    EXPECT_FLOAT_EQ(blocks[0].data()[0], 201.0f);
    EXPECT_FLOAT_EQ(blocks[0].data()[1], 202.0f);
    EXPECT_EQ(blocks[0].elementLabels()[1], 2);
    EXPECT_EQ(blocks[0].integrationPoints()[1], 2);
    EXPECT_EQ(blocks[1].length(), 4);
    EXPECT_EQ(blocks[1].numberOfElements(), 2);
    EXPECT_STREQ(blocks[1].baseElementType().CStr(), "B31");
    // Row 3 of BEAM-2's block is element 2, point 2, whose S11 is 202; the test expects Mises to
    // equal it for a field whose only component is labelled S11.
    EXPECT_FLOAT_EQ(blocks[1].mises()[3], 202.0f) << "the label S11 carries the 11 component";

    // TIP is node 3 of part BEAM, so each BEAM instance keeps one row, and BEAM-2's block holds 3
    // / 10 = 0.3.
    const odb_FieldOutput nodal = field("U").getSubset(partSet("BEAM", "TIP", false));
    const odb_SequenceFieldBulkData nodalBlocks = nodal.bulkDataBlocks();
    ASSERT_EQ(nodalBlocks.size(), 2);
    EXPECT_DOUBLE_EQ(nodalBlocks[1].dataDouble()[0], 0.3);
    EXPECT_EQ(nodalBlocks[1].nodeLabels()[0], 3);
    // A nodal block is expected to give a null element-label array, not an empty one.
    EXPECT_EQ(nodalBlocks[1].elementLabels(), nullptr);
    // values() runs across the blocks in order, so index 1 is BEAM-2's node 3.
    EXPECT_DOUBLE_EQ(nodal.values()[1].dataDouble()[0], 0.3);
}

TEST_F(Subsets, KeepTheFieldsMetadata) {
    // Even a subset with no rows keeps the field's name, description, type, labels, invariants and
    // locations.
    const odb_FieldOutput subset = field("S").getSubset(assembly().elementSets()["NOWHERE"]);
    EXPECT_STREQ(subset.name().CStr(), "S");
    EXPECT_STREQ(subset.description().CStr(), "Stress components");
    EXPECT_EQ(subset.type(), odb_Enum::SCALAR);
    EXPECT_STREQ(subset.componentLabels()[0].CStr(), "S11");
    EXPECT_TRUE(subset.validInvariants().isMember(odb_Enum::MISES));
    EXPECT_EQ(subset.locations()[0].position(), odb_Enum::INTEGRATION_POINT);
}

TEST_F(Subsets, ASubsetOfASubsetMeetsBothSets) {
    const odb_FieldOutput mixed = field("S").getSubset(assembly().elementSets()["MIXED"]);
    // EVERY names element 1 of each BEAM instance; MIXED holds only element 2 of BEAM-1, so just
    // BEAM-2 element 1 remains.
    const odb_FieldOutput both = mixed.getSubset(partSet("BEAM", "EVERY", true));
    EXPECT_EQ(rowsOf(both), (Rows{"BEAM-2:1", "BEAM-2:1"}));
    // BEAM-1's block, left with no rows, is dropped.
    EXPECT_EQ(both.bulkDataBlocks().size(), 1);
}
