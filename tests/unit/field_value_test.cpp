// The two extractors a set pass reads every field value through.

#include "field_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "config.h"
#include "odb.h"
#include "open_database.h"
#include "release.h"
#include "scoped_value.h"
#include "set_statistics.h"
#include "statistics_values.h"

namespace {

// What the hand-back values hold before an extraction; a value still holding
// it received nothing.
constexpr double kUntouched = 99.0;

struct Case {
    const char* name;  // also the field output's name
    int type;
    int precision;  // 0 single, 1 double
    std::vector<double> data;
    bool present[kSlotCount];  // the present-component flags handed in
    double vector[3];          // vecXMax, vecYMax, vecZMax afterwards
    double slots[kSlotCount];  // S11Max ... S23Max afterwards
    int slotsFilled;
};

constexpr double U = kUntouched;
constexpr bool T = true, F = false;

// clang-format off
const Case kCases[] = {
    {"scalar_single", 2, 0, {0.1}, {}, {U, U, U}, {U, U, U, U, U, U}, 0},
    {"scalar_double", 2, 1, {0.1}, {}, {U, U, U}, {U, U, U, U, U, U}, 0},
    {"vector_single", 3, 0, {3, 4, 12}, {}, {3, 4, 12}, {U, U, U, U, U, U}, 0},
    {"vector_double", 3, 1, {0.1, 0.2, 0.3}, {}, {0.1, 0.2, 0.3}, {U, U, U, U, U, U}, 0},
    {"vector_2d", 3, 0, {3, 4}, {}, {3, 4, 0}, {U, U, U, U, U, U}, 0},
    {"tensor_single", 5, 0, {1, 2, 3, 4, 5, 6}, {T, T, T, T, T, T}, {U, U, U},
     {1, 2, 3, 4, 5, 6}, 6},
    {"tensor_double", 6, 1, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {T, T, T, T, T, T}, {U, U, U},
     {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 6},
    // Plane stress: 11, 22 and 12 take data positions 0, 1 and 2.
    {"plane_stress", 8, 0, {1, 2, 3}, {T, T, F, T, F, F}, {U, U, U}, {1, 2, U, 3, U, U}, 3},
    // Fewer data positions than present slots: the later slots get nothing.
    {"short_tensor", 9, 1, {7, 8}, {T, T, T, T, F, F}, {U, U, U}, {7, 8, U, U, U, U}, 2},
    {"boolean", 1, 0, {1}, {}, {U, U, U}, {U, U, U, U, U, U}, 0},
    {"quaternion", 4, 0, {1, 2, 3, 4}, {T, T, T, T, F, F}, {U, U, U}, {U, U, U, U, U, U}, 0},
};
// clang-format on

const std::vector<std::string> kTensorLabels = {"S11", "S22", "S33", "S12", "S13", "S23"};

odbw::FieldOutput fieldOf(const Case& c) {
    odbw::Block block;
    block.instance = "PART-1-1";
    block.baseElementType = "C3D8";
    block.precision = c.precision;
    block.length = 1;
    block.width = static_cast<int>(c.data.size());
    if (c.precision == 0)
        block.data.assign(c.data.begin(), c.data.end());
    else
        block.dataDouble = c.data;
    block.numberOfElements = 1;
    block.elementLabels = {1};
    block.integrationPoints = {1};
    odbw::FieldOutput field;
    field.name = c.name;
    field.description = c.name;
    field.type = c.type;
    field.componentLabels.assign(kTensorLabels.begin(), kTensorLabels.begin() + block.width);
    field.locations = {3};
    field.blocks = {block};
    return field;
}

odbw::Database caseDatabase() {
    odbw::Frame frame;
    frame.incrementNumber = 1;
    for (const Case& c : kCases) frame.fieldOutputs.push_back(fieldOf(c));
    odbw::Step step;
    step.name = "Step-1";
    step.frames = {frame};
    odbw::Database database;
    database.name = "values";
    database.parts.push_back({"PART-1", {}, {}});
    database.assembly.instances.push_back({"PART-1-1", "PART-1", {}, {}});
    database.steps = {step};
    return database;
}

/// What an extraction hands back into before it reads anything.
ValueComponents untouched() {
    ValueComponents components;
    for (double& v : components.vector) v = kUntouched;
    for (double& v : components.tensor) v = kUntouched;
    components.slotsFilled = -1;
    return components;
}

// The characteristic quantity the value's type asks for, from the API itself.
double expectedQuantity(const Case& c, const odb_FieldValue& value) {
    if (c.type == 2)
        return c.precision == 0 ? static_cast<double>(static_cast<float>(c.data[0])) : c.data[0];
    if (c.type == 3) return value.magnitude();
    if (c.type >= 5) return value.mises();
    return 0.0;
}

// A single-precision datum arrives as the float widened, a double one unrounded.
double stored(const Case& c, double datum) {
    if (datum == kUntouched || c.precision != 0) return datum;
    return static_cast<float>(datum);
}

class FieldValueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = new OpenDatabase(caseDatabase()); }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    static odb_FieldValue valueOf(const Case& c) {
        odb_Frame frame = database_->odb().steps()["Step-1"].frames()[0];
        return frame.fieldOutputs()[c.name].values().constGet(0);
    }
    static OpenDatabase* database_;
};

OpenDatabase* FieldValueTest::database_ = nullptr;

