// Names in any language: UTF-8 text that stays on one line goes into the keys
// and progress lines byte for byte, as the run's readers wrote it.

#include <string>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"

namespace {

TEST(NonAsciiNamesTest, GoIntoTheKeysAndProgressLinesUnchanged) {
    odbw::Database database =
        oneFrameDatabase({makeField("\u5fdc\u529b", 2, {makeBlock(2, 1, {1, 2}, 0, 2)})});
    database.steps[0].name = "Schritt-\u00e4";
    database.steps[0].mass = 2.5;
    database.steps[0].frames[0].description = "Inkrement 1 \u2014 Zeit";
    ScratchDir dir;
    const RunResult run = runOn(dir, database, {"EXTRACT_MASS", "EXTRACT_FIELD", "EXTRACT_ALL"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Processing Step: Schritt-\u00e4\n"
              "Extracting mass properties\n"
              "Processing Frame: Inkrement 1 \u2014 Zeit\n");
    EXPECT_EQ(dir.read("params.txt"),
              "Schritt_\u00e4__Mass\t2.5\n"
              "Schritt_\u00e4__Frame_1__\u5fdc\u529b__max\t2\n"
              "Schritt_\u00e4__Frame_1__\u5fdc\u529b__min\t1\n");
}

}  // namespace
