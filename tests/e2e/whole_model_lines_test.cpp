// The whole-model lines of tensor, vector and scalar field outputs whose
// blocks mix precisions and walks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"
#include "hdf5_tamper.h"

namespace {

// These are passed as the first argument of makeField and makeBlock, and the expected lines below
// show which form each field is read as: S gets mises and six component slots, U gets mag and
// three components, T gets a single unnamed quantity.
constexpr int kScalar = 2, kVector = 3, kTensor = 5;
constexpr int kSingle = 0, kDouble = 1;
// Blocks built with kNodal as makeBlock's last argument are the node-based ones; the element-based
// blocks in these tests pass a nonzero value there (1 or 2).
constexpr int kNodal = 0;

/// S: element blocks, Mises 10 and 30 (single), then 20, 40, 5, 15 (double).
/// U: two node-based single-precision vector blocks, magnitudes 5, 2 and
/// 1, 10, 5, 2. T: a node-based double block 725, 472, 305, 175, then an
/// element-based single block 600, 200.
odbw::Database mixedDatabase() {
    // The first argument of uniaxialRows ends up in slot 11 and the other slots stay 0, as the
    // expected lines show. So S11 runs from -40 to 30 while its Mises runs from 5 to 40.
    odbw::FieldOutput s =
        makeField("S", kTensor,
                  {makeBlock(kTensor, 6, uniaxialRows({10, 30}), kSingle, 2),
                   makeBlock(kTensor, 6, uniaxialRows({20, -40, 5, 15}), kDouble, 2)});
    // S is the only field here given valid invariants, and it is the only one whose expected lines
    // carry a mises quantity.
    s.validInvariants = {4};
    // Rows of three: (3,4,0) has magnitude 5, (0,0,2) 2, (1,0,0) 1, (0,6,8) 10, (0,3,4) 5, (2,0,0)
    // 2. The component maxima 3, 6 and 8 in the expected lines come from these same rows.
    odbw::FieldOutput u =
        makeField("U", kVector,
                  {makeBlock(kVector, 3, {3, 4, 0, 0, 0, 2}, kSingle, kNodal),
                   makeBlock(kVector, 3, {1, 0, 0, 0, 6, 8, 0, 3, 4, 2, 0, 0}, kSingle, kNodal)});
    odbw::FieldOutput t = makeField("T", kScalar,
                                    {makeBlock(kScalar, 1, {725, 472, 305, 175}, kDouble, kNodal),
                                     makeBlock(kScalar, 1, {600, 200}, kSingle, 1)});
    // The fields appear in params.txt in this order, so each expected text is built as S lines,
    // then U, then T.
    return oneFrameDatabase({s, u, t});
}

/// Lines "Step_1__Frame_1__" + field + quantity part + "__" + statistic.
struct Line {
    // An empty quantity drops the "__" before it, so a scalar key reads "…T__max" and not
    // "…T____max".
    const char* quantity;  // "" for none
    const char* statistic;
    const char* value;
};

// For example, field "S" with {"mises", "max", "40"} gives "Step_1__Frame_1__S__mises__max\t40\n".
std::string linesOf(const std::string& field, const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines)
        text += "Step_1__Frame_1__" + field + (*line.quantity ? "__" : "") + line.quantity + "__" +
                line.statistic + "\t" + line.value + "\n";
    return text;
}

// The order max, min, enggmax, enggmin must match the file exactly, because the whole text is
// compared as one string.
std::vector<Line> group(const char* quantity, const char* max, const char* min, const char* enggMax,
                        const char* enggMin) {
    return {{quantity, "max", max},
            {quantity, "min", min},
            {quantity, "enggmax", enggMax},
            {quantity, "enggmin", enggMin}};
}

// Each call uses a fresh scratch directory and prepends EXTRACT_FIELD to the keywords. It returns
// params.txt only after checking that the run ended with status 0 and wrote paramsdone.txt.
std::string params(const std::vector<std::string>& keywords) {
    ScratchDir dir;
    std::vector<std::string> lines = {"EXTRACT_FIELD"};
    lines.insert(lines.end(), keywords.begin(), keywords.end());
    const RunResult run = runOn(dir, mixedDatabase(), lines);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("paramsdone.txt"));
    return dir.read("params.txt");
}

