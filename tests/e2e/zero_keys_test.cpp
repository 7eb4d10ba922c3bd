// The key list written in place of field statistics when values are off.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"

namespace {

/// A block of two integration-point rows on elements 1 and 2 of PART-1-1.
odbw::Block block(int type, int width) {
    // Each block holds two rows of `width` components, every value 1.0, so block(5, 6) carries 12
    // values. The expected key lines still end in 0, not 1.
    return makeBlock(type, width, std::vector<double>(2 * width, 1.0), 0, 2);
}

odbw::FieldOutput field(const std::string& name, int type, std::vector<std::string> labels,
                        std::vector<odbw::Block> blocks) {
    // The labels are set after makeField, so the ones passed here replace whatever it gave. The LE
    // rows depend on this to choose which component groups appear.
    odbw::FieldOutput result = makeField(name, type, std::move(blocks));
    result.componentLabels = std::move(labels);
    return result;
}

// The field is named exactly "S", has type 5 and one six-wide type-5 block. The codes in
// `validInvariants` choose which invariant groups the set pass writes. The row
// OnlyValidInvariantsInTableOrder shows that their order here does not change the output order.
odbw::FieldOutput stressField(std::vector<int> validInvariants) {
    odbw::FieldOutput result = makeField("S", 5, {block(5, 6)});
    result.validInvariants = std::move(validInvariants);
    return result;
}

/// The one-frame database of `fields` with the element set "Top" of elements
/// 1 and 2 of PART-1-1 in the root assembly.
odbw::Database fieldDatabase(std::vector<odbw::FieldOutput> fields) {
    odbw::Database database = oneFrameDatabase(std::move(fields));
    // Elements 1 and 2 match the rows made by block(), so a field with rows in them gets a second
    // run of lines keyed with "Top", after its whole-field lines.
    database.assembly.elementSets.push_back({"Top", {{"PART-1-1", {1, 2}}}});
    return database;
}

/// The zero lines of the groups named by `quantities` ("" for the plain group),
/// each with the statistics `stats`, in the order given.
std::string zeroGroups(const std::string& prefix, const std::vector<std::string>& quantities,
                       const std::vector<std::string>& stats) {
    // Quantity is the outer loop, so all the stats of one group come together. For example,
    // zeroGroups("P", {"mag", ""}, {"max"}) gives "P__mag__max\t0\n" and then "P__max\t0\n".
    std::string lines;
    for (const std::string& quantity : quantities)
        for (const std::string& stat : stats)
            lines += prefix + (quantity.empty() ? "" : "__" + quantity) + "__" + stat + "\t0\n";
    return lines;
}

// ENGINEERING_MAX and ENGINEERING_MIN each add their own stat after max and min. The PEEQ row,
// which has only ENGINEERING_MAX, gets max, min and enggmax. kMaxMin serves configs with neither.
const std::vector<std::string> kAllStats = {"max", "min", "enggmax", "enggmin"};
const std::vector<std::string> kMaxMin = {"max", "min"};
// This is the fixed order in which invariant groups are written. Mises is left out because it
// follows them, and it also appears on the whole-field pass.
const std::vector<std::string> kAllInvariants = {"tresca",
                                                 "press",
                                                 "inv3",
                                                 "maxprincipal",
                                                 "midprincipal",
                                                 "minprincipal",
                                                 "maxinplaneprincipal",
                                                 "mininplane_principal",
                                                 "outofplane_principal"};

// The run must end with status 0, write nothing to standard error and leave paramsdone.txt beside
// params.txt, whose text is returned.
std::string zeroLines(const odbw::Database& database, std::vector<std::string> config) {
    ScratchDir dir;
    // The two fixed keywords go ahead of each row's own, which is why ZeroKeysCase::config lists
    // only what follows them.
    config.insert(config.begin(), {"EXTRACT_FIELD", "DO_NOT_COMPUTE_VALUES"});
    RunResult run = runOn(dir, database, config);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.exists("paramsdone.txt"));
    return dir.read("params.txt");
}

