// The lines of field outputs over element sets: the statistics of the set's
// values by data type, then the stress invariants of field "S".

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "field_database.h"
#include "release.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// Runs the program on one-frame databases whose sets each hold elements 1 to 20 and checks the
// set-pass lines in params.txt. rowsBlock turns rows of numbers into a block on consecutive
// elements, and fieldOf wraps blocks into a field output. setDatabase adds sets owned by the root
// assembly, the instance and the part, plus one that meets nothing. Tests pull one set's lines out
// with linesOf and build expected text with lines. Flags from release.h choose the expected lines
// where releases differ.
const std::string kInstance = "PART-1-1";  // the instance of oneFrameDatabase
constexpr int kSetSize = 20;               // every set holds elements 1 to 20 of the instance

/// `rows` of one data type on elements `firstElement`, `firstElement` + 1, ...
odbw::Block rowsBlock(int type, const Rows& rows, int firstElement = 1,
                      const std::string& elementType = "C3D8") {
    odbw::Block block;
    block.type = type;
    block.instance = kInstance;
    block.baseElementType = elementType;
    // One row per element, so the block's length and element count both equal the number of rows.
    block.length = static_cast<int>(rows.size());
    // The width comes from the first row, so rows must not be empty; a row of another width still
    // appends all its numbers.
    block.width = static_cast<int>(rows.front().size());
    for (const std::vector<double>& row : rows) {
        block.data.insert(block.data.end(), row.begin(), row.end());
        // Elements are numbered on from firstElement, each at integration point 1.
        block.elementLabels.push_back(firstElement++);
        block.integrationPoints.push_back(1);
    }
    block.numberOfElements = block.length;
    return block;
}

odbw::FieldOutput fieldOf(const std::string& name, int type, std::vector<std::string> labels,
                          std::vector<odbw::Block> blocks, std::vector<int> invariants = {}) {
    odbw::FieldOutput field;
    field.name = name;
    field.description = "Field " + name;
    field.type = type;
    field.componentLabels = std::move(labels);
    // Empty unless a test passes codes; invariant lines need these codes together with
    // TENSOR_INVARIANTS.
    field.validInvariants = std::move(invariants);
    field.locations = {3};
    field.blocks = std::move(blocks);
    return field;
}

odbw::FieldOutput scalarField(const std::vector<double>& values) {
    Rows rows;
    for (double v : values) rows.push_back({v});
    // Field "F" of data type 2 with one value per element, on elements 1, 2, ... in order.
    return fieldOf("F", 2, {}, {rowsBlock(2, rows)});
}

/// Frame 1 of "Step-1" holds `fields`. Sets of elements 1 to 20: "Top-face"
/// of the root assembly, "Mid" of the instance, "Bottom Set" of the part; and
/// "Empty" of the assembly, which meets no value.
odbw::Database setDatabase(std::vector<odbw::FieldOutput> fields) {
    std::vector<int> labels;
    for (int element = 1; element <= kSetSize; ++element) labels.push_back(element);
    odbw::Database database = oneFrameDatabase(std::move(fields));
    // The part set's instance name is empty; its key part becomes "PART_1_Bottom_Set".
    database.parts.front().elementSets.push_back({"Bottom Set", {{"", labels}}});
    database.assembly.instances.front().elementSets.push_back({"Mid", {{kInstance, labels}}});
    database.assembly.elementSets.push_back({"Top-face", {{kInstance, labels}}});
    // Element 999 lies outside every block, so this set meets no value and must write no lines.
    database.assembly.elementSets.push_back({"Empty", {{kInstance, {999}}}});
    return database;
}

/// Runs with `config` and returns "params.txt".
std::string paramsOf(const odbw::Database& database, const std::vector<std::string>& config) {
    ScratchDir dir;
    RunResult run = runOn(dir, database, config);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.exists("paramsdone.txt"));
    return dir.read("params.txt");
}