TEST(WholeModelLinesTest, EveryFormWithComponentsAndEngineeringValues) {
    std::string tensor = linesOf("S", group("mises", "40", "5", "30", "10")) +
                         linesOf("S", group("11", "30", "-40", "30", "5"));
    // Uniaxial rows fill only slot 11, so the other five tensor slots report 0 for every
    // statistic.
    for (const char* slot : {"22", "33", "12", "13", "23"})
        tensor += linesOf("S", group(slot, "0", "0", "0", "0"));
    // Vector component lines are not grouped per component. Each component's max and min come
    // first, then all three enggmax lines, then all three enggmin lines, which is why they are
    // spelled out here instead of using group.
    const std::string vector =
        linesOf("U", group("mag", "10", "1", "5", "2")) + linesOf("U", {{"1", "max", "3"},
                                                                        {"1", "min", "0"},
                                                                        {"2", "max", "6"},
                                                                        {"2", "min", "0"},
                                                                        {"3", "max", "8"},
                                                                        {"3", "min", "0"},
                                                                        {"1", "enggmax", "3"},
                                                                        {"2", "enggmax", "4"},
                                                                        {"3", "enggmax", "4"},
                                                                        {"1", "enggmin", "0"},
                                                                        {"2", "enggmin", "0"},
                                                                        {"3", "enggmin", "0"}});
    const std::string scalar = linesOf("T", group("", "725", "175", "600", "200"));
    EXPECT_EQ(params({"EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX",
                      "ENGINEERING_MIN", "PERCENTAGE = 50"}),
              tensor + vector + scalar);
}

// Without EXTRACT_FIELD_COMPONENTS or the ENGINEERING keywords, only max and min of mises, mag and
// the scalar are written. TENSOR_INVARIANTS must give exactly the same text, with no extra
// invariant lines.
TEST(WholeModelLinesTest, PlainExtremesOnlyAndNoInvariantLines) {
    const std::string expected = linesOf("S", {{"mises", "max", "40"}, {"mises", "min", "5"}}) +
                                 linesOf("U", {{"mag", "max", "10"}, {"mag", "min", "1"}}) +
                                 linesOf("T", {{"", "max", "725"}, {"", "min", "175"}});
    EXPECT_EQ(params({"EXTRACT_ALL"}), expected);
    EXPECT_EQ(params({"TENSOR_INVARIANTS"}), expected);
}

// Element labels stored without rows still make the block element-based: its
// Mises extremes stay at the single-precision sentinels, as those of every
// element-based block of a field with Mises values do, and its tensor
// components are reset, even in double precision.
TEST(WholeModelLinesTest, EmptyStoredElementLabelsMakeAnElementBasedBlock) {
    ScratchDir dir;
    // A double-precision tensor block with no rows; numberOfElements = 2 is set even though no
    // data backs it.
    odbw::Block empty = makeBlock(kTensor, 6, {}, kDouble, 1);
    empty.numberOfElements = 2;
    odbw::FieldOutput s = makeField("S", kTensor, {empty});
    s.validInvariants = {4};
    dir.writeDatabase("model.odb", oneFrameDatabase({s}));
    {
        // The braces end the tamper object's life before the program opens the file. Both label
        // datasets are replaced by zero-length 32-bit integer datasets.
        Hdf5Tamper tamper(dir.file("model.odb"));
        for (const char* labels : {"elementLabels", "integrationPoints"})
            tamper.setDataset(std::string("/steps/0/frames/0/fieldOutputs/0/blocks/0/") + labels,
                              H5T_STD_I32LE, {0}, {});
    }
    dir.write("config.txt",
              configText({"EXTRACT_FIELD", "EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS"}));
    const RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // ±3.40282e+38 and ±1.79769e+308 are the largest float and double magnitudes at six
    // significant digits. Max starts at the lowest value and min at the highest, and with no rows
    // neither is replaced.
    std::string expected =
        linesOf("S", {{"mises", "max", "-3.40282e+38"}, {"mises", "min", "3.40282e+38"}});
    for (const char* slot : {"11", "22", "33", "12", "13", "23"})
        expected += linesOf("S", {{slot, "max", "-1.79769e+308"}, {slot, "min", "1.79769e+308"}});
    EXPECT_EQ(dir.read("params.txt"), expected);
}

