// Statistics of one bulk-data block: the four walks, the lists, the resets.

#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "bulk_statistics.h"
#include "component_slots.h"
#include "config.h"
#include "field_fixture.h"
#include "running_extremes.h"
#include "statistics_values.h"

namespace {

// Field types and data precisions as makeField and makeBlock take them.
constexpr int kScalar = 2, kVector = 3, kTensor = 5;
constexpr int kSingle = 0, kDouble = 1;
constexpr int kNodal = 0;  // number of elements of a node-based block
// FLT_MAX widened to double: the sentinel that single-precision walks, and some double ones, leave
// in an empty result.
const double kFloatMax = FLT_MAX;

class BulkStatisticsTest : public ::testing::Test {
protected:
    // Tests set global flags such as engg_max, per and extract_field_components and read global
    // results, so the state is reset on both sides to keep one test from seeing another's.
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    /// Runs the block statistics over every block of `field`, in order.
    static void run(const odbw::FieldOutput& field) {
        // A fresh one-frame database that holds only this field, so every block walked comes from
        // it.
        OpenDatabase open(oneFrameDatabase({field}));
        const odb_FieldOutput& output = open.field(field.name);
        const odb_SequenceFieldBulkData blocks = output.bulkDataBlocks();
        std::ostringstream out;
        // Blocks go in their stored order, and that order matters where a statistic carries from
        // one block to the next, as the nodal single-precision vector extremes do.
        for (int i = 0; i < blocks.size(); ++i)
            odbE_printBulkField(blocks[i], out, "Step-1", 1, "F", output.validInvariants(), false);
        // The results come only through the globals that are checked afterwards.
        EXPECT_EQ(out.str(), "") << "the block statistics write nothing";
    }
    static void run(int type, const odbw::Block& block) { run(makeField(type, {block})); }

    // Asks for both engineering selections at this percentage. With four rows, 50 gives rank 2,
    // while 0 gives rank 0, where the selections equal the plain extremes.
    static void bothEngineering(double percentage) {
        engg_max = engg_min = true;
        per = percentage;
    }
};

// Exact comparisons of the block's plain extremes and its two engineering selections.
void expectBlockResults(double max, double min, double enggMax, double enggMin) {
    EXPECT_EQ(bulkmax, max);
    EXPECT_EQ(bulkmin, min);
    EXPECT_EQ(bulkEnggMax, enggMax);
    EXPECT_EQ(bulkEnggMin, enggMin);
}

/// The four statistics of each tensor slot, in slot order.
void expectSlots(const GroupValues (&expected)[kSlotCount]) {
    // tensorMax and its kin hold pointers to the per-slot globals, hence the dereferences; a
    // default GroupValues stands for a slot left at its start values.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SCOPED_TRACE(kSlotNames[slot]);
        EXPECT_EQ(*tensorMax[slot], expected[slot].range.max);
        EXPECT_EQ(*tensorMin[slot], expected[slot].range.min);
        EXPECT_EQ(*tensorEnggMax[slot], expected[slot].engg.max);
        EXPECT_EQ(*tensorEnggMin[slot], expected[slot].engg.min);
    }
}

TEST_F(BulkStatisticsTest, ElementTensorBlockGoesByMises) {
    for (int precision : {kSingle, kDouble}) {
        SCOPED_TRACE(precision);
        bothEngineering(50);
        // Ranked by Mises, -40 counts as 40, so the set is 10, 40, 30, 20: the extremes are 40 and
        // 10, and rank 2 of four from each end gives 30 and 20.
        run(kTensor, makeBlock(kTensor, 6, uniaxialRows({10, -40, 30, 20}), precision, 2));
        expectBlockResults(40, 10, 30, 20);
    }
}

TEST_F(BulkStatisticsTest, NodalScalarBlockRanksItsValues) {
    for (int precision : {kSingle, kDouble}) {
        SCOPED_TRACE(precision);
        bothEngineering(50);
        // A nodal scalar block ranks its raw values: 725 and 175 are the extremes, and rank 2
        // gives 472 from the top and 305 from the bottom.
        run(kScalar, makeBlock(kScalar, 1, {725, 472, 305, 175}, precision, kNodal));
        expectBlockResults(725, 175, 472, 305);
    }
}