/// A set pass of every field output, with `extra` keywords.
std::vector<std::string> setConfig(std::vector<std::string> extra) {
    // The three keywords go in front, in this order, ahead of the test's own.
    extra.insert(extra.begin(), {"EXTRACT_FIELD", "EXTRACT_FIELD_SETS", "EXTRACT_ALL"});
    return extra;
}

/// The lines of `params` whose key starts with `keyPrefix` + "__", in order.
std::string linesOf(const std::string& params, const std::string& keyPrefix) {
    std::istringstream in(params);
    std::string line, result;
    while (std::getline(in, line))
        if (line.rfind(keyPrefix + "__", 0) == 0) result += line + "\n";
    return result;
}

/// `keyPrefix` + "__" + each of `tails` ("max\t7"), one line each.
std::string lines(const std::string& keyPrefix, const std::vector<std::string>& tails) {
    std::string result;
    // Each tail is one statistic with its tab and value, as in "max\t7".
    for (const std::string& tail : tails) result += keyPrefix + "__" + tail + "\n";
    return result;
}

// "Top-face" is cleaned to "Top_face"; a root-assembly set carries no owner name in its key.
const std::string kTop = "Step_1__Frame_1__Top_face__";
const std::string kTopF = kTop + "F";
const std::string kTopS = kTop + "S";

struct ScalarCase {
    const char* name;
    std::vector<double> values;
    // Extra keywords after those of setConfig.
    std::vector<std::string> keywords;
    // Line tails after "Top_face__F__", in file order.
    std::vector<std::string> expected;
};

TEST(SetStatisticsTest, ScalarSets) {
    // With values 305, 725, 175, 472 and percentage 50 the engineering values are the second
    // largest (472) and second smallest (305); with three values the same percentage still gives 7
    // and -2.5. An engineering line appears only with its keyword, and a scalar writes no
    // component lines.
    const ScalarCase cases[] = {
        {"three values, percentage 0",
         {4.0, -2.5, 7.0},
         {"ENGINEERING_MAX", "ENGINEERING_MIN", "PERCENTAGE=0"},
         {"max\t7", "min\t-2.5", "enggmax\t7", "enggmin\t-2.5"}},
        {"three values, percentage 50",
         {4.0, -2.5, 7.0},
         {"ENGINEERING_MAX", "ENGINEERING_MIN", "PERCENTAGE=50"},
         {"max\t7", "min\t-2.5", "enggmax\t7", "enggmin\t-2.5"}},
        {"four values, percentage 50",
         {305, 725, 175, 472},
         {"ENGINEERING_MAX", "ENGINEERING_MIN", "PERCENTAGE=50"},
         {"max\t725", "min\t175", "enggmax\t472", "enggmin\t305"}},
        {"engineering minimum only",
         {4.0, -2.5, 7.0},
         {"ENGINEERING_MIN", "PERCENTAGE=50"},
         {"max\t7", "min\t-2.5", "enggmin\t-2.5"}},
        {"no engineering values", {4.0, -2.5, 7.0}, {"PERCENTAGE=50"}, {"max\t7", "min\t-2.5"}},
        {"components asked for",
         {4.0, -2.5, 7.0},
         {"EXTRACT_FIELD_COMPONENTS"},
         {"max\t7", "min\t-2.5"}},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string params =
            paramsOf(setDatabase({scalarField(c.values)}), setConfig(c.keywords));
        EXPECT_EQ(linesOf(params, kTopF), lines(kTopF, c.expected));
    }
}