TEST_F(FieldValueTest, QuantityAndComponentsByTypeAndPrecision) {
    ScopedValue<bool> components(extract_field_components, true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Older releases raise on these; ReleaseReadsDoubleComponents shows it.
        if (!kReadsComponentsInTheirPrecision && c.precision != 0 && c.type != 2) continue;
        const odb_FieldValue value = valueOf(c);
        ValueComponents components = untouched();
        EXPECT_EQ(odbE_printFieldValue(value, c.present, components), expectedQuantity(c, value));
        EXPECT_EQ(components.slotsFilled, c.slotsFilled);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(components.vector[k], stored(c, c.vector[k])) << "vector " << k;
        for (int s = 0; s < kSlotCount; ++s)
            EXPECT_EQ(components.tensor[s], stored(c, c.slots[s])) << "slot " << kSlotNames[s];
    }
}

TEST_F(FieldValueTest, ComponentsOffLeaveHandBackValuesAlone) {
    ScopedValue<bool> components(extract_field_components, false);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const odb_FieldValue value = valueOf(c);
        ValueComponents components = untouched();
        EXPECT_EQ(odbE_printFieldValue(value, c.present, components), expectedQuantity(c, value));
        EXPECT_EQ(components.slotsFilled, 0);
        for (double v : components.vector) EXPECT_EQ(v, kUntouched);
        for (double v : components.tensor) EXPECT_EQ(v, kUntouched);
    }
}

TEST_F(FieldValueTest, DefaultValueGivesZeroAndReadsNothing) {
    ScopedValue<bool> components(extract_field_components, true);
    const bool all[kSlotCount] = {true, true, true, true, true, true};
    ValueComponents handBack = untouched();
    EXPECT_EQ(odbE_printFieldValue(odb_FieldValue(), all, handBack), 0.0);
    EXPECT_EQ(handBack.slotsFilled, 0);
    for (double v : handBack.vector) EXPECT_EQ(v, kUntouched);
    for (double v : handBack.tensor) EXPECT_EQ(v, kUntouched);
}

/// A set pass over the one value of case `c`'s field output.
void setPass(const Case& c, odb_FieldOutput& field) {
    std::ostringstream out;
    odbE_printFieldValueCon(field.values(), out, "Step-1", 1, "ELEMENT_SET", "__Set", c.name,
                            field.validInvariants(), field.componentLabels());
}

// The process-wide values a set pass leaves behind: the components of its
// last value, through tensorCompPtr pointed at S11Max ... S23Max, and the
// slots' engineering values; what a pass hands nothing back into stays.
TEST_F(FieldValueTest, SetPassLeavesItsLastComponentsInTheProcessWideValues) {
    ScopedValue<bool> components(extract_field_components, true);
    ScopedValue<bool> enggMax(engg_max, true);
    double elsewhere[kSlotCount] = {};
    for (int s = 0; s < kSlotCount; ++s) {
        tensorCompPtr[s] = &elsewhere[s];
        *tensorMax[s] = *tensorEnggMax[s] = *tensorEnggMin[s] = kUntouched;
    }
    for (double* v : vectorMax) *v = kUntouched;
    odb_Frame frame = database_->odb().steps()["Step-1"].frames()[0];
    // Its labels S11, S22, S33 make the slots 11, 22, 33 present.
    const Case& planeStress = kCases[7];
    const double expected[kSlotCount] = {1, 2, 3, kUntouched, kUntouched, kUntouched};
    setPass(planeStress, frame.fieldOutputs()[planeStress.name]);
    for (int s = 0; s < kSlotCount; ++s) {
        SCOPED_TRACE(kSlotNames[s]);
        EXPECT_EQ(tensorCompPtr[s], tensorMax[s]);
        EXPECT_EQ(*tensorMax[s], expected[s]);
        EXPECT_EQ(*tensorEnggMax[s], expected[s]);
        EXPECT_EQ(*tensorEnggMin[s], kUntouched);  // engg_min is off
        EXPECT_EQ(elsewhere[s], 0.0);
    }
    for (double* v : vectorMax) EXPECT_EQ(*v, kUntouched);

    const Case& vector = kCases[2];
    setPass(vector, frame.fieldOutputs()[vector.name]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(*vectorMax[c], vector.vector[c]) << "vector " << c;
    EXPECT_EQ(S11Max, 1);  // from the tensor pass before
    EXPECT_EQ(S11EnggMax, 1);
}

TEST_F(FieldValueTest, InvariantsByIndex) {
    const odb_FieldValue v = valueOf(kCases[5]);
    const double expected[9] = {v.tresca(),
                                v.press(),
                                v.inv3(),
                                v.maxPrincipal(),
                                v.midPrincipal(),
                                v.minPrincipal(),
                                v.maxInPlanePrincipal(),
                                v.minInPlanePrincipal(),
                                v.outOfPlanePrincipal()};
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(odbE_getTensorValue(v, index), expected[index]) << "index " << index;
    for (int index : {9, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(odbE_getTensorValue(v, index), -DBL_MAX) << "index " << index;
}

// Older releases read components through data() whatever the precision, so a
// double-precision value raises the API's precision exception there.
TEST_F(FieldValueTest, ReleaseReadsDoubleComponents) {
    ScopedValue<bool> components(extract_field_components, true);
    ValueComponents handBack = untouched();
    const Case& doubleVector = kCases[3];
    if (kReadsComponentsInTheirPrecision) {
        odbE_printFieldValue(valueOf(doubleVector), doubleVector.present, handBack);
        EXPECT_EQ(handBack.vector[0], 0.1);
    } else {
        EXPECT_THROW(odbE_printFieldValue(valueOf(doubleVector), doubleVector.present, handBack),
                     odb_Exception);
    }
    // The scalar datum is read in its own precision in every release.
    EXPECT_EQ(odbE_printFieldValue(valueOf(kCases[1]), kCases[1].present, handBack), 0.1);
}

}  // namespace