TEST_F(BulkStatisticsTest, ElementScalarBlockSelectsOnceOverAllRows) {
    bothEngineering(50);
    // Two rows per element, yet one selection runs over all four: sorted 1, 2, 3, 4, rank 2 gives
    // 3 and 2.
    run(kScalar, makeBlock(kScalar, 1, {1, 4, 2, 3}, kDouble, 2));
    expectBlockResults(4, 1, 3, 2);
}

TEST_F(BulkStatisticsTest, VectorBlockGoesByMagnitudeInEitherWalk) {
    for (int elements : {kNodal, 2}) {
        SCOPED_TRACE(elements);
        bothEngineering(0);
        extract_field_components = true;
        // Rows {3, 4, 0} and {0, 0, 2} have magnitudes 5 and 2. Percentage 0 makes the engineering
        // results equal the extremes, for the block and for the components alike.
        run(kVector, makeBlock(kVector, 3, {3, 4, 0, 0, 0, 2}, kSingle, elements));
        expectBlockResults(5, 2, 5, 2);
        // Per component, the maximum then the minimum, reused for the engineering pair since rank
        // 0 selects the extremes.
        const double expected[3][2] = {{3, 0}, {4, 0}, {2, 0}};
        const double* actual[3][4] = {{&vecXMax, &vecXMin, &vecXEnggMax, &vecXEnggMin},
                                      {&vecYMax, &vecYMin, &vecYEnggMax, &vecYEnggMin},
                                      {&vecZMax, &vecZMin, &vecZEnggMax, &vecZEnggMin}};
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(*actual[c][0], expected[c][0]) << "component " << c + 1;
            EXPECT_EQ(*actual[c][1], expected[c][1]) << "component " << c + 1;
            EXPECT_EQ(*actual[c][2], expected[c][0]) << "component " << c + 1;
            EXPECT_EQ(*actual[c][3], expected[c][1]) << "component " << c + 1;
        }
    }
}

TEST_F(BulkStatisticsTest, VectorMagnitudeKeepsTheDataPrecision) {
    // In single precision 0.1² + 0.2² rounds differently than in double.
    for (int precision : {kSingle, kDouble}) {
        SCOPED_TRACE(precision);
        run(kVector, makeBlock(kVector, 2, {0.1, 0.2}, precision, kNodal));
        // Single precision squares and sums in float and widens only the root, so the expected
        // value is built the same way.
        const double expected = precision == kSingle
                                    ? static_cast<double>(std::sqrt(0.1f * 0.1f + 0.2f * 0.2f))
                                    : std::sqrt(0.1 * 0.1 + 0.2 * 0.2);
        EXPECT_EQ(bulkmax, expected);
    }
}

TEST_F(BulkStatisticsTest, PresentTensorSlotsReadTheColumnsInTurn) {
    extract_field_components = true;
    bothEngineering(0);
    odbw::FieldOutput field =
        makeField(kTensor, {makeBlock(kTensor, 3, {1, 2, 3, -1, -2, -3}, kDouble, 2)});
    // Slots come from the last two characters: S11 is slot 0, 22 is slot 1, S12 is slot 3 and X
    // names none. The three columns go to those slots in label order, and slots 2, 4 and 5 keep
    // their start values.
    field.componentLabels = {"S11", "22", "S12", "X"};
    run(field);
    const GroupValues start;
    expectSlots({{1, -1, 1, -1}, {2, -2, 2, -2}, start, {3, -3, 3, -3}, start, start});
}

TEST_F(BulkStatisticsTest, TensorSlotBeyondTheWidthGetsNoValue) {
    extract_field_components = true;
    bothEngineering(50);
    // Two columns for three labels: S22 takes the second column (values 2 and 6), while S33 has no
    // column and keeps the start sentinels.
    odbw::FieldOutput field = makeField(kTensor, {makeBlock(kTensor, 2, {1, 2, 5, 6}, kSingle, 2)});
    field.componentLabels = {"S11", "S22", "S33"};
    run(field);
    EXPECT_EQ(S22Max, 6);
    EXPECT_EQ(S22EnggMax, 6);  // rank 1 of two
    EXPECT_EQ(S33Max, -DBL_MAX);
    EXPECT_EQ(S33Min, DBL_MAX);
    EXPECT_EQ(S33EnggMax, -DBL_MAX);
    EXPECT_EQ(S33EnggMin, DBL_MAX);
}

