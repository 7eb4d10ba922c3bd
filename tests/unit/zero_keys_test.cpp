// The zero-valued key list comes from a field output's metadata: writing it
// must not read the field's data.

#include <sstream>

#include <gtest/gtest.h>

#include "config.h"
#include "odb_API.h"
#include "odb_Probe.h"
#include "open_database.h"
#include "scoped_value.h"
#include "zero_keys.h"

namespace {

odbw::Database stressDatabase() {
    odbw::Block block;
    block.instance = "PART-1-1";
    block.baseElementType = "C3D8";
    block.length = 1;
    block.width = 2;
    block.data = {1.0f, 2.0f};
    block.numberOfElements = 1;
    block.elementLabels = {1};
    block.integrationPoints = {1};
    odbw::FieldOutput stress;
    stress.name = "S";
    stress.description = "Stress components";
    stress.type = 5;
    stress.componentLabels = {"S22", "S11"};
    stress.validInvariants = {4, 6, 5};
    stress.locations = {3};
    stress.blocks = {block};
    odbw::Frame frame;
    frame.incrementNumber = 4;
    frame.fieldOutputs = {stress};
    odbw::Step step;
    step.name = "Step-1";
    step.frames = {frame};
    odbw::Database database;
    database.name = "stress";
    database.parts.push_back({"PART-1", {}, {}});
    database.assembly.instances.push_back({"PART-1-1", "PART-1", {}, {}});
    database.steps = {step};
    return database;
}

TEST(ZeroKeysTest, KeysComeWithoutReadingFieldData) {
    ScopedValue<bool> valuesOff(compute_values, false);
    ScopedValue<bool> invariants(tensor_invariants, true);
    ScopedValue<bool> components(extract_field_components, true);
    ScopedValue<bool> noEnggMax(engg_max, false);
    ScopedValue<bool> noEnggMin(engg_min, false);
    OpenDatabase database(stressDatabase());
    odb_Frame frame = database.odb().steps()["Step-1"].frames()[0];
    odb_FieldOutput& stress = frame.fieldOutputs()["S"];
    int readsBefore = odb_probe::fieldDataReads();
    std::ostringstream out;
    writeZeroValuedKeys(stress, out, "Step-1", 4, "ELEMENT_SET", "__Top");
    EXPECT_EQ(odb_probe::fieldDataReads(), readsBefore);
    EXPECT_EQ(out.str(),
              "Step_1__Frame_4__Top__S__tresca__max\t0\n"
              "Step_1__Frame_4__Top__S__tresca__min\t0\n"
              "Step_1__Frame_4__Top__S__press__max\t0\n"
              "Step_1__Frame_4__Top__S__press__min\t0\n"
              "Step_1__Frame_4__Top__S__mises__max\t0\n"
              "Step_1__Frame_4__Top__S__mises__min\t0\n"
              "Step_1__Frame_4__Top__S__11__max\t0\n"
              "Step_1__Frame_4__Top__S__11__min\t0\n"
              "Step_1__Frame_4__Top__S__22__max\t0\n"
              "Step_1__Frame_4__Top__S__22__min\t0\n");
    // The counter does see a read, so the check above has teeth.
    stress.bulkDataBlocks()[0].data();
    EXPECT_EQ(odb_probe::fieldDataReads(), readsBefore + 1);
}

}  // namespace