TEST(SetStatisticsTest, EveryOwnerOfASetInWalkOrderAndEmptySetsWriteNothing) {
    odbw::FieldOutput stress =
        fieldOf("S", 5, {"S11", "S22", "S33"}, {rowsBlock(5, {{0, 0, 725}, {0, 0, 175}})}, {11});
    const std::string params = paramsOf(setDatabase({scalarField({4.0, -2.5, 7.0}), stress}),
                                        setConfig({"TENSOR_INVARIANTS"}));
    const std::vector<std::string> fieldLines[2] = {
        {"max\t7", "min\t-2.5"},
        {"mises__max\t725", "mises__min\t175", "outofplane_principal__max\t725",
         "outofplane_principal__min\t175"}};
    std::string got, expected;
    for (int field = 0; field < 2; ++field)
        for (const char* set : {"Top_face", "PART_1_1_Mid", "PART_1_Bottom_Set"}) {
            const std::string prefix =
                std::string("Step_1__Frame_1__") + set + (field == 0 ? "__F" : "__S");
            got += linesOf(params, prefix);
            expected += lines(prefix, fieldLines[field]);
        }
    // The lines of every owner of a set match, in this field-then-set order.
    EXPECT_EQ(got, expected);
    // F finishes all its sets before S starts.
    EXPECT_LT(params.find("Top_face__F"), params.find("PART_1_1_Mid__F"));
    EXPECT_LT(params.find("PART_1_1_Mid__F"), params.find("PART_1_Bottom_Set__F"));
    EXPECT_LT(params.find("PART_1_Bottom_Set__F"), params.find("Top_face__S"));
    EXPECT_EQ(params.find("Empty"), std::string::npos) << params;
    // The sets' lines come after the whole model's lines of the same field.
    EXPECT_LT(params.find("Step_1__Frame_1__F__max"), params.find(kTopF));
}

/// Value 0 on a spring element stays out of the set's extremes but is ranked.
struct SpringCase {
    const char* name;
    std::vector<odbw::Block> blocks;
    // The PERCENTAGE line of the run.
    const char* percentage;
    std::vector<std::string> withRule;     // releases with the spring rule
    std::vector<std::string> withoutRule;  // the oldest releases
};

TEST(SetStatisticsTest, ReleaseSpringElementFirstInTheSet) {
    // Element 1 is of type SPRINGA with value 9; elements 2 and 3 hold 1 and 5.
    const std::vector<odbw::Block> springFirst = {rowsBlock(2, {{9.0}}, 1, "SPRINGA"),
                                                  rowsBlock(2, {{1.0}, {5.0}}, 2)};
    // The spring type moves to element 2, whose value is 1.
    const std::vector<odbw::Block> springSecond = {rowsBlock(2, {{9.0}}, 1),
                                                   rowsBlock(2, {{1.0}}, 2, "CONN_SPRING2"),
                                                   rowsBlock(2, {{5.0}}, 3)};
    // clang-format off
    const SpringCase cases[] = {
        {"spring first, percentage 50", springFirst, "PERCENTAGE=50",
         {"max\t5", "min\t1", "enggmax\t9", "enggmin\t1"},
         {"max\t9", "min\t1", "enggmax\t9", "enggmin\t1"}},
        {"spring first, percentage 0", springFirst, "PERCENTAGE=0",
         {"max\t5", "min\t1", "enggmax\t5", "enggmin\t1"},
         {"max\t9", "min\t1", "enggmax\t9", "enggmin\t1"}},
        {"spring second", springSecond, "PERCENTAGE=0",
         {"max\t9", "min\t1", "enggmax\t9", "enggmin\t1"},
         {"max\t9", "min\t1", "enggmax\t9", "enggmin\t1"}},
        {"only a spring", {rowsBlock(2, {{9.0}}, 1, "SPRINGA")}, "PERCENTAGE=100", {},
         {"max\t9", "min\t9", "enggmax\t9", "enggmin\t9"}},
    };
    // clang-format on
    for (const SpringCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string params =
            paramsOf(setDatabase({fieldOf("F", 2, {}, c.blocks)}),
                     setConfig({"ENGINEERING_MAX", "ENGINEERING_MIN", c.percentage}));
        // With the spring rule and percentage 50 the 9 is left out of max (5) yet enggmax is 9; at
        // percentage 0 enggmax drops to 5 as well. CONN_SPRING2 on the second value leaves the
        // lines as without the rule, and a set whose only value is on SPRINGA writes no lines.
        EXPECT_EQ(linesOf(params, kTopF),
                  lines(kTopF, kHasSpringRule ? c.withRule : c.withoutRule));
    }
}