TEST_F(BulkStatisticsTest, NodalTensorBlockTakesEveryValueAndGivesItsSlotsTheirRows) {
    extract_field_components = true;
    bothEngineering(50);
    for (int s = 0; s < kSlotCount; ++s)
        *tensorMax[s] = *tensorMin[s] = *tensorEnggMax[s] = *tensorEnggMin[s] = 777;
    odbw::FieldOutput field = makeField(
        kTensor, {makeBlock(kTensor, 3, {1, 2, 3, -7, 0, 9, 4, 5, 6, 0, -1, -2}, kSingle, kNodal)});
    field.componentLabels = {"S11", "S22", "S12"};
    run(field);
    // Rank 2 of four; the row list holds the last column: 3, 9, 6, -2.
    expectBlockResults(9, -7, 6, 3);
    const GroupValues start;
    // Each slot ranks its own column. S11 holds 1, -7, 4, 0, sorted 4, 1, 0, -7, which gives the
    // extremes 4 and -7, and rank 2 picks 1 and 0. S12 is the last column: 3, 9, 6, -2.
    expectSlots({{4, -7, 1, 0}, {5, -1, 2, 0}, start, {9, -2, 6, 3}, start, start});
}

TEST_F(BulkStatisticsTest, BlockWithoutElementsOrLabelsIsWalkedByNode) {
    // Walked by element, the row would count by its Mises value 0.
    odbw::Block labelled = makeBlock(kTensor, 6, {0, 0, 0, 0, 0, 8}, kSingle, 1);
    // Each block lacks one of the two: labelled keeps the labels of makeBlock's one element but
    // counts none, and counted counts one element but was made node-based. Both must take 8 as a
    // plain value.
    labelled.numberOfElements = 0;
    odbw::Block counted = makeBlock(kTensor, 6, {0, 0, 0, 0, 0, 8}, kSingle, kNodal);
    counted.numberOfElements = 1;
    for (const odbw::Block& block : {labelled, counted}) {
        run(kTensor, block);
        EXPECT_EQ(bulkmax, 8);
    }
}

TEST_F(BulkStatisticsTest, MisesInvariantOverridesTheExtremesOfElementBlocks) {
    odbw::FieldOutput field = makeField(kScalar, {makeBlock(kScalar, 1, {-8, 3}, kDouble, 2)});
    field.blocks[0].ownComponentLabels = true;
    field.blocks[0].componentLabels = {"S11"};  // the layer's Mises: |value|
    // Marks the Mises invariant valid. On this element block it turns -8 into 8, so the extremes
    // are 8 and 3, while the rank-0 engineering results keep the signed extremes 3 and -8.
    field.validInvariants = {4};
    bothEngineering(0);
    run(field);
    expectBlockResults(8, 3, 3, -8);
    // The same values on a node-based block ignore the invariant, so the plain extremes are 3 and
    // -8.
    field.blocks[0] = makeBlock(kScalar, 1, {-8, 3}, kDouble, kNodal);
    run(field);
    expectBlockResults(3, -8, 3, -8);
}

TEST_F(BulkStatisticsTest, RowsPastTheLastWholeElementAreNotVisited) {
    bothEngineering(50);
    // Five rows on two elements: two rows each, the fifth row left out.
    run(kScalar, makeBlock(kScalar, 1, {1, 4, 2, 3, 100}, kDouble, 2));
    expectBlockResults(4, 1, 3, 2);
    // The same cut applies to a tensor block: the row holding 99 lies past the second element, so
    // 40 stays the maximum.
    run(kTensor, makeBlock(kTensor, 6, uniaxialRows({10, 40, 30, 20, 99}), kSingle, 2));
    expectBlockResults(40, 10, 30, 20);
}

struct EmptyWalkCase {
    const char* name;
    int type;
    int precision;
    int elements;
    bool mises;
    double maxStart;   // bulkmax holds -maxStart, bulkmin maxStart
    double enggStart;  // likewise the engineering results
};