/// A second frame, increment 2, holding `fields`.
odbw::Database withSecondFrame(odbw::Database database, std::vector<odbw::FieldOutput> fields) {
    // The database is taken by value, so appending this frame leaves the caller's copy untouched.
    // The new frame's lines are keyed "Frame_2".
    odbw::Frame frame;
    frame.description = "Increment 2";
    frame.incrementNumber = 2;
    frame.fieldOutputs = std::move(fields);
    database.steps[0].frames.push_back(frame);
    return database;
}

/// The lines of params.txt whose key begins with `prefix`.
std::string linesStartingWith(const std::string& params, const std::string& prefix) {
    std::string selected;
    std::string::size_type start = 0;
    while (start < params.size()) {
        // end is one past the newline, so each selected line keeps its '\n' and the pieces join
        // back into file text.
        const std::string::size_type end = params.find('\n', start) + 1;
        const std::string line = params.substr(start, end - start);
        // A line is kept when its key starts with the prefix. For example, "Step_1__Frame_1__NT__"
        // keeps NT lines and drops S lines of the same frame.
        if (line.compare(0, prefix.size(), prefix) == 0) selected += line;
        start = end;
    }
    return selected;
}

/// `prefix` + each statistic's key end, a tab and its value, one line each.
std::string keyed(const std::string& prefix,
                  const std::vector<std::pair<const char*, const char*>>& statistics) {
    // For example, prefix "…V__" with {"mag__max", "100"} gives "…V__mag__max\t100\n".
    std::string text;
    for (const auto& statistic : statistics)
        text += prefix + statistic.first + "\t" + statistic.second + "\n";
    return text;
}

// These are the double sentinels expected for a component that no block supplies, as printed in
// params.txt.
const char* const kLowest = "-1.79769e+308";
const char* const kHighest = "1.79769e+308";

/// Two blocks of a vector V, rows (100, 0, 0) and (1, 0, 0).
odbw::Database twoVectorBlocks(int precision, int elements) {
    // Both blocks share one precision and one placement, so the same expected lines
    // (kTwoVectorBlockLines) check element-based single precision and node-based double precision
    // alike.
    return oneFrameDatabase({makeField("V", kVector,
                                       {makeBlock(kVector, 3, {100, 0, 0}, precision, elements),
                                        makeBlock(kVector, 3, {1, 0, 0}, precision, elements)})});
}

/// Both blocks at the maximum and the minimum of every component.
const std::vector<std::pair<const char*, const char*>> kTwoVectorBlockLines = {
    {"mag__max", "100"}, {"mag__min", "1"},   {"mag__enggmax", "100"}, {"mag__enggmin", "1"},
    {"1__max", "100"},   {"1__min", "1"},     {"2__max", "0"},         {"2__min", "0"},
    {"3__max", "0"},     {"3__min", "0"},     {"1__enggmax", "100"},   {"2__enggmax", "0"},
    {"3__enggmax", "0"}, {"1__enggmin", "1"}, {"2__enggmin", "0"},     {"3__enggmin", "0"}};

// keyPrefix selects which lines of params.txt are compared against expected; other lines in the
// file are ignored.
struct ComponentCase {
    const char* name;
    odbw::Database database;
    std::string keyPrefix;  // the lines looked at
    std::string expected;
};

