/*
 * Tests one field written as two blocks. It checks which precision accessor each value and block
 * allows, and the message for the wrong one. It checks how values map onto the rows of their
 * blocks, what metadata each block reports, and what default-constructed handles return. Each test
 * opens a fresh database built by twoBlocks through the ApiTest fixture and reads its first field.
 */
#include <gtest/gtest.h>

#include <string>

#include "api_fixture.h"

namespace {

std::string messageOf(const nex_Exception& e) { return e.message().CStr(); }

// Returns the message of an odb_Exception the call raises. A call that raises nothing gives
// "(nothing raised)", so a missed throw shows up as a mismatched string. Exceptions of any other
// type pass through and fail the test.
template <class Call>
std::string thrownBy(Call call) {
    try {
        call();
    } catch (const odb_Exception& e) {
        return messageOf(e);
    }
    return "(nothing raised)";
}

// The exact texts expected: this one when data() is called on double data, the next when
// dataDouble() is called on single data.
const char kDoubleMessage[] = "Data is double precision.  Use dataDouble()";
const char kSingleMessage[] = "Data is single precision.  Use data()";

// Block 0: single-precision element data; block 1: double-precision nodal
// data with a type and labels of its own.
odbw::Database twoBlocks() {
    // Two rows of width two, cut from the four values: row 0 is 1,2 and row 1 is 3,4. Both rows
    // carry element label 7, with integration points 1 and 2. Having no type of its own, the block
    // reports the field's type, which the tests expect as VECTOR.
    odbw::Block element;
    element.position = 3;
    element.instance = "PART-1-1";
    element.baseElementType = "C3D8";
    element.length = 2;
    element.width = 2;
    element.data = {1.0f, 2.0f, 3.0f, 4.0f};
    element.numberOfElements = 1;
    element.elementLabels = {7, 7};
    element.integrationPoints = {1, 2};
    // One row holding one double value. Its own type and its own component label "T" take the
    // place of the field's; the tests expect this block to read as double precision.
    odbw::Block nodal;
    nodal.type = 2;
    nodal.ownComponentLabels = true;
    nodal.componentLabels = {"T"};
    nodal.position = 1;
    nodal.instance = "PART-2-1";
    nodal.precision = 1;
    nodal.length = 1;
    nodal.width = 1;
    nodal.dataDouble = {0.1};
    nodal.nodeLabels = {42};
    odbw::FieldOutput field;
    field.name = "U";
    field.type = 3;
    field.componentLabels = {"U1", "U2"};
    // Block order sets value order: the two element rows become values 0 and 1, and the single
    // nodal row becomes value 2, three values in all.
    field.blocks = {element, nodal};
    return oneFrameDatabase({field});
}

}  // namespace

class FieldValues : public ApiTest {};

TEST_F(FieldValues, PrecisionAccessorsAndTheirMessages) {
    odb_Odb& odb = open(twoBlocks());
    const odb_FieldOutput& field = firstField(odb);
    // Index 2 is the nodal block's only row, because the element block takes indices 0 and 1.
    const odb_FieldValue single = field.values()[0];
    const odb_FieldValue twice = field.values()[2];
    EXPECT_EQ(single.precision(), odb_Enum::SINGLE_PRECISION);
    EXPECT_EQ(twice.precision(), odb_Enum::DOUBLE_PRECISION);
    // Each handle refuses the accessor of the other precision, and its message names the accessor
    // to use instead.
    EXPECT_EQ(thrownBy([&] { single.dataDouble(); }), kSingleMessage);
    EXPECT_EQ(thrownBy([&] { twice.data(); }), kDoubleMessage);
    EXPECT_DOUBLE_EQ(twice.dataDouble()[0], 0.1);

    // The blocks enforce the same precision rule as the values cut from them.
    const odb_SequenceFieldBulkData blocks = field.bulkDataBlocks();
    EXPECT_EQ(thrownBy([&] { blocks[0].dataDouble(); }), kSingleMessage);
    EXPECT_EQ(thrownBy([&] { blocks[1].data(); }), kDoubleMessage);
    EXPECT_DOUBLE_EQ(blocks[1].dataDouble()[0], 0.1);
}

