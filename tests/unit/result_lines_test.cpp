/*
 * Checks how result lines are written: names with hyphens and blanks turned to underscores, keys
 * built from step, frame, set and field, and numbers in the stream's default format. Also checks
 * groups of max and min lines, plus engineering lines that the engg_max and engg_min flags switch
 * on. With extract_field_components on, vector components and present tensor slots follow the
 * quantity group, and zero groups write the same keys with 0. The fixture resets configuration
 * around every test because these flags are process-wide.
 */
#include "result_lines.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "config.h"

namespace {

class ResultLinesTest : public ::testing::Test {
protected:
    // The flags are globals, so resetting at both ends keeps one test's engg_max or
    // extract_field_components from changing another test's lines.
    void SetUp() override { resetConfiguration(); }
    void TearDown() override { resetConfiguration(); }
    std::ostringstream out;
};

TEST_F(ResultLinesTest, CleaningTurnsOnlyHyphensAndBlanksIntoUnderscores) {
    struct Case {
        const char* name;
        const char* cleaned;
    } cases[] = {
        {"Load-1", "Load_1"},
        {"Load step - 2", "Load_step___2"},
        {"Top_1", "Top_1"},
        {"a\tb.c/D\xc3\xa9", "a\tb.c/D\xc3\xa9"},
        {"", ""},
    };
    // Only '-' and ' ' change: tab, dot, slash and UTF-8 bytes pass through, and an empty name
    // stays empty.
    for (const Case& c : cases) EXPECT_EQ(cleanName(c.name), c.cleaned) << c.name;
}

TEST_F(ResultLinesTest, FieldKeyPrefixCleansStepSetAndFieldButNotTheIncrement) {
    // An empty set part adds nothing, while a set part that already carries its leading double
    // underscore is cleaned like the rest.
    EXPECT_EQ(fieldKeyPrefix("Load-1", 3, "", "S"), "Load_1__Frame_3__S");
    EXPECT_EQ(fieldKeyPrefix("Load-1", 3, "__Top-face", "S"), "Load_1__Frame_3__Top_face__S");
    EXPECT_EQ(fieldKeyPrefix("Load-1", 3, "__Beam-A-1_Set 2", "S"),
              "Load_1__Frame_3__Beam_A_1_Set_2__S");
    // The increment is printed as given, keeping its minus sign, while '-' in the step and field
    // names becomes '_'.
    EXPECT_EQ(fieldKeyPrefix("S 1", -2, "", "my-field"), "S_1__Frame_-2__my_field");
}

TEST_F(ResultLinesTest, NumbersPrintWithTheStreamDefaults) {
    struct Case {
        double value;
        const char* printed;
    } cases[] = {
        {12.5, "12.5"},
        {123.456789, "123.457"},
        {100000.0, "100000"},
        {1e6, "1e+06"},
        {1.0 / 3.0, "0.333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {DBL_MAX, "1.79769e+308"},
        {-DBL_MAX, "-1.79769e+308"},
        {FLT_MAX, "3.40282e+38"},
        {-FLT_MAX, "-3.40282e+38"},
    };
    // Default ostream formatting gives six significant digits and switches to scientific at an
    // exponent of 6 or below -4, so 1e6 gives 1e+06 and 0.00001 gives 1e-05.
    for (const Case& c : cases) {
        std::ostringstream line;
        writeResultLine(line, "k", c.value);
        EXPECT_EQ(line.str(), std::string("k\t") + c.printed + "\n") << c.printed;
    }
}

TEST_F(ResultLinesTest, IntsFloatsAndTextsMakeOneLineEach) {
    writeResultLine(out, "count", -7);
    // Six significant digits round away the float's error, so 0.1f prints as 0.1.
    writeResultLine(out, "float", 0.1f);
    writeResultLine(out, "Step_1__H", std::string("((0, 1.5))"));
    EXPECT_EQ(out.str(), "count\t-7\nfloat\t0.1\nStep_1__H\t((0, 1.5))\n");
}

TEST_F(ResultLinesTest, EveryLineFlushesTheStream) {
    struct CountingBuffer : std::stringbuf {
        int syncs = 0;
        int sync() override {
            ++syncs;
            return std::stringbuf::sync();
        }
    } counting;
    std::ostream counted(&counting);
    writeResultLine(counted, "a", 1.0);
    writeLineGroup(counted, "p", nullptr, {1, 2, 3, 4});
    // One sync for the single line and one for each of the group's two lines, because no
    // engineering flag is on: 1 + 2 = 3.
    EXPECT_EQ(counting.syncs, 3);
}

// Max 4.5, min -2, enggmax 3, enggmin -1, all distinct so each printed line shows which member it
// came from.
const GroupValues kValues = {4.5, -2, 3, -1};

TEST_F(ResultLinesTest, LineGroupsFollowTheEngineeringFlags) {
    struct Case {
        bool max;
        bool min;
        const char* expected;
    } cases[] = {
        {false, false, "P__mises__max\t4.5\nP__mises__min\t-2\n"},
        {true, false, "P__mises__max\t4.5\nP__mises__min\t-2\nP__mises__enggmax\t3\n"},
        {false, true, "P__mises__max\t4.5\nP__mises__min\t-2\nP__mises__enggmin\t-1\n"},
        {true, true,
         "P__mises__max\t4.5\nP__mises__min\t-2\nP__mises__enggmax\t3\nP__mises__enggmin\t-1\n"},
    };
    for (const Case& c : cases) {
        // Max and min always print, engg_max adds enggmax, and engg_min adds enggmin after it.
        engg_max = c.max;
        engg_min = c.min;
        std::ostringstream group;
        writeLineGroup(group, "P", "mises", kValues);
        EXPECT_EQ(group.str(), c.expected) << c.max << c.min;
    }
}

TEST_F(ResultLinesTest, PlainGroupHasNoQuantityPart) {
    // With a null quantity, the key goes straight from the prefix to __max and __min.
    writeLineGroup(out, "Load_1__Frame_3__DMG", nullptr, kValues);
    EXPECT_EQ(out.str(), "Load_1__Frame_3__DMG__max\t4.5\nLoad_1__Frame_3__DMG__min\t-2\n");
}

TEST_F(ResultLinesTest, SkippingStartValuesLeavesOutOnlyUntouchedLines) {
    engg_max = engg_min = true;
    // All four members hold their start values (max -DBL_MAX, min DBL_MAX, and the same for the
    // engineering pair), so SkipStartValues writes no line.
    writeLineGroup(out, "P", "11", {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX},
                   GroupFilter::SkipStartValues);
    EXPECT_EQ(out.str(), "");
    // A minimum at -DBL_MAX or a maximum at DBL_MAX is a received value.
    writeLineGroup(out, "P", "11", {DBL_MAX, -DBL_MAX, 0, 5}, GroupFilter::SkipStartValues);
    EXPECT_EQ(out.str(),
              "P__11__max\t1.79769e+308\nP__11__min\t-1.79769e+308\n"
              "P__11__enggmax\t0\nP__11__enggmin\t5\n");
    std::ostringstream all;
    // Without the filter, the start values print as they are.
    writeLineGroup(all, "P", "11", {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX});
    EXPECT_EQ(all.str(),
              "P__11__max\t-1.79769e+308\nP__11__min\t1.79769e+308\n"
              "P__11__enggmax\t-1.79769e+308\nP__11__enggmin\t1.79769e+308\n");
}

TEST_F(ResultLinesTest, ZeroGroupKeepsTheKeys) {
    engg_min = true;
    // With only engg_min on, a zero group writes 0 under max, min and enggmin, the same keys a
    // filled group would write.
    writeZeroLineGroup(out, "P", "mag");
    writeZeroLineGroup(out, "Q", nullptr);
    EXPECT_EQ(out.str(),
              "P__mag__max\t0\nP__mag__min\t0\nP__mag__enggmin\t0\n"
              "Q__max\t0\nQ__min\t0\nQ__enggmin\t0\n");
}

/// A field output's lines with values that tell every group apart: the
/// quantity 1..4, vector component c (c + 1) * 10 + 1..4, slot s (s + 1) * 100 + 1..4.
FieldLines numberedLines(LineForm form) {
    FieldLines lines;
    lines.form = form;
    lines.quantity = {1, 2, 3, 4};
    lines.quantityFilter = GroupFilter::All;
    for (int c = 0; c < 3; ++c) {
        const double base = (c + 1) * 10;
        lines.vector[c] = {base + 1, base + 2, base + 3, base + 4};
    }
    for (int s = 0; s < kSlotCount; ++s) {
        const double base = (s + 1) * 100;
        // Only slots 0, 3 and 5 are present, so the tensor output shows which slots are skipped.
        lines.present[s] = s == 0 || s == 3 || s == 5;  // 11, 12, 23
        lines.tensor[s] = {base + 1, base + 2, base + 3, base + 4};
    }
    return lines;
}

TEST_F(ResultLinesTest, FieldLinesWithoutComponentsAreTheQuantityGroupAlone) {
    engg_max = engg_min = true;
    for (LineForm form : {LineForm::Plain, LineForm::Vector, LineForm::Tensor}) {
        std::ostringstream lines;
        // With components off, only the quantity group prints, named by the form: no part for
        // Plain, mag for Vector, mises for Tensor.
        writeFieldLines(lines, "P", numberedLines(form));
        const char* quantity = form == LineForm::Plain    ? ""
                               : form == LineForm::Vector ? "__mag"
                                                          : "__mises";
        const std::string q = std::string("P") + quantity;
        EXPECT_EQ(lines.str(), q + "__max\t1\n" + q + "__min\t2\n" + q + "__enggmax\t3\n" + q +
                                   "__enggmin\t4\n");
    }
}

TEST_F(ResultLinesTest, VectorComponentsRunMaxMinPerComponentThenEngineeringLines) {
    extract_field_components = true;
    // With components on and engineering off, each component's max and min follow the magnitude
    // group, named 1 to 3.
    writeFieldLines(out, "V", numberedLines(LineForm::Vector));
    EXPECT_EQ(out.str(),
              "V__mag__max\t1\nV__mag__min\t2\n"
              "V__1__max\t11\nV__1__min\t12\nV__2__max\t21\nV__2__min\t22\n"
              "V__3__max\t31\nV__3__min\t32\n");

    engg_max = engg_min = true;
    std::ostringstream full, zero;
    writeFieldLines(full, "V", numberedLines(LineForm::Vector));
    // With both engineering flags on, all component max and min pairs come first, then every
    // component's enggmax (13, 23, 33), then every enggmin (14, 24, 34).
    EXPECT_EQ(full.str(),
              "V__mag__max\t1\nV__mag__min\t2\nV__mag__enggmax\t3\nV__mag__enggmin\t4\n"
              "V__1__max\t11\nV__1__min\t12\nV__2__max\t21\nV__2__min\t22\n"
              "V__3__max\t31\nV__3__min\t32\n"
              "V__1__enggmax\t13\nV__2__enggmax\t23\nV__3__enggmax\t33\n"
              "V__1__enggmin\t14\nV__2__enggmin\t24\nV__3__enggmin\t34\n");
    const bool none[kSlotCount] = {};
    // The vector zero lines ignore the present flags, so all three components appear even though
    // none is set.
    writeZeroFieldLines(zero, "V", LineForm::Vector, none);
    EXPECT_EQ(zero.str(),
              "V__mag__max\t0\nV__mag__min\t0\nV__mag__enggmax\t0\nV__mag__enggmin\t0\n"
              "V__1__max\t0\nV__1__min\t0\nV__2__max\t0\nV__2__min\t0\n"
              "V__3__max\t0\nV__3__min\t0\n"
              "V__1__enggmax\t0\nV__2__enggmax\t0\nV__3__enggmax\t0\n"
              "V__1__enggmin\t0\nV__2__enggmin\t0\nV__3__enggmin\t0\n");
}

TEST_F(ResultLinesTest, TensorLinesAreMisesThenThePresentSlotsInSlotOrder) {
    extract_field_components = true;
    engg_min = true;
    FieldLines lines = numberedLines(LineForm::Tensor);
    lines.quantityFilter = GroupFilter::SkipStartValues;
    lines.quantity.range.min = DBL_MAX;  // left out by the filter; the slots are not filtered
    lines.tensor[5].range.max = -DBL_MAX;
    writeFieldLines(out, "T", lines);
    // Present slots print in slot order with their own numbers, for example 401 for slot index 3,
    // while 22, 33 and 13 are absent.
    EXPECT_EQ(out.str(),
              "T__mises__max\t1\nT__mises__enggmin\t4\n"
              "T__11__max\t101\nT__11__min\t102\nT__11__enggmin\t104\n"
              "T__12__max\t401\nT__12__min\t402\nT__12__enggmin\t404\n"
              "T__23__max\t-1.79769e+308\nT__23__min\t602\nT__23__enggmin\t604\n");
    std::ostringstream zero;
    // The zero tensor lines use the same present flags, and the mises min, which the filter
    // dropped above, appears here.
    writeZeroFieldLines(zero, "T", LineForm::Tensor, lines.present);
    EXPECT_EQ(zero.str(),
              "T__mises__max\t0\nT__mises__min\t0\nT__mises__enggmin\t0\n"
              "T__11__max\t0\nT__11__min\t0\nT__11__enggmin\t0\n"
              "T__12__max\t0\nT__12__min\t0\nT__12__enggmin\t0\n"
              "T__23__max\t0\nT__23__min\t0\nT__23__enggmin\t0\n");
}

TEST_F(ResultLinesTest, FormFollowsTheDataType) {
    EXPECT_EQ(lineFormOf(odb_Enum::SCALAR), LineForm::Plain);
    EXPECT_EQ(lineFormOf(odb_Enum::VECTOR), LineForm::Vector);
    // TENSOR_FULL_3D through TENSOR_SURFACE_2D map to Tensor, and the other codes tried below fall
    // back to Plain.
    for (int type = odb_Enum::TENSOR_FULL_3D; type <= odb_Enum::TENSOR_SURFACE_2D; ++type)
        EXPECT_EQ(lineFormOf(static_cast<odb_Enum::odb_DataTypeEnum>(type)), LineForm::Tensor);
    for (int type : {0, 1, 4, 10})
        EXPECT_EQ(lineFormOf(static_cast<odb_Enum::odb_DataTypeEnum>(type)), LineForm::Plain);
}

}  // namespace
