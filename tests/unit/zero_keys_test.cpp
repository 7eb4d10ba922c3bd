// The zero-valued key list comes from a field output's metadata: writing it
// must not read the field's data.

#include <sstream>

#include <gtest/gtest.h>

#include "config.h"
#include "field_database.h"
#include "odb.h"
#include "odb_Probe.h"
#include "open_database.h"
#include "scoped_value.h"
#include "zero_keys.h"

namespace {

/// Tensor field "S" on one element, with two of its component labels and
/// three valid invariants, one of them Mises.
odbw::FieldOutput stressField() {
    odbw::FieldOutput stress = makeField("S", 5, {makeBlock(5, 2, {1.0, 2.0}, 0, 1)});
    stress.componentLabels = {"S22", "S11"};
    stress.validInvariants = {4, 6, 5};
    return stress;
}

TEST(ZeroKeysTest, KeysComeWithoutReadingFieldData) {
    ScopedValue<bool> valuesOff(compute_values, false);
    ScopedValue<bool> invariants(tensor_invariants, true);
    ScopedValue<bool> components(extract_field_components, true);
    ScopedValue<bool> noEnggMax(engg_max, false);
    ScopedValue<bool> noEnggMin(engg_min, false);
    OpenDatabase database(oneFrameDatabase({stressField()}));
    odb_Frame frame = database.odb().steps()["Step-1"].frames()[0];
    odb_FieldOutput& stress = frame.fieldOutputs()["S"];
    int readsBefore = odb_probe::fieldDataReads();
    std::ostringstream out;
    writeZeroValuedKeys(stress, out, "Step-1", 1, "ELEMENT_SET", "__Top");
    EXPECT_EQ(odb_probe::fieldDataReads(), readsBefore);
    EXPECT_EQ(out.str(),
              "Step_1__Frame_1__Top__S__tresca__max\t0\n"
              "Step_1__Frame_1__Top__S__tresca__min\t0\n"
              "Step_1__Frame_1__Top__S__press__max\t0\n"
              "Step_1__Frame_1__Top__S__press__min\t0\n"
              "Step_1__Frame_1__Top__S__mises__max\t0\n"
              "Step_1__Frame_1__Top__S__mises__min\t0\n"
              "Step_1__Frame_1__Top__S__11__max\t0\n"
              "Step_1__Frame_1__Top__S__11__min\t0\n"
              "Step_1__Frame_1__Top__S__22__max\t0\n"
              "Step_1__Frame_1__Top__S__22__min\t0\n");
    // The counter does see a read, so the check above has teeth.
    stress.bulkDataBlocks()[0].data();
    EXPECT_EQ(odb_probe::fieldDataReads(), readsBefore + 1);
}

}  // namespace
