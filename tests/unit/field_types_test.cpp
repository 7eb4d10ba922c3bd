// The data types and element types the statistics tell apart.

#include "field_types.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldTypesTest, TensorKindsAreCodesFiveToNine) {
    // Runs from one below zero to two past nine, so both edges of the five-to-nine band are
    // checked.
    for (int code = -1; code <= 11; ++code) {
        const auto type = static_cast<odb_Enum::odb_DataTypeEnum>(code);
        EXPECT_EQ(isTensorKind(type), code >= 5 && code <= 9) << code;
    }
}

TEST(FieldTypesTest, SpringIsFoundCaseSensitivelyAnywhere) {
    EXPECT_TRUE(isSpringElement("SPRINGA"));
    EXPECT_TRUE(isSpringElement("CONN-SPRING2"));
    // Mixed case fails because only the uppercase substring matches.
    EXPECT_FALSE(isSpringElement("Spring1"));
    EXPECT_FALSE(isSpringElement("C3D8"));
    EXPECT_FALSE(isSpringElement(""));
}

}  // namespace
