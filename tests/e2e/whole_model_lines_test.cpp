// The whole-model lines of tensor, vector and scalar field outputs whose
// blocks mix precisions and walks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"
#include "hdf5_tamper.h"

namespace {

constexpr int kScalar = 2, kVector = 3, kTensor = 5;
constexpr int kSingle = 0, kDouble = 1;
constexpr int kNodal = 0;

/// S: element blocks, Mises 10 and 30 (single), then 20, 40, 5, 15 (double).
/// U: two node-based single-precision vector blocks, magnitudes 5, 2 and
/// 1, 10, 5, 2. T: a node-based double block 725, 472, 305, 175, then an
/// element-based single block 600, 200.
odbw::Database mixedDatabase() {
    odbw::FieldOutput s =
        makeField("S", kTensor, {makeBlock(kTensor, 6, uniaxialRows({10, 30}), kSingle, 2),
                                 makeBlock(kTensor, 6, uniaxialRows({20, -40, 5, 15}), kDouble, 2)});
    s.validInvariants = {4};
    odbw::FieldOutput u = makeField(
        "U", kVector,
        {makeBlock(kVector, 3, {3, 4, 0, 0, 0, 2}, kSingle, kNodal),
         makeBlock(kVector, 3, {1, 0, 0, 0, 6, 8, 0, 3, 4, 2, 0, 0}, kSingle, kNodal)});
    odbw::FieldOutput t =
        makeField("T", kScalar, {makeBlock(kScalar, 1, {725, 472, 305, 175}, kDouble, kNodal),
                                 makeBlock(kScalar, 1, {600, 200}, kSingle, 1)});
    return oneFrameDatabase({s, u, t});
}

/// Lines "Step_1__Frame_1__" + field + quantity part + "__" + statistic.
struct Line {
    const char* quantity;  // "" for none
    const char* statistic;
    const char* value;
};

std::string linesOf(const std::string& field, const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines)
        text += "Step_1__Frame_1__" + field + (*line.quantity ? "__" : "") + line.quantity +
                "__" + line.statistic + "\t" + line.value + "\n";
    return text;
}

std::vector<Line> group(const char* quantity, const char* max, const char* min,
                        const char* enggMax, const char* enggMin) {
    return {{quantity, "max", max},
            {quantity, "min", min},
            {quantity, "enggmax", enggMax},
            {quantity, "enggmin", enggMin}};
}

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
                         linesOf("S", group("11", "20", "-40", "15", "5"));
    for (const char* slot : {"22", "33", "12", "13", "23"})
        tensor += linesOf("S", group(slot, "0", "0", "0", "0"));
    const std::string vector =
        linesOf("U", group("mag", "10", "1", "5", "2")) +
        linesOf("U", {{"1", "max", "3"},     {"1", "min", "0"},     {"2", "max", "6"},
                      {"2", "min", "0"},     {"3", "max", "8"},     {"3", "min", "0"},
                      {"1", "enggmax", "1"}, {"2", "enggmax", "3"}, {"3", "enggmax", "4"},
                      {"1", "enggmin", "0"}, {"2", "enggmin", "0"}, {"3", "enggmin", "0"}});
    const std::string scalar = linesOf("T", group("", "725", "175", "600", "200"));
    EXPECT_EQ(params({"EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS", "ENGINEERING_MAX",
                      "ENGINEERING_MIN", "PERCENTAGE = 50"}),
              tensor + vector + scalar);
}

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
    odbw::Block empty = makeBlock(kTensor, 6, {}, kDouble, 1);
    empty.numberOfElements = 2;
    odbw::FieldOutput s = makeField("S", kTensor, {empty});
    s.validInvariants = {4};
    dir.writeDatabase("model.odb", oneFrameDatabase({s}));
    {
        Hdf5Tamper tamper(dir.file("model.odb"));
        for (const char* labels : {"elementLabels", "integrationPoints"})
            tamper.setDataset(std::string("/steps/0/frames/0/fieldOutputs/0/blocks/0/") + labels,
                              H5T_STD_I32LE, {0}, {});
    }
    dir.write("config.txt", configText({"EXTRACT_FIELD", "EXTRACT_ALL", "EXTRACT_FIELD_COMPONENTS"}));
    const RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected = linesOf("S", {{"mises", "max", "-3.40282e+38"}, {"mises", "min", "3.40282e+38"}});
    for (const char* slot : {"11", "22", "33", "12", "13", "23"})
        expected += linesOf("S", {{slot, "max", "-1.79769e+308"}, {slot, "min", "1.79769e+308"}});
    EXPECT_EQ(dir.read("params.txt"), expected);
}

}  // namespace