// Magnitudes 13, 3, 7, 5; with percentage 50 the second largest and smallest.
const Rows kVectorRows = {{3, 4, 12}, {1, 2, 2}, {2, 3, 6}, {0, 0, 5}};

TEST(SetStatisticsTest, VectorSetWritesSixteenLinesInOrder) {
    const std::string params =
        paramsOf(setDatabase({fieldOf("U", 3, {"U1", "U2", "U3"}, {rowsBlock(3, kVectorRows)})}),
                 setConfig({"EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX", "ENGINEERING_MIN",
                            "PERCENTAGE=50"}));
    // The magnitude group comes first, then max and min of components 1 to 3, then every enggmax,
    // then every enggmin. Each component is ranked alone: component 1 holds 3, 1, 2, 0, so its
    // second smallest is 1, while the row ranked second smallest by magnitude ({0, 0, 5}) has 0
    // there.
    EXPECT_EQ(
        linesOf(params, kTop + "U"),
        lines(kTop + "U", {"mag__max\t13", "mag__min\t3", "mag__enggmax\t7", "mag__enggmin\t5",
                           "1__max\t3", "1__min\t0", "2__max\t4", "2__min\t0", "3__max\t12",
                           "3__min\t2", "1__enggmax\t2", "2__enggmax\t3", "3__enggmax\t6",
                           "1__enggmin\t1", "2__enggmin\t2", "3__enggmin\t5"}));
}

TEST(SetStatisticsTest, VectorWithoutComponentsOrWithTwoComponents) {
    const std::string params =
        paramsOf(setDatabase({fieldOf("U", 3, {"U1", "U2", "U3"}, {rowsBlock(3, kVectorRows)}),
                              fieldOf("V", 3, {"V1", "V2"}, {rowsBlock(3, {{3, 4}, {6, 8}})})}),
                 setConfig({"ENGINEERING_MAX"}));
    // Without EXTRACT_FIELD_COMPONENTS only magnitude lines appear; with ENGINEERING_MAX and no
    // PERCENTAGE line, enggmax equals the max, 13.
    EXPECT_EQ(linesOf(params, kTop + "U"),
              lines(kTop + "U", {"mag__max\t13", "mag__min\t3", "mag__enggmax\t13"}));
    const std::string components =
        paramsOf(setDatabase({fieldOf("V", 3, {"V1", "V2"}, {rowsBlock(3, {{3, 4}, {6, 8}})})}),
                 setConfig({"EXTRACT_FIELD_COMPONENTS"}));
    // V's rows {3, 4} and {6, 8} have magnitudes 5 and 10; with two labels a vector still writes
    // component 3, as 0 for both statistics.
    EXPECT_EQ(linesOf(components, kTop + "V"),
              lines(kTop + "V", {"mag__max\t10", "mag__min\t5", "1__max\t6", "1__min\t3",
                                 "2__max\t8", "2__min\t4", "3__max\t0", "3__min\t0"}));
}

// Mises values 7, 4, 13, 5 (each row a hydrostatic part, an 11 excess and a 12 shear).
const Rows kTensorRows = {{2, 1, 1, 4}, {4, 2, 2, 2}, {14, 3, 3, 4}, {4, -1, -1, 0}};
// Unlike vectors, each tensor group keeps max, min, enggmax and enggmin together. Slot 11 holds 2,
// 4, 14, 4, so both engineering values are 4; slot 12 holds 4, 2, 4, 0, giving enggmax 4 and
// enggmin 2; Mises values 4, 5, 7, 13 give 7 and 5.
const std::vector<std::string> kTensorLines = {
    "mises__max\t13", "mises__min\t4",  "mises__enggmax\t7", "mises__enggmin\t5", "11__max\t14",
    "11__min\t2",     "11__enggmax\t4", "11__enggmin\t4",    "22__max\t3",        "22__min\t-1",
    "22__enggmax\t2", "22__enggmin\t1", "33__max\t3",        "33__min\t-1",       "33__enggmax\t2",
    "33__enggmin\t1", "12__max\t4",     "12__min\t0",        "12__enggmax\t4",    "12__enggmin\t2"};