TEST_F(FieldValues, ValuesAreViewsOfTheirBlockRows) {
    odb_Odb& odb = open(twoBlocks());
    const odb_SequenceFieldValue values = firstField(odb).values();
    ASSERT_EQ(values.size(), 3);
    const odb_FieldValue second = values[1];
    const odb_SequenceFloat data = second.data();
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[0], 3.0f);
    EXPECT_EQ(data[1], 4.0f);
    // The value's data is a view into its block's array, not a copy: row 1 starts at row times
    // width = 1 × 2 = offset 2.
    EXPECT_EQ(&data[0], firstField(odb).bulkDataBlocks()[0].data() + 2);
    EXPECT_EQ(second.type(), odb_Enum::VECTOR);
    EXPECT_STREQ(second.baseElementType().CStr(), "C3D8");
    EXPECT_STREQ(second.instanceName().CStr(), "PART-1-1");
    EXPECT_EQ(second.position(), odb_Enum::INTEGRATION_POINT);
    EXPECT_EQ(second.elementLabel(), 7);
    EXPECT_EQ(second.integrationPoint(), 2);
    // Labels that a block has no array for read as -1.
    EXPECT_EQ(second.nodeLabel(), -1);

    const odb_FieldValue nodal = values[2];
    EXPECT_EQ(nodal.type(), odb_Enum::SCALAR);
    EXPECT_EQ(nodal.position(), odb_Enum::NODAL);
    EXPECT_EQ(nodal.nodeLabel(), 42);
    EXPECT_EQ(nodal.elementLabel(), -1);
    EXPECT_EQ(nodal.integrationPoint(), -1);
    // Both an index past the end and a negative index throw instead of reading out of range.
    EXPECT_THROW(values[3], odb_Exception);
    EXPECT_THROW(values[-1], odb_Exception);
}

TEST_F(FieldValues, BlocksGiveTheirOwnMetadataAndArrays) {
    odb_Odb& odb = open(twoBlocks());
    const odb_SequenceFieldBulkData blocks = firstField(odb).bulkDataBlocks();
    ASSERT_EQ(blocks.size(), 2);
    const odb_FieldBulkData& element = blocks[0];
    EXPECT_EQ(element.type(), odb_Enum::VECTOR);
    EXPECT_EQ(element.length(), 2);
    EXPECT_EQ(element.width(), 2);
    EXPECT_EQ(element.numberOfElements(), 1);
    EXPECT_EQ(element.componentLabels().size(), 2);
    EXPECT_STREQ(element.componentLabels()[1].CStr(), "U2");
    EXPECT_EQ(element.elementLabels()[1], 7);
    EXPECT_EQ(element.integrationPoints()[1], 2);
    // A block's missing label arrays come back as null pointers, where the value accessors give -1
    // instead.
    EXPECT_EQ(element.nodeLabels(), nullptr);
    const odb_FieldBulkData& nodal = blocks[1];
    EXPECT_EQ(nodal.type(), odb_Enum::SCALAR);
    EXPECT_STREQ(nodal.componentLabels()[0].CStr(), "T");
    EXPECT_EQ(nodal.elementLabels(), nullptr);
    EXPECT_EQ(nodal.integrationPoints(), nullptr);
    EXPECT_EQ(nodal.nodeLabels()[0], 42);
    EXPECT_STREQ(nodal.instanceName().CStr(), "PART-2-1");
    EXPECT_EQ(nodal.position(), odb_Enum::NODAL);
}

// Handles bound to no database throw nothing: they give zero sizes, zero invariants, -1 labels and
// empty strings.
TEST_F(FieldValues, DefaultConstructedHandlesAreEmpty) {
    const odb_FieldValue value;
    EXPECT_EQ(value.type(), odb_Enum::UNDEFINED_TYPE);
    EXPECT_EQ(value.data().size(), 0);
    EXPECT_EQ(value.mises(), 0.0f);
    EXPECT_EQ(value.magnitude(), 0.0f);
    EXPECT_EQ(value.maxPrincipal(), 0.0f);
    EXPECT_EQ(value.elementLabel(), -1);
    EXPECT_STREQ(value.baseElementType().CStr(), "");

    const odb_FieldOutput field;
    EXPECT_EQ(field.values().size(), 0);
    EXPECT_EQ(field.bulkDataBlocks().size(), 0);
    // Taking a subset of an empty field by an empty set still gives an empty field.
    EXPECT_EQ(field.getSubset(odb_Set()).values().size(), 0);
    EXPECT_EQ(odb_FieldBulkData().length(), 0);
}
