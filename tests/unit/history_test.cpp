// The region set's name in history keys: a fact of the oldest releases only.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "config.h"
#include "history.h"
#include "open_database.h"
#include "release.h"
#include "scoped_value.h"

namespace {

/// Step "Step-1" with two regions recording "RF": one at section point 2 of
/// integration point 3 in the region set "Tip set-A", one at integration
/// point 3 without a set.
odbw::Database regionSetDatabase() {
    odbw::HistoryRegion inSet{"In set", "Tip", {-1, 7, 3, 2, "Tip set-A"}, {{"RF", {{1}}}}};
    odbw::HistoryRegion noSet{"No set", "Root", {-1, 7, 3, 0, ""}, {{"RF", {{1}}}}};
    odbw::Step step;
    step.name = "Step-1";
    step.historyRegions = {inSet, noSet};
    odbw::Database database;
    database.name = "regions";
    database.steps = {step};
    return database;
}

/// The data lines of every region of the database's one step.
std::string regionLines(odb_Odb& odb) {
    ScopedValue<bool> data(extract_history, true);
    ScopedValue<bool> noExtremes(extract_minMax_history, false);
    ScopedValue<bool> values(compute_values, true);
    std::ostringstream out;
    odb_Step step = odb.steps()["Step-1"];
    odb_HistoryRegionRepository& regions = step.historyRegions();
    for (int i = 0; i < regions.size(); ++i)
        odbE_printHistoryRegion(regions.at(i).second, out, step.name());
    return out.str();
}

TEST(HistoryTest, RegionSetNameReplacesLabelInOldReleases) {
    if (!kLabelsHistoryByRegionSet) GTEST_SKIP() << "this release labels by the point alone";
    OpenDatabase database(regionSetDatabase());
    EXPECT_EQ(regionLines(database.odb()),
              "Step_1__History__RF_Tip set-A\t((1))\n"
              "Step_1__History__RF_3\t((1))\n");
}

TEST(HistoryTest, RegionSetNameLeavesLabelAloneInNewReleases) {
    if (kLabelsHistoryByRegionSet) GTEST_SKIP() << "this release labels by the region set";
    OpenDatabase database(regionSetDatabase());
    EXPECT_EQ(regionLines(database.odb()),
              "Step_1__History__RF_2\t((1))\n"
              "Step_1__History__RF_3\t((1))\n");
}

}  // namespace