const std::vector<std::string> kAllEngineering = {"EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX",
                                                  "ENGINEERING_MIN", "PERCENTAGE=50"};

odbw::FieldOutput tensorField(int type, std::vector<std::string> labels, const Rows& rows,
                              const std::string& elementType = "C3D8") {
    // The whole field lies on elements 1 onward, all of elementType.
    return fieldOf("S", type, std::move(labels), {rowsBlock(type, rows, 1, elementType)});
}

TEST(SetStatisticsTest, TensorSetWritesTwentyLinesInSlotOrder) {
    // Data types 5 to 9 must all give the same twenty lines for these rows.
    for (int type : {5, 6, 7, 8, 9}) {
        SCOPED_TRACE(type);
        const std::string params =
            paramsOf(setDatabase({tensorField(type, {"S11", "S22", "S33", "S12"}, kTensorRows)}),
                     setConfig(kAllEngineering));
        EXPECT_EQ(linesOf(params, kTopS), lines(kTopS, kTensorLines));
    }
    // Labels in another order: the groups still follow the slot order, each
    // present slot taking the next data position; the Mises group comes first.
    const std::string shuffled =
        linesOf(paramsOf(setDatabase({tensorField(5, {"S12", "S33", "S11", "S22"}, kTensorRows)}),
                         setConfig(kAllEngineering)),
                kTopS);
    // The component lines without the four Mises lines; the Mises values are not compared for the
    // shuffled labels, only that they come first.
    const std::string components = lines(kTopS, {kTensorLines.begin() + 4, kTensorLines.end()});
    // A non-empty head is needed for the Mises check below to mean anything.
    ASSERT_GT(shuffled.size(), components.size());
    const std::string head = shuffled.substr(0, shuffled.size() - components.size());
    EXPECT_EQ(shuffled.substr(head.size()), components);
    // Every head line starts with the Mises prefix exactly when filtering by that prefix keeps the
    // full length.
    EXPECT_EQ(linesOf(head, kTopS + "__mises").size(), head.size()) << head;
}

TEST(SetStatisticsTest, PlaneStressAndComponentsOff) {
    const std::string params =
        paramsOf(setDatabase({tensorField(8, {"S11", "S22", "S12"}, {{2, 1, 4}, {-3, 5, 0}})}),
                 setConfig({"EXTRACT_FIELD_COMPONENTS"}));
    const std::string lines11to12 = linesOf(params, kTopS + "__11") +
                                    linesOf(params, kTopS + "__22") +
                                    linesOf(params, kTopS + "__12");
    EXPECT_EQ(lines11to12, lines(kTopS, {"11__max\t2", "11__min\t-3", "22__max\t5", "22__min\t1",
                                         "12__max\t4", "12__min\t0"}));
    // Slots without a label write nothing at all, not zeros.
    EXPECT_EQ(linesOf(params, kTopS + "__33") + linesOf(params, kTopS + "__13") +
                  linesOf(params, kTopS + "__23"),
              "");
    const std::string off =
        paramsOf(setDatabase({tensorField(5, {"S11", "S22", "S33", "S12"}, kTensorRows)}),
                 setConfig({"ENGINEERING_MAX", "ENGINEERING_MIN", "PERCENTAGE=50"}));
    // Without EXTRACT_FIELD_COMPONENTS only the Mises group remains.
    EXPECT_EQ(linesOf(off, kTopS), lines(kTopS, {kTensorLines.begin(), kTensorLines.begin() + 4}));
}