// These are the key prefixes for the whole-field pass and for the pass over set Top, whose name
// sits between the frame and the field.
const std::string kWhole = "Step_1__Frame_1__S";
const std::string kTop = "Step_1__Frame_1__Top__S";
const std::vector<std::string> kStressConfig = {"TENSOR_INVARIANTS", "ENGINEERING_MAX",
                                                "ENGINEERING_MIN"};

/// Stress-like fields whose names are near "S" but not it.
std::vector<odbw::FieldOutput> nearlyS() {
    // Each field has valid invariants and a six-wide tensor block like S, so only its name keeps
    // the invariant groups away.
    std::vector<odbw::FieldOutput> fields;
    for (const char* name : {"s", "S1", "S-"}) {
        fields.push_back(stressField({1, 5}));
        fields.back().name = name;
    }
    return fields;
}

// Each field gets only the mises group with max and min, first for the whole field and then for
// Top. The name "S-" is keyed as "S_", just as "UR Q" becomes "UR_Q" below.
std::string nearlySLines() {
    std::string expected;
    for (const char* name : {"s", "S1", "S_"})
        expected += zeroGroups(std::string("Step_1__Frame_1__") + name, {"mises"}, kMaxMin) +
                    zeroGroups(std::string("Step_1__Frame_1__Top__") + name, {"mises"}, kMaxMin);
    return expected;
}

/// A vector block first, then a scalar one of its own labels.
odbw::FieldOutput vectorThenScalar() {
    // The field is declared type 2 and its second block is scalar, yet only the mag group is
    // expected. The first block, a three-wide vector, decides the groups.
    odbw::FieldOutput mixed = field("RF", 2, {"RF1", "RF2", "RF3"}, {block(3, 3), block(2, 1)});
    mixed.blocks[1].ownComponentLabels = true;
    return mixed;
}

/// A stress field whose one block lies outside the set "Top".
odbw::FieldOutput stressOutsideTop() {
    // Elements 7 and 8 lie outside Top's 1 and 2, so only the whole-field mises lines appear.
    odbw::FieldOutput elsewhere = stressField({5});
    elsewhere.blocks[0].elementLabels = {7, 8};
    return elsewhere;
}

// `params` is the exact text that params.txt must hold. `name` becomes the test's name suffix.
struct ZeroKeysCase {
    const char* name;
    std::vector<odbw::FieldOutput> fields;
    std::vector<std::string> config;  // after EXTRACT_FIELD and DO_NOT_COMPUTE_VALUES
    std::string params;
};

// This makes gtest print a failing row by its name rather than as the struct's raw bytes.
void PrintTo(const ZeroKeysCase& zeroKeysCase, std::ostream* out) { *out << zeroKeysCase.name; }

class ZeroKeysTest : public testing::TestWithParam<ZeroKeysCase> {};

TEST_P(ZeroKeysTest, KeysOfTheFieldOutputs) {
    EXPECT_EQ(zeroLines(fieldDatabase(GetParam().fields), GetParam().config), GetParam().params);
}

