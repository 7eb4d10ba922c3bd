// The example of `make demo`: what make_example writes must stay a database
// and configuration that give a complete run with lines of every kind.

#include <string>

#include <gtest/gtest.h>

#include "e2e.h"

TEST(Example, RunsToCompletionWithLinesOfEveryKind) {
    ScratchDir dir;
    const RunResult made = runProgram(MAKE_EXAMPLE_BINARY, dir, {"."}, "make_example");
    ASSERT_EQ(0, made.status) << made.err;

    const RunResult run = runQuarnex(dir, {"-odb", "example.odb", "-config", "example.cfg"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ("Done\n", dir.read("paramsdone.txt"));

    const std::string params = "\n" + dir.read("params.txt");
    for (const char* key : {
             "Step_1__Mass\t",  // mass properties
             "Step_2__InertiaOrigin\t",
             "Step_1__History__ALLIE\t",                         // history, assembly point
             "Step_1__History_Max__U1_44\t",                     // history, node point
             "Step_1__Frame_2__S__mises__enggmax\t",             // whole model, tensor
             "Step_1__Frame_2__U__mag__enggmin\t",               // whole model, vector
             "Step_2__Frame_1__EVOL__max\t",                     // whole model, scalar
             "Step_1__Frame_2__ALL_ELEMENTS__S__mises__max\t",   // assembly element set
             "Step_1__Frame_2__ALL_ELEMENTS__S__tresca__max\t",  // stress invariants
             "Step_1__Frame_2__SUPPORT__U__mag__max\t",          // assembly node set
             "Step_1__Frame_2__PLATE_1_MIDDLE__EVOL__min\t",     // instance set
             "Step_1__Frame_2__PLATE_TIP__U__mag__max\t",        // part set
         })
        EXPECT_NE(std::string::npos, params.find(std::string("\n") + key)) << key;
}
