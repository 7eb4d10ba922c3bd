// History lines: the data line, the extremes of the samples' last values and
// the point label at the end of every history key.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"

namespace {

// Runs the program on one-step databases that hold only history regions and checks the history
// lines in params.txt. region() wraps one point and its outputs, historyDatabase puts the regions
// into a single step, and historyLines runs with the given keywords and returns the result file.
// Each output gives a data line of its samples and, with MINMAX_HISTORY, a max and min over each
// sample's last value. Every key ends with a label picked from the region's point. The flag cases
// pin which lines each keyword mix writes, including outputs without samples or with empty
// samples.
odbw::HistoryPoint nodePoint(int node) {
    odbw::HistoryPoint point;
    point.node = node;
    return point;
}

odbw::HistoryRegion region(const std::string& name, const odbw::HistoryPoint& point,
                           std::vector<odbw::HistoryOutput> outputs) {
    odbw::HistoryRegion result;
    result.name = name;
    // The progress line on stdout prints this description, not the region's name.
    result.description = "Output at " + name;
    result.point = point;
    result.outputs = std::move(outputs);
    return result;
}

odbw::Database historyDatabase(const std::string& stepName,
                               std::vector<odbw::HistoryRegion> regions) {
    odbw::Database database;
    database.name = "history";
    odbw::Step step;
    step.name = stepName;
    step.historyRegions = std::move(regions);
    // No frames are added, so the field walk writes nothing and params.txt holds history lines
    // alone.
    database.steps.push_back(step);
    return database;
}

/// Runs the database and returns "params.txt", checking that the run completed.
std::string historyLines(const odbw::Database& database, const std::vector<std::string>& config,
                         RunResult* result = nullptr) {
    ScratchDir dir;
    // The keywords pass through unchanged; callers must name EXTRACT_HISTORY or MINMAX_HISTORY
    // themselves.
    RunResult run = runOn(dir, database, config);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.exists("paramsdone.txt"));
    if (result) *result = run;
    return dir.read("params.txt");
}

TEST(HistoryTest, ExampleGivesNestedDataAndExtremesOfLastValues) {
    // The samples' last values are 0, -0.25 and -0.5, so the max is 0 and the min -0.5; node 5 of
    // the point supplies the "_5" label.
    odbw::Database database = historyDatabase(
        "Step-1", {region("Node 5", nodePoint(5), {{"U2", {{0, 0}, {0.5f, -0.25f}, {1, -0.5f}}}})});
    RunResult run;
    EXPECT_EQ(historyLines(database, {"EXTRACT_HISTORY", "MINMAX_HISTORY"}, &run),
              "Step_1__History__U2_5\t((0, 0), (0.5, -0.25), (1, -0.5))\n"
              "Step_1__History_Max__U2_5\t0\n"
              "Step_1__History_Min__U2_5\t-0.5\n");
    EXPECT_NE(run.out.find("Processing History Region: Output at Node 5\n"), std::string::npos)
        << run.out;
}

TEST(HistoryTest, ValuesPrintWithSixDigitsAndNotANumberIsNoExtreme) {
    // Last values are nan, 1e+06, 2, 123.457 and nan; the NaNs are passed over, so the extremes
    // are 1e+06 and 2, while the data line still prints "nan". Values print with six significant
    // digits, as 123.456789 becomes 123.457 and 1e-5 becomes 1e-05.
    float nan = std::nanf("");
    odbw::Database database = historyDatabase(
        "Step-1", {region("Node 1", nodePoint(1),
                          {{"A", {{nan}, {1000000}, {0.1f, 2}, {123.456789f}, {1e-5f, nan}}}})});
    EXPECT_EQ(historyLines(database, {"EXTRACT_HISTORY", "MINMAX_HISTORY"}),
              "Step_1__History__A_1\t((nan), (1e+06), (0.1, 2), (123.457), (1e-05, nan))\n"
              "Step_1__History_Max__A_1\t1e+06\n"
              "Step_1__History_Min__A_1\t2\n");
}