TEST_F(BulkStatisticsTest, AWalkWithoutRowsLeavesThePrecisionsSentinels) {
    const EmptyWalkCase cases[] = {
        {"nodal single", kScalar, kSingle, kNodal, false, kFloatMax, kFloatMax},
        {"nodal double", kScalar, kDouble, kNodal, false, DBL_MAX, DBL_MAX},
        {"nodal double tensor", kTensor, kDouble, kNodal, false, DBL_MAX, DBL_MAX},
        {"element single", kScalar, kSingle, 2, false, kFloatMax, kFloatMax},
        {"element double", kScalar, kDouble, 2, false, DBL_MAX, DBL_MAX},
        {"element double tensor", kTensor, kDouble, 2, false, DBL_MAX, kFloatMax},
        {"element double, Mises", kScalar, kDouble, 2, true, kFloatMax, DBL_MAX},
    };
    for (const EmptyWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        bothEngineering(50);
        // An element-based block shorter than its element count visits no row.
        const int width = c.type == kTensor ? 6 : 1;
        const std::vector<double> values(c.elements > 0 ? width : 0, 5.0);
        odbw::FieldOutput field =
            makeField(c.type, {makeBlock(c.type, width, values, c.precision, c.elements)});
        if (c.mises) field.validInvariants = {4};
        run(field);
        // Nodal blocks get no rows, and element blocks get one row for two elements, so no row is
        // visited. Single precision leaves FLT_MAX and double leaves DBL_MAX, except for the
        // element tensor engineering pair and the element Mises extremes, which the table expects
        // at FLT_MAX.
        expectBlockResults(-c.maxStart, c.maxStart, -c.enggStart, c.enggStart);
    }
}

/// Which component statistics a block starts afresh (true) or carries.
struct ResetCase {
    const char* name;
    int precision;
    int elements;
    bool vectorExtremes, vectorEngineering, tensorExtremes;
};

TEST_F(BulkStatisticsTest, EachWalkResetsOrCarriesTheComponentStatistics) {
    const ResetCase cases[] = {
        {"element single", kSingle, 1, true, false, true},
        {"element double", kDouble, 1, true, false, true},
        {"nodal single", kSingle, kNodal, false, true, false},
        {"nodal double", kDouble, kNodal, true, false, false},
    };
    // A reset group holds -DBL_MAX and DBL_MAX; a carried one keeps the 777 markers set before the
    // run.
    auto expectGroup = [](double* const(&maxima)[6], double* const(&minima)[6], int count,
                          bool reset) {
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(*maxima[i], reset ? -DBL_MAX : 777) << i;
            EXPECT_EQ(*minima[i], reset ? DBL_MAX : 777) << i;
        }
    };
    // Sized six to fit the lambda's parameter; only the first three entries are set and read,
    // since count is 3.
    double* const vectorMax[6] = {&vecXMax, &vecYMax, &vecZMax};
    double* const vectorMin[6] = {&vecXMin, &vecYMin, &vecZMin};
    double* const vectorEnggMax[6] = {&vecXEnggMax, &vecYEnggMax, &vecZEnggMax};
    double* const vectorEnggMin[6] = {&vecXEnggMin, &vecYEnggMin, &vecZEnggMin};
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i)
            *vectorMax[i] = *vectorMin[i] = *vectorEnggMax[i] = *vectorEnggMin[i] = 777;
        for (int s = 0; s < kSlotCount; ++s)
            *tensorMax[s] = *tensorMin[s] = *tensorEnggMax[s] = *tensorEnggMin[s] = 777;
        extract_field_components = true;
        // A scalar block puts no value into any component statistic.
        run(kScalar, makeBlock(kScalar, 1, {1, 2}, c.precision, c.elements));
        expectGroup(vectorMax, vectorMin, 3, c.vectorExtremes);
        expectGroup(vectorEnggMax, vectorEnggMin, 3, c.vectorEngineering);
        expectGroup(tensorMax, tensorMin, kSlotCount, c.tensorExtremes);
        // No walk of a scalar block touches the tensor engineering slots.
        expectGroup(tensorEnggMax, tensorEnggMin, kSlotCount, false);
    }
}