// Data type 7 tests each Mises line on its own: a set whose only value is on a
// spring element has no Mises max or min, while its component groups stand.
TEST(SetStatisticsTest, ReleaseSurfaceTensorWithoutCountedValues) {
    const std::vector<std::string> components = {
        "11__max\t2", "11__min\t2", "11__enggmax\t2", "11__enggmin\t2",
        "22__max\t1", "22__min\t1", "22__enggmax\t1", "22__enggmin\t1",
        "33__max\t1", "33__min\t1", "33__enggmax\t1", "33__enggmin\t1",
        "12__max\t4", "12__min\t4", "12__enggmax\t4", "12__enggmin\t4"};
    const std::vector<std::string> allMises = {"mises__max\t7", "mises__min\t7",
                                               "mises__enggmax\t7", "mises__enggmin\t7"};
    struct Case {
        const char* percentage;
        std::vector<std::string> misesLines;  // releases that test each line
    } cases[] = {{"PERCENTAGE=100", {"mises__enggmax\t7", "mises__enggmin\t7"}},
                 {"PERCENTAGE=0", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        const std::string params = paramsOf(
            setDatabase(
                {tensorField(7, {"S11", "S22", "S33", "S12"}, {kTensorRows[0]}, "SPRINGA")}),
            setConfig(
                {"EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX", "ENGINEERING_MIN", c.percentage}));
        // Only with kTestsEachSurfaceTensorLine do the Mises lines thin out: at percentage 100
        // just the engineering pair is left, at percentage 0 none. The single row's components
        // always write all four lines each.
        std::vector<std::string> expected = kTestsEachSurfaceTensorLine ? c.misesLines : allMises;
        expected.insert(expected.end(), components.begin(), components.end());
        EXPECT_EQ(linesOf(params, kTopS), lines(kTopS, expected));
    }
    // The other tensor kinds write nothing at all for such a set.
    const std::string params = paramsOf(
        setDatabase({tensorField(5, {"S11", "S22", "S33", "S12"}, {kTensorRows[0]}, "SPRINGA")}),
        setConfig(kAllEngineering));
    std::vector<std::string> counted = allMises;
    counted.insert(counted.end(), components.begin(), components.end());
    // With the spring rule a type 5 tensor whose only value lies on a spring element writes no set
    // lines at all.
    EXPECT_EQ(linesOf(params, kTopS), kHasSpringRule ? "" : lines(kTopS, counted));
}

// A set whose values are not all of one type: each component list takes only
// the values that carry that component.
TEST(SetStatisticsTest, MixedTypesRankOnlyWhatTheValuesCarry) {
    odbw::Block vector = rowsBlock(3, {{3, 4, 12}}, 3);
    // Its own labels make this single value on element 3 a vector inside a tensor field.
    vector.ownComponentLabels = true;
    vector.componentLabels = {"U1", "U2", "U3"};
    const std::string params =
        paramsOf(setDatabase({fieldOf("S", 5, {"S11", "S22", "S33", "S12"},
                                      {rowsBlock(5, {kTensorRows[0], kTensorRows[1]}), vector})}),
                 setConfig({"EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX", "ENGINEERING_MIN",
                            "PERCENTAGE=100"}));
    // The vector is the set's last value and the group is named "mag"; it ranks Mises 7 and 4 with
    // magnitude 13. At percentage 100 enggmax is the smallest (4) and enggmin the largest (13).
    // Components 1 to 3 come from the vector value alone: 3, 4 and 12.
    EXPECT_EQ(linesOf(params, kTopS),
              lines(kTopS, {"mag__max\t13", "mag__min\t4", "mag__enggmax\t4", "mag__enggmin\t13",
                            "1__max\t3", "1__min\t3", "2__max\t4", "2__min\t4", "3__max\t12",
                            "3__min\t12", "1__enggmax\t3", "2__enggmax\t4", "3__enggmax\t12",
                            "1__enggmin\t3", "2__enggmin\t4", "3__enggmin\t12"}));

    // Rows narrower than the labels: the slots they lack rank the wide rows
    // only (a leftover of the row before would make 33's second largest 5).
    odbw::Block narrow = rowsBlock(5, {{9, -3}, {7, 6}}, 3);
    narrow.ownComponentLabels = true;
    narrow.componentLabels = {"S11", "S22"};
    const std::string tensor =
        paramsOf(setDatabase({fieldOf("S", 5, {"S11", "S22", "S33", "S12"},
                                      {rowsBlock(5, {{2, 1, -4, 4}, {4, -1, 5, 0}}), narrow})}),
                 setConfig({"EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX", "PERCENTAGE=50"}));
    // Slot 11 holds 2, 4, 9, 7 (enggmax 7) and 22 holds 1, -1, -3, 6 (enggmax 1); slots 33 and 12
    // rank only the two wide rows, so 33 ranks -4 and 5 and its enggmax is -4.
    EXPECT_EQ(linesOf(tensor, kTopS + "__11") + linesOf(tensor, kTopS + "__22") +
                  linesOf(tensor, kTopS + "__33") + linesOf(tensor, kTopS + "__12"),
              lines(kTopS, {"11__max\t9", "11__min\t2", "11__enggmax\t7", "22__max\t6",
                            "22__min\t-3", "22__enggmax\t1", "33__max\t5", "33__min\t-4",
                            "33__enggmax\t-4", "12__max\t4", "12__min\t0", "12__enggmax\t0"}));
}

// Diagonal stresses: the principal values are the diagonal, sorted.
TEST(SetStatisticsTest, InvariantsSomeValidInTableOrder) {
    // A row {0, 0, s} has Mises s, maximum principal s, and middle and minimum principal 0.
    const Rows rows = {{0, 0, 305}, {0, 0, 725}, {0, 0, 175}, {0, 0, 472}};
    // No EXTRACT_ALL or EXTRACT_FIELD_SETS: TENSOR_INVARIANTS alone selects S and opens the set
    // passes.
    const std::string params = paramsOf(
        setDatabase({fieldOf("S", 5, {"S11", "S22", "S33"}, {rowsBlock(5, rows)}, {11, 3, 1, 2})}),
        {"EXTRACT_FIELD", "TENSOR_INVARIANTS", "ENGINEERING_MAX", "ENGINEERING_MIN",
         "PERCENTAGE=50"});
    const std::vector<std::string> ranked = {"max\t725", "min\t175", "enggmax\t472",
                                             "enggmin\t305"};
    const std::vector<std::string> zero = {"max\t0", "min\t0", "enggmax\t0", "enggmin\t0"};
    // Groups come as mises, max, mid and min principal, then out-of-plane principal; mid and min
    // principal are 0 in every row, so all their lines read 0.
    std::string expected =
        lines(kTopS + "__mises", ranked) + lines(kTopS + "__maxprincipal", ranked) +
        lines(kTopS + "__midprincipal", zero) + lines(kTopS + "__minprincipal", zero) +
        lines(kTopS + "__outofplane_principal", ranked);
    EXPECT_EQ(linesOf(params, kTopS), expected);
    // The whole model never gets invariant lines.
    EXPECT_EQ(params.find("Step_1__Frame_1__S__maxprincipal"), std::string::npos);
}

TEST(SetStatisticsTest, InvariantsAllNineValid) {
    const std::string params = paramsOf(
        setDatabase({fieldOf("S", 5, {"S11", "S22", "S33"}, {rowsBlock(5, {{6, 0, 0}, {3, 0, 0}})},
                             {11, 10, 9, 7, 6, 5, 4, 3, 2, 1})}),
        {"EXTRACT_FIELD", "TENSOR_INVARIANTS"});
    EXPECT_EQ(linesOf(params, kTopS), lines(kTopS, {"mises__max\t6",
                                                    "mises__min\t3",
                                                    "tresca__max\t6",
                                                    "tresca__min\t3",
                                                    "press__max\t-1",
                                                    "press__min\t-2",
                                                    "inv3__max\t6",
                                                    "inv3__min\t3",
                                                    "maxprincipal__max\t6",
                                                    "maxprincipal__min\t3",
                                                    "midprincipal__max\t0",
                                                    "midprincipal__min\t0",
                                                    "minprincipal__max\t0",
                                                    "minprincipal__min\t0",
                                                    "maxinplaneprincipal__max\t6",
                                                    "maxinplaneprincipal__min\t3",
                                                    "mininplane_principal__max\t0",
                                                    "mininplane_principal__min\t0",
                                                    "outofplane_principal__max\t0",
                                                    "outofplane_principal__min\t0"}));
}

// An invariant whose values are all infinite leaves the other side at its start
// value, so those lines are left out.
TEST(SetStatisticsTest, InvariantsOfInfiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::string> config = {"EXTRACT_FIELD", "TENSOR_INVARIANTS",
                                             "ENGINEERING_MAX", "ENGINEERING_MIN", "PERCENTAGE=50"};
    const std::string key = kTopS + "__outofplane_principal";
    // With every value +inf only max and enggmax are written; with -inf only min and enggmin.
    const std::string positive =
        paramsOf(setDatabase({fieldOf("S", 5, {"S11", "S22", "S33"},
                                      {rowsBlock(5, {{0, 0, inf}, {0, 0, inf}})}, {11})}),
                 config);
    EXPECT_EQ(linesOf(positive, key), lines(key, {"max\tinf", "enggmax\tinf"}));
    const std::string negative =
        paramsOf(setDatabase({fieldOf("S", 5, {"S11", "S22", "S33"},
                                      {rowsBlock(5, {{0, 0, -inf}, {0, 0, -inf}})}, {11})}),
                 config);
    EXPECT_EQ(linesOf(negative, key), lines(key, {"min\t-inf", "enggmin\t-inf"}));
}

TEST(SetStatisticsTest, InvariantsOnlyForTheFieldNamedSWithTheKeyword) {
    std::vector<odbw::FieldOutput> fields;
    for (const char* name : {"s", "S1", "S "})
        fields.push_back(
            fieldOf(name, 5, {"S11", "S22", "S33"}, {rowsBlock(5, {{6, 0, 0}})}, {1, 5}));
    // "s", "S1" and "S " differ from "S", so no principal lines appear; "S " still gets Mises
    // lines under the cleaned key "S_".
    const std::string named = paramsOf(setDatabase(fields), {"EXTRACT_FIELD", "TENSOR_INVARIANTS"});
    EXPECT_EQ(named.find("principal"), std::string::npos) << named;
    EXPECT_NE(named.find(kTop + "S___mises__max"), std::string::npos) << named;

    const std::string withoutKeyword = paramsOf(
        setDatabase({fieldOf("S", 5, {"S11", "S22", "S33"}, {rowsBlock(5, {{6, 0, 0}})}, {1, 5})}),
        setConfig({}));
    // Without TENSOR_INVARIANTS the codes {1, 5} give no lines and only the Mises group remains.
    EXPECT_EQ(linesOf(withoutKeyword, kTopS), lines(kTopS, {"mises__max\t6", "mises__min\t6"}));
}

// The last value's type writes no lines of its own; the invariants still come.
TEST(SetStatisticsTest, InvariantsAfterATypeWithoutLines) {
    const std::string params =
        paramsOf(setDatabase({fieldOf("S", 4, {"S11", "S22", "S33", "S12"},
                                      {rowsBlock(4, {{6, 0, 0, 0}})}, {1, 6})}),
                 {"EXTRACT_FIELD", "TENSOR_INVARIANTS"});
    // Type 4 writes no statistics group for the row {6, 0, 0, 0}, yet the invariants follow: press
    // -(6 + 0 + 0) / 3 = -2 and maximum principal 6.
    EXPECT_EQ(linesOf(params, kTopS),
              lines(kTopS, {"press__max\t-2", "press__min\t-2", "maxprincipal__max\t6",
                            "maxprincipal__min\t6"}));
}

}  // namespace