// The name generator uses each row's name, so names must be unique, valid test identifiers. The
// rows show that tensor component groups come in the order 11, 22, 33, 12 whatever the label
// order. A tensor gets only mises without EXTRACT_FIELD_COMPONENTS. A vector writes max and min
// for mag and for each component before any component's engineering stats, so it is written out by
// hand. A field with no blocks writes nothing, not even mises.
INSTANTIATE_TEST_SUITE_P(
    Rows, ZeroKeysTest,
    testing::Values(
        ZeroKeysCase{"StressFieldGetsInvariantGroupsOnSetPassesOnly",
                     {stressField({1, 2, 3, 4, 5, 6, 7, 9, 10, 11})},
                     kStressConfig,
                     zeroGroups(kWhole, {"mises"}, kAllStats) +
                         zeroGroups(kTop, kAllInvariants, kAllStats) +
                         zeroGroups(kTop, {"mises"}, kAllStats)},
        ZeroKeysCase{
            "OnlyValidInvariantsInTableOrder",
            {stressField({11, 4, 1, 6})},
            kStressConfig,
            zeroGroups(kWhole, {"mises"}, kAllStats) +
                zeroGroups(kTop, {"press", "maxprincipal", "outofplane_principal", "mises"},
                           kAllStats)},
        ZeroKeysCase{"OnlyTheFieldNamedExactlySGetsInvariants",
                     nearlyS(),
                     {"TENSOR_INVARIANTS"},
                     nearlySLines()},
        ZeroKeysCase{"TensorComponentGroupsFollowPresentSlotsInFixedOrder",
                     {field("LE", 5, {"LE12", "LE33", "LE11", "LE22"}, {block(5, 4)})},
                     {"EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS"},
                     zeroGroups("Step_1__Frame_1__LE", {"mises", "11", "22", "33", "12"}, kMaxMin)},
        ZeroKeysCase{"TensorWithoutComponentsKeywordGetsMisesOnly",
                     {field("LE", 6, {"LE11", "LE22"}, {block(6, 2)})},
                     {"EXTRACT_ALL"},
                     zeroGroups("Step_1__Frame_1__LE", {"mises"}, kMaxMin)},
        ZeroKeysCase{
            "VectorWithComponentsGivesSixteenLines",
            {field("U", 3, {"U1", "U2", "U3"}, {block(3, 3)})},
            {"EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX", "ENGINEERING_MIN"},
            "Step_1__Frame_1__U__mag__max\t0\n"
            "Step_1__Frame_1__U__mag__min\t0\n"
            "Step_1__Frame_1__U__mag__enggmax\t0\n"
            "Step_1__Frame_1__U__mag__enggmin\t0\n"
            "Step_1__Frame_1__U__1__max\t0\n"
            "Step_1__Frame_1__U__1__min\t0\n"
            "Step_1__Frame_1__U__2__max\t0\n"
            "Step_1__Frame_1__U__2__min\t0\n"
            "Step_1__Frame_1__U__3__max\t0\n"
            "Step_1__Frame_1__U__3__min\t0\n"
            "Step_1__Frame_1__U__1__enggmax\t0\n"
            "Step_1__Frame_1__U__2__enggmax\t0\n"
            "Step_1__Frame_1__U__3__enggmax\t0\n"
            "Step_1__Frame_1__U__1__enggmin\t0\n"
            "Step_1__Frame_1__U__2__enggmin\t0\n"
            "Step_1__Frame_1__U__3__enggmin\t0\n"},
        ZeroKeysCase{"ScalarAndOtherTypesGetThePlainGroup",
                     {field("PEEQ", 2, {}, {block(2, 1)}),
                      field("UR Q", 4, {"Q1", "Q2", "Q3", "Q4"}, {block(4, 4)})},
                     {"EXTRACT_ALL", "ENGINEERING_MAX"},
                     "Step_1__Frame_1__PEEQ__max\t0\n"
                     "Step_1__Frame_1__PEEQ__min\t0\n"
                     "Step_1__Frame_1__PEEQ__enggmax\t0\n"
                     "Step_1__Frame_1__UR_Q__max\t0\n"
                     "Step_1__Frame_1__UR_Q__min\t0\n"
                     "Step_1__Frame_1__UR_Q__enggmax\t0\n"},
        ZeroKeysCase{"FirstBlockDecidesTheType",
                     {vectorThenScalar()},
                     {"EXTRACT_ALL"},
                     zeroGroups("Step_1__Frame_1__RF", {"mag"}, kMaxMin)},
        ZeroKeysCase{"NoBlockNoLine", {field("S", 5, {"S11"}, {})}, {"TENSOR_INVARIANTS"}, ""},
        ZeroKeysCase{"NoBlockInTheSetNoSetLine",
                     {stressOutsideTop()},
                     {"TENSOR_INVARIANTS"},
                     zeroGroups(kWhole, {"mises"}, kMaxMin)}),
    [](const testing::TestParamInfo<ZeroKeysCase>& info) { return info.param.name; });

}  // namespace