// One output without samples, one whose samples are empty, one with values.
struct FlagCase {
    // Test name suffix, also what PrintTo shows.
    const char* name;
    // Keywords of the run.
    std::vector<std::string> config;
    // The whole expected params.txt.
    std::string params;
};

// gtest prints parameters through PrintTo, so failures show the case name instead of the struct's
// bytes.
void PrintTo(const FlagCase& flagCase, std::ostream* out) { *out << flagCase.name; }

class HistoryFlagTest : public testing::TestWithParam<FlagCase> {};

TEST_P(HistoryFlagTest, EachFlagWritesItsLines) {
    // Empty has no samples, so it prints "None" and never gets extremes lines; Hollow's two
    // samples have no last value, so its extremes stay at their start values -3.40282e+38 and
    // 3.40282e+38; Data's last values 2 and 3 give max 3 and min 2.
    odbw::Database database = historyDatabase(
        "Step-1", {region("Node 2", nodePoint(2),
                          {{"Empty", {}}, {"Hollow", {{}, {}}}, {"Data", {{1, 2}, {3}}}})});
    EXPECT_EQ(historyLines(database, GetParam().config), GetParam().params);
}

// Per output the data line comes before its max and min. With DO_NOT_COMPUTE_VALUES the data line
// keeps each sample's shape with every value 0, and the extremes print 0 even for Hollow.
INSTANTIATE_TEST_SUITE_P(
    Flags, HistoryFlagTest,
    testing::Values(FlagCase{"DataOnly",
                             {"EXTRACT_HISTORY"},
                             "Step_1__History__Empty_2\tNone\n"
                             "Step_1__History__Hollow_2\t((), ())\n"
                             "Step_1__History__Data_2\t((1, 2), (3))\n"},
                    FlagCase{"ExtremesOnly",
                             {"MINMAX_HISTORY"},
                             "Step_1__History_Max__Hollow_2\t-3.40282e+38\n"
                             "Step_1__History_Min__Hollow_2\t3.40282e+38\n"
                             "Step_1__History_Max__Data_2\t3\n"
                             "Step_1__History_Min__Data_2\t2\n"},
                    FlagCase{"Both",
                             {"EXTRACT_HISTORY", "MINMAX_HISTORY"},
                             "Step_1__History__Empty_2\tNone\n"
                             "Step_1__History__Hollow_2\t((), ())\n"
                             "Step_1__History_Max__Hollow_2\t-3.40282e+38\n"
                             "Step_1__History_Min__Hollow_2\t3.40282e+38\n"
                             "Step_1__History__Data_2\t((1, 2), (3))\n"
                             "Step_1__History_Max__Data_2\t3\n"
                             "Step_1__History_Min__Data_2\t2\n"},
                    FlagCase{"ValuesOff",
                             {"EXTRACT_HISTORY", "MINMAX_HISTORY", "DO_NOT_COMPUTE_VALUES"},
                             "Step_1__History__Empty_2\tNone\n"
                             "Step_1__History__Hollow_2\t((), ())\n"
                             "Step_1__History_Max__Hollow_2\t0\n"
                             "Step_1__History_Min__Hollow_2\t0\n"
                             "Step_1__History__Data_2\t((0, 0), (0))\n"
                             "Step_1__History_Max__Data_2\t0\n"
                             "Step_1__History_Min__Data_2\t0\n"},
                    FlagCase{"ValuesOffExtremesOnly",
                             {"MINMAX_HISTORY", "DO_NOT_COMPUTE_VALUES"},
                             "Step_1__History_Max__Hollow_2\t0\n"
                             "Step_1__History_Min__Hollow_2\t0\n"
                             "Step_1__History_Max__Data_2\t0\n"
                             "Step_1__History_Min__Data_2\t0\n"}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// Fields in order: node, element, ipNumber, sectionPoint, then an empty string.
odbw::HistoryPoint point(int node, int element, int ipNumber, int sectionPoint) {
    return odbw::HistoryPoint{node, element, ipNumber, sectionPoint, ""};
}

TEST(HistoryTest, LastPassingLabelTestDecides) {
    struct LabelCase {
        odbw::HistoryPoint point;
        std::string key;  // the data line's key
    };
    // The tests run node, element, ipNumber, sectionPoint, and the last one that passes gives the
    // label: node 0 and 4 pass, -1 and -3 don't; element 7 and 9 pass; ipNumber 3 and -1 pass, 0
    // doesn't; sectionPoint 2 passes, 0 and -2 don't. When none passes the key ends at the output
    // name with no underscore.
    std::vector<LabelCase> cases = {
        {point(0, -1, 0, 0), "Step_1__History__RF_0"},
        {point(4, -1, 0, 0), "Step_1__History__RF_4"},
        {point(4, 9, 0, 0), "Step_1__History__RF_9"},
        {point(-1, 7, 3, 0), "Step_1__History__RF_3"},
        {point(-1, 7, 3, 2), "Step_1__History__RF_2"},
        {point(4, 7, 0, 2), "Step_1__History__RF_2"},
        {point(-1, 7, 0, -2), "Step_1__History__RF_7"},
        {point(-1, 7, -1, 0), "Step_1__History__RF_-1"},
        {point(-3, -1, 0, -2), "Step_1__History__RF"},
    };
    std::vector<odbw::HistoryRegion> regions;
    std::string expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Distinct region names keep the regions apart; RF's single sample {1} makes every data
        // line "((1))".
        regions.push_back(region("Region " + std::to_string(i), cases[i].point, {{"RF", {{1}}}}));
        expected += cases[i].key + "\t((1))\n";
    }
    EXPECT_EQ(historyLines(historyDatabase("Step-1", regions), {"EXTRACT_HISTORY"}), expected);
}

TEST(HistoryTest, EqualKeysFromTwoRegionsAreBothWritten) {
    // Both points have ipNumber 1 as their last passing test, so both keys end in "_1" although
    // the elements differ.
    odbw::Database database =
        historyDatabase("Step-1", {region("Element 1", point(-1, 1, 1, 0), {{"S11", {{5}}}}),
                                   region("Element 2", point(-1, 2, 1, 0), {{"S11", {{6}}}})});
    RunResult run;
    // Nothing merges or drops the second region's lines; they follow the first region's, in region
    // order.
    EXPECT_EQ(historyLines(database, {"EXTRACT_HISTORY", "MINMAX_HISTORY"}, &run),
              "Step_1__History__S11_1\t((5))\n"
              "Step_1__History_Max__S11_1\t5\n"
              "Step_1__History_Min__S11_1\t5\n"
              "Step_1__History__S11_1\t((6))\n"
              "Step_1__History_Max__S11_1\t6\n"
              "Step_1__History_Min__S11_1\t6\n");
    EXPECT_NE(run.out.find("Processing History Region: Output at Element 1\n"
                           "Processing History Region: Output at Element 2\n"),
              std::string::npos)
        << run.out;
}

TEST(HistoryTest, StepAndOutputNamesAreCleanedInEveryKey) {
    odbw::Database database =
        historyDatabase("Load step - 2", {region("Node", nodePoint(3), {{"RF 1-x", {{-1.5f}}}})});
    // "Load step - 2" becomes "Load_step___2" (space, hyphen and space each turn into an
    // underscore) and "RF 1-x" becomes "RF_1_x", in the data key and both extremes keys alike.
    EXPECT_EQ(historyLines(database, {"EXTRACT_HISTORY", "MINMAX_HISTORY"}),
              "Load_step___2__History__RF_1_x_3\t((-1.5))\n"
              "Load_step___2__History_Max__RF_1_x_3\t-1.5\n"
              "Load_step___2__History_Min__RF_1_x_3\t-1.5\n");
}

}  // namespace
