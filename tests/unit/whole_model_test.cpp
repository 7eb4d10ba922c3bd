// Whole-model lines: the merge of the blocks, the spring rule, the three forms.

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "field_fixture.h"
#include "recorded_reads.h"
#include "release.h"
#include "statistics_values.h"
#include "whole_model.h"

namespace {

// These are codes for makeBlock and makeField: the field types, the two precisions, and an element
// count of zero for a node-based block. Other tests pass a count such as 1 or 3 for element-based
// blocks.
constexpr int kScalar = 2, kVector = 3, kTensor = 5;
constexpr int kSingle = 0, kDouble = 1;
constexpr int kNodal = 0;
// Each expected key starts with the step, frame and field name of the one-frame database, where
// the field is named F.
const std::string kPrefix = "Step_1__Frame_1__F";

class WholeModelTest : public ::testing::Test {
protected:
    // The tests set process-wide flags such as per, engg_max and the vector start values, so both
    // ends restore the program state.
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    /// The whole-model lines of `field` as the walk would write them.
    static std::string lines(const odbw::FieldOutput& field) {
        // A fresh database is built on each call, so the walk reads whatever flags were set just
        // before the call.
        OpenDatabase open(oneFrameDatabase({field}));
        odb_FieldOutput& output = open.field(field.name);
        std::ostringstream out;
        odbE_printFieldBulkDataCon(output.bulkDataBlocks(), out, "Step-1", 1, output.name(),
                                   output.validInvariants(), output.isComplex());
        return out.str();
    }
};

/// One line per statistic of `quantity` ("" for none), with its value text.
std::string group(const std::string& quantity,
                  const std::vector<std::pair<std::string, std::string>>& statistics) {
    std::string text;
    // An empty quantity drops its segment along with its double underscore, giving the scalar keys
    // such as Step_1__Frame_1__F__max.
    for (const auto& statistic : statistics)
        text += kPrefix + (quantity.empty() ? "" : "__" + quantity) + "__" + statistic.first +
                "\t" + statistic.second + "\n";
    return text;
}

// Only the text before each tab is kept, so tests can check which lines appear, and in what order,
// whatever their values.
std::string keysOf(const std::string& text) {
    std::istringstream in(text);
    std::string line, keys;
    while (std::getline(in, line)) keys += line.substr(0, line.find('\t')) + "\n";
    return keys;
}

/// Node-based scalar blocks of the given base element types; at 50 percent
/// the first gives 5, -2, 4, -1, the second 7, 2, 6, 3 and the third 3, -3,
/// 1, 0 (max, min, enggmax, enggmin).
odbw::FieldOutput scalarBlocks(const std::vector<std::string>& baseElementTypes) {
    const std::vector<double> values[3] = {{5, 4, -1, -2}, {7, 6, 3, 2}, {3, 1, 0, -3}};
    std::vector<odbw::Block> blocks;
    for (std::size_t i = 0; i < baseElementTypes.size(); ++i) {
        // The table has values for three blocks; the first is double precision and the rest
        // single.
        blocks.push_back(makeBlock(kScalar, 1, values[i], i == 0 ? kDouble : kSingle, kNodal));
        blocks.back().baseElementType = baseElementTypes[i];
    }
    return makeField(kScalar, blocks);
}

std::string scalarLines(const char* max, const char* min, const char* enggMax,
                        const char* enggMin) {
    return group("", {{"max", max}, {"min", min}, {"enggmax", enggMax}, {"enggmin", enggMin}});
}

// Each block picks its own values and the merge keeps the widest: max 7 from the second, min -2
// from the first, enggmax 6 as the larger of 4 and 6, and enggmin -1 as the smaller of -1 and 3.
TEST_F(WholeModelTest, BlocksMergeIntoTheWidestValues) {
    engg_max = engg_min = true;
    per = 50;
    EXPECT_EQ(lines(scalarBlocks({"C3D8", "C3D8"})), scalarLines("7", "-2", "6", "-1"));
}

TEST_F(WholeModelTest, ReleaseSpringBlocksAreLeftOutWhenTheFirstBlockHoldsSprings) {
    engg_max = engg_min = true;
    per = 50;
    const std::string first = scalarLines("5", "-2", "4", "-1");
    const std::string second = scalarLines("7", "2", "6", "3");
    const std::string firstTwo = scalarLines("7", "-2", "6", "-1");
    const std::string lastTwo = scalarLines("7", "-3", "6", "0");
    const std::string all = scalarLines("7", "-3", "6", "-1");
    // With the rule, only a first block of a SPRING type, matched case-sensitively, drops spring
    // blocks, and then every spring block goes. SPRING2, C3D8, C3D8 keeps the last two, giving max
    // 7, min -3, enggmax 6 and enggmin 0. When every block is a spring, none is dropped.
    const struct {
        std::vector<std::string> types;
        std::string withRule, withoutRule;
    } cases[] = {
        {{"C3D8", "SPRINGA"}, firstTwo, firstTwo},  // the first block decides
        {{"spring1", "C3D8"}, firstTwo, firstTwo},  // case-sensitive
        {{"SPRING2", "C3D8"}, second, firstTwo},
        {{"SPRING2", "C3D8", "C3D8"}, lastTwo, all},
        {{"SPRING2", "C3D8", "SPRINGA"}, second, all},
        {{"SPRING2", "SPRINGA", "SPRINGB"}, all, all},  // springs alone all count
        {{"SPRING2"}, first, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        // kHasSpringRule decides which of the two expectations holds in this build.
        EXPECT_EQ(lines(scalarBlocks(c.types)), kHasSpringRule ? c.withRule : c.withoutRule);
    }
}

TEST_F(WholeModelTest, ReleaseSpringBlocksLeaveTheComponentLinesToo) {
    extract_field_components = true;
    // Node-based single-precision blocks would let the springs' 9 run on.
    odbw::FieldOutput field = makeField(kVector, {makeBlock(kVector, 1, {9}, kSingle, kNodal),
                                                  makeBlock(kVector, 1, {2}, kSingle, kNodal)});
    field.blocks[0].baseElementType = "SPRINGA";
    // Width 1 fills only component 1, so components 2 and 3 print their start values: the lowest
    // double as max and the largest as min.
    const char* expected = kHasSpringRule ? "2" : "9";
    EXPECT_EQ(lines(field), group("mag", {{"max", expected}, {"min", "2"}}) +
                                group("1", {{"max", expected}, {"min", "2"}}) +
                                group("2", {{"max", "-1.79769e+308"}, {"min", "1.79769e+308"}}) +
                                group("3", {{"max", "-1.79769e+308"}, {"min", "1.79769e+308"}}));
}

TEST_F(WholeModelTest, AResultThatIsNotANumberChangesNothing) {
    engg_max = engg_min = true;
    per = 100;  // rank 4: past the two numbers of the first block
    const double nan = std::nan("");
    odbw::FieldOutput field =
        makeField(kScalar, {makeBlock(kScalar, 1, {nan, 1, nan, 2}, kDouble, kNodal),
                            makeBlock(kScalar, 1, {7, 6, 3, 2}, kDouble, kNodal)});
    // At rank 4 the second block {7, 6, 3, 2} gives its fourth largest, 2, as enggmax and its
    // fourth smallest, 7, as enggmin. The NaNs of the first block move none of these, nor max and
    // min.
    EXPECT_EQ(lines(field),
              group("", {{"max", "7"}, {"min", "1"}, {"enggmax", "2"}, {"enggmin", "7"}}));
}

TEST_F(WholeModelTest, EmptyBlockGivesTheStartValuesAndNoBlockNoLine) {
    // No block writes no line. An empty block writes the start values, including enggmax since
    // engg_max is on, while enggmin stays off.
    EXPECT_EQ(lines(makeField(kScalar, {})), "");
    engg_max = true;
    EXPECT_EQ(
        lines(makeField(kScalar, {makeBlock(kScalar, 1, {}, kDouble, kNodal)})),
        group("",
              {{"max", "-1.79769e+308"}, {"min", "1.79769e+308"}, {"enggmax", "-1.79769e+308"}}));
}

TEST_F(WholeModelTest, TensorLinesCarryMisesThenThePresentComponents) {
    extract_field_components = engg_max = true;
    // There is one element-based row, so every statistic of a quantity has the same value.
    odbw::FieldOutput field = makeField(kTensor, {makeBlock(kTensor, 3, {4, 2, 1}, kSingle, 1)});
    field.componentLabels = {"S11", "S22", "S12"};
    // Mises of s11 4, s22 2, s12 1: sqrt(0.5 (4 + 4 + 16) + 3) = sqrt(15).
    const std::string mises = "3.87298";
    EXPECT_EQ(lines(field), group("mises", {{"max", mises}, {"min", mises}, {"enggmax", mises}}) +
                                group("11", {{"max", "4"}, {"min", "4"}, {"enggmax", "4"}}) +
                                group("22", {{"max", "2"}, {"min", "2"}, {"enggmax", "2"}}) +
                                group("12", {{"max", "1"}, {"min", "1"}, {"enggmax", "1"}}));
    // Without components, only the Mises group is left.
    extract_field_components = false;
    EXPECT_EQ(lines(field), group("mises", {{"max", mises}, {"min", mises}, {"enggmax", mises}}));
}

TEST_F(WholeModelTest, ComponentGroupsGatherTheLabelsOfEveryTensorBlock) {
    extract_field_components = true;
    odbw::Block four = makeBlock(kTensor, 4, {1, 2, 3, 4}, kSingle, 1);
    four.ownComponentLabels = true;
    four.componentLabels = {"S11", "S22", "S33", "S12"};
    odbw::Block six = makeBlock(kTensor, 6, {1, 2, 3, 4, 5, 6}, kSingle, 1);
    const std::string keys =
        keysOf(group("mises", {{"max", ""}, {"min", ""}}) +
               group("11", {{"max", ""}, {"min", ""}}) + group("22", {{"max", ""}, {"min", ""}}) +
               group("33", {{"max", ""}, {"min", ""}}) + group("12", {{"max", ""}, {"min", ""}}) +
               group("13", {{"max", ""}, {"min", ""}}) + group("23", {{"max", ""}, {"min", ""}}));
    // The groups are the union of both blocks' labels in the order 11, 22, 33, 12, 13, 23,
    // whichever block comes first.
    EXPECT_EQ(keysOf(lines(makeField(kTensor, {four, six}))), keys);
    EXPECT_EQ(keysOf(lines(makeField(kTensor, {six, four}))), keys);
}

TEST_F(WholeModelTest, VectorLinesRunMagnitudeThenComponentsByStatistic) {
    extract_field_components = engg_min = true;
    vecZEnggMin = 0.5;  // left by an earlier pass; component 3 of width 2 gets nothing
    odbw::FieldOutput field =
        makeField(kVector, {makeBlock(kVector, 2, {3, 4, 6, -8}, kDouble, kNodal)});
    // Rows (3, 4) and (6, -8) have magnitudes 5 and 10. All magnitude lines come first, then max
    // and min per component, then enggmin per component, and component 3 shows the start value
    // rather than the 0.5 set above.
    EXPECT_EQ(lines(field), group("mag", {{"max", "10"}, {"min", "5"}, {"enggmin", "5"}}) +
                                group("1", {{"max", "6"}, {"min", "3"}}) +
                                group("2", {{"max", "4"}, {"min", "-8"}}) +
                                group("3", {{"max", "-1.79769e+308"}, {"min", "1.79769e+308"}}) +
                                group("1", {{"enggmin", "3"}}) + group("2", {{"enggmin", "-8"}}) +
                                group("3", {{"enggmin", "1.79769e+308"}}));
}

TEST_F(WholeModelTest, VectorExtremesStartAtTheFirstBlockOnlyWithComponents) {
    vecXMax = 777;
    odbw::FieldOutput field = makeField(kVector, {makeBlock(kVector, 1, {3}, kSingle, kNodal)});
    // Without components the vector extremes are not written back, so vecXMax keeps 777.
    EXPECT_EQ(lines(field), group("mag", {{"max", "3"}, {"min", "3"}}));
    EXPECT_EQ(vecXMax, 777);
    extract_field_components = true;
    lines(field);
    EXPECT_EQ(vecXMax, 3) << "a node-based single block runs on from the start values";
}

TEST_F(WholeModelTest, TheLastBlockChoosesTheForm) {
    extract_field_components = true;
    odbw::FieldOutput field =
        makeField(kTensor, {makeBlock(kTensor, 6, {1, 0, 0, 0, 0, 0}, kSingle, 1),
                            makeBlock(kVector, 3, {0, 3, 4}, kSingle, kNodal)});
    field.blocks[1].type = kVector;
    // With the last block a vector, the keys are the magnitude and three components, with no Mises
    // group from the tensor block before it.
    EXPECT_EQ(
        keysOf(lines(field)),
        keysOf(group("mag", {{"max", ""}, {"min", ""}}) + group("1", {{"max", ""}, {"min", ""}}) +
               group("2", {{"max", ""}, {"min", ""}}) + group("3", {{"max", ""}, {"min", ""}})));
    // As a scalar, the same last block leaves just the plain max and min.
    field.blocks[1].type = kScalar;
    EXPECT_EQ(keysOf(lines(field)), keysOf(group("", {{"max", ""}, {"min", ""}})));
}

// The walk tells an element-based block from the structure: it visits whole
// elements only, and the file is never asked for the element labels.
TEST_F(WholeModelTest, ElementBasedWithoutReadingElementLabels) {
    // The inner scope ends the scratch directory and the recorded database before the API is
    // finalized.
    odb_initializeAPI();
    {
        ScratchDir dir;
        auto log = std::make_shared<ReadLog>();
        // Three elements: the fourth row belongs to no whole element.
        odb_Odb& odb = openRecorded(
            dir, "labels.odb",
            oneFrameDatabase(
                {makeField(kScalar, {makeBlock(kScalar, 1, {1, 2, 3, 9}, kSingle, 3)})}),
            log);
        const odb_FieldOutput& field = odb.steps().at(0).second.frames()[0].fieldOutputs()["F"];
        std::ostringstream out;
        odbE_printFieldBulkDataCon(field.bulkDataBlocks(), out, "Step-1", 1, field.name(),
                                   field.validInvariants(), field.isComplex());
        odb.close();
        // The value 9 sits in the fourth row, outside the three elements, so it reaches neither
        // max nor min.
        EXPECT_EQ(out.str(), group("", {{"max", "3"}, {"min", "1"}}));
        // A non-empty log shows the reads were recorded, so the loop below has something to check.
        EXPECT_FALSE(log->taken().empty());
        for (const Read& read : log->taken())
            EXPECT_EQ(read.kinds & elementLabelsKind(), 0u) << ::testing::PrintToString(read);
    }
    odb_finalizeAPI();
}

}  // namespace