TEST_F(BulkStatisticsTest, ElementTensorBlockResetsEveryEngineeringSlot) {
    extract_field_components = true;
    for (int s = 0; s < kSlotCount; ++s) *tensorEnggMax[s] = *tensorEnggMin[s] = 777;
    // No engineering keyword: the reset stands, present slots included.
    run(kTensor, makeBlock(kTensor, 6, uniaxialRows({1, 2}), kSingle, 2));
    // An element tensor block puts -DBL_MAX and DBL_MAX into every engineering slot, even with
    // neither engineering flag set.
    for (int s = 0; s < kSlotCount; ++s) {
        EXPECT_EQ(*tensorEnggMax[s], -DBL_MAX) << kSlotNames[s];
        EXPECT_EQ(*tensorEnggMin[s], DBL_MAX) << kSlotNames[s];
    }
}

TEST_F(BulkStatisticsTest, WithoutComponentsNoComponentStatisticIsTouched) {
    // Without extract_field_components set, these markers must survive both a vector block and a
    // tensor block.
    vecXMax = vecXEnggMin = S11Max = S11EnggMax = 777;
    bothEngineering(50);
    run(kVector, makeBlock(kVector, 3, {1, 2, 3}, kDouble, kNodal));
    run(kTensor, makeBlock(kTensor, 6, uniaxialRows({1, 2}), kSingle, 2));
    EXPECT_EQ(vecXMax, 777);
    EXPECT_EQ(vecXEnggMin, 777);
    EXPECT_EQ(S11Max, 777);
    EXPECT_EQ(S11EnggMax, 777);
}

TEST_F(BulkStatisticsTest, NodalSinglePrecisionVectorExtremesRunOnAcrossBlocks) {
    const struct {
        int precision;
        int elements;
        double xMax;
    } cases[] = {{kSingle, kNodal, 9}, {kDouble, kNodal, 4}, {kSingle, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.precision << " " << c.elements);
        extract_field_components = engg_max = true;
        // Starting at -DBL_MAX shows whether the first block's 9 survives the second block.
        vecXMax = -DBL_MAX;
        run(makeField(kVector, {makeBlock(kVector, 3, {9, 0, 0}, c.precision, c.elements),
                                makeBlock(kVector, 3, {4, 0, 0}, c.precision, c.elements)}));
        EXPECT_EQ(vecXMax, c.xMax);
        EXPECT_EQ(vecXEnggMax, 4) << "the last block's selection";
    }
}

TEST_F(BulkStatisticsTest, VectorComponentWithoutAColumnReceivesNothing) {
    extract_field_components = true;
    bothEngineering(0);
    vecZEnggMax = vecZEnggMin = 777;
    // Rows {3, 4} and {6, 8} have magnitudes 5 and 10, and the Y column's maximum is 8. Z has no
    // column, so its extremes go to the sentinels while its engineering pair keeps 777.
    run(kVector, makeBlock(kVector, 2, {3, 4, 6, 8}, kDouble, kNodal));
    EXPECT_EQ(vecYMax, 8);
    EXPECT_EQ(vecZMax, -DBL_MAX);
    EXPECT_EQ(vecZMin, DBL_MAX);
    EXPECT_EQ(vecZEnggMax, 777);
    EXPECT_EQ(vecZEnggMin, 777);
    EXPECT_EQ(bulkmax, 10);
}

TEST_F(BulkStatisticsTest, NotANumberNeverEntersAnExtreme) {
    bothEngineering(0);
    const double nan = std::nan("");
    run(kScalar, makeBlock(kScalar, 1, {nan, 2, nan, 5}, kDouble, kNodal));
    // Percentage 0: the extremes skip both NaNs and keep 5 and 2.
    expectBlockResults(5, 2, 5, 2);
    per = 100;  // rank 4 of four: past the two numbers
    run(kScalar, makeBlock(kScalar, 1, {nan, 2, nan, 5}, kSingle, kNodal));
    EXPECT_EQ(bulkmax, 5);
    // Rank 4 from either end passes the two numbers and lands on a NaN, which ranks after every
    // number.
    EXPECT_TRUE(std::isnan(bulkEnggMax));
    EXPECT_TRUE(std::isnan(bulkEnggMin));
}

}  // namespace