// Each component line of a field output covers all its blocks and nothing of
// any other field output or frame.
TEST(WholeModelLinesTest, ComponentLinesCoverTheirOwnFieldOutputOnly) {
    // S precedes NT in the same frame; its 111, 222 and 333 must not appear in NT's lines.
    odbw::FieldOutput s =
        makeField("S", kTensor, {makeBlock(kTensor, 6, {111, 222, 333, 0, 0, 0}, kSingle, 1)});
    odbw::FieldOutput nt =
        makeField("NT", kTensor, {makeBlock(kTensor, 6, {1, 2, 3, 4, 5, 6}, kSingle, kNodal)});
    // u3 goes in frame 1 and u2 in frame 2. Frame 2's third component must stay at the sentinels,
    // not take u3's 77.
    odbw::FieldOutput u3 = makeField("U", kVector, {makeBlock(kVector, 3, {0, 0, 77}, kSingle, 1)});
    odbw::FieldOutput u2 =
        makeField("U", kVector, {makeBlock(kVector, 2, {3, 4}, kDouble, kNodal)});
    // An element-based uniaxial row of 50 and a node-based row with 11 = -5. T11 must span both
    // blocks: max 50, min -5.
    odbw::FieldOutput tensorBlocks =
        makeField("T", kTensor,
                  {makeBlock(kTensor, 6, uniaxialRows({50}), kSingle, 1),
                   makeBlock(kTensor, 6, {-5, 0, 0, 0, 0, 2}, kSingle, kNodal)});
    std::string ntLines = keyed("Step_1__Frame_1__NT__", {{"mises__max", "6"},
                                                          {"mises__min", "1"},
                                                          {"mises__enggmax", "6"},
                                                          {"mises__enggmin", "6"}});
    // Slot names paired with the value at that position of NT's single row {1,…,6}. With one row,
    // every statistic of a slot equals that value.
    const std::pair<const char*, const char*> slots[] = {{"11", "1"}, {"22", "2"}, {"33", "3"},
                                                         {"12", "4"}, {"13", "5"}, {"23", "6"}};
    for (const auto& [slot, v] : slots)
        ntLines += keyed(std::string("Step_1__Frame_1__NT__") + slot + "__",
                         {{"max", v}, {"min", v}, {"enggmax", v}, {"enggmin", v}});
    const ComponentCase cases[] = {
        {"a node-based tensor output after S", oneFrameDatabase({s, nt}), "Step_1__Frame_1__NT__",
         ntLines},
        {"a two-component vector after a three-component one",
         withSecondFrame(oneFrameDatabase({u3}), {u2}), "Step_1__Frame_2__U__",
         keyed("Step_1__Frame_2__U__", {{"mag__max", "5"},
                                        {"mag__min", "5"},
                                        {"mag__enggmax", "5"},
                                        {"mag__enggmin", "5"},
                                        {"1__max", "3"},
                                        {"1__min", "3"},
                                        {"2__max", "4"},
                                        {"2__min", "4"},
                                        {"3__max", kLowest},
                                        {"3__min", kHighest},
                                        {"1__enggmax", "3"},
                                        {"2__enggmax", "4"},
                                        {"3__enggmax", kLowest},
                                        {"1__enggmin", "3"},
                                        {"2__enggmin", "4"},
                                        {"3__enggmin", kHighest}})},
        {"two element-based vector blocks", twoVectorBlocks(kSingle, 1), "Step_1__Frame_1__V__",
         keyed("Step_1__Frame_1__V__", kTwoVectorBlockLines)},
        {"two double-precision vector blocks", twoVectorBlocks(kDouble, kNodal),
         "Step_1__Frame_1__V__", keyed("Step_1__Frame_1__V__", kTwoVectorBlockLines)},
        {"an element-based and a node-based tensor block", oneFrameDatabase({tensorBlocks}),
         "Step_1__Frame_1__T__11__",
         keyed("Step_1__Frame_1__T__11__",
               {{"max", "50"}, {"min", "-5"}, {"enggmax", "50"}, {"enggmin", "-5"}})},
    };
    // ASSERT_EQ returns from the whole test, so a failed run skips the remaining cases.
    // SCOPED_TRACE tags each failure with the case name.
    for (const ComponentCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const RunResult run = runOn(
            dir, c.database,
            {"EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX", "ENGINEERING_MIN"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesStartingWith(dir.read("params.txt"), c.keyPrefix), c.expected);
    }
}

}  // namespace
