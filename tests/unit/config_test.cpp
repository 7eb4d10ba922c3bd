/*
 * Checks how the configuration file is read and which percentages are usable. readText resets the
 * configuration, writes the text to a scratch file, reads it with readConfiguration and returns
 * describeConfiguration's summary. Each case therefore compares one string naming the flags that
 * moved from their start values, followed by per. Because the flags and per are globals, SetUp and
 * TearDown also reset the configuration around every test.
 */
#include "config.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e.h"

namespace {

// The flags that differ from their start values, then `per`.
std::string describeConfiguration() {
    // Each flag comes with its start value. compute_values starts true, so its name carries '!'
    // and appears only once it is cleared.
    struct Flag {
        const char* name;
        bool value;
        bool start;
    } flags[] = {
        {"extract_mass", extract_mass, false},
        {"extract_history", extract_history, false},
        {"extract_field", extract_field, false},
        {"extract_minMax_history", extract_minMax_history, false},
        {"extract_all_field", extract_all_field, false},
        {"extract_stress_field", extract_stress_field, false},
        {"extract_spatial_field", extract_spatial_field, false},
        {"extract_element_field", extract_element_field, false},
        {"extract_field_sets", extract_field_sets, false},
        {"extract_field_components", extract_field_components, false},
        {"!compute_values", compute_values, true},
        {"engg_min", engg_min, false},
        {"engg_max", engg_max, false},
        {"tensor_invariants", tensor_invariants, false},
    };
    std::ostringstream text;
    for (const Flag& flag : flags)
        if (flag.value != flag.start) text << flag.name << " ";
    text << "per=" << per;
    return text.str();
}

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { resetConfiguration(); }
    void TearDown() override { resetConfiguration(); }

    std::string readText(const std::string& text) {
        // Reset on every call, not only per test, since one test reads many texts in a loop.
        resetConfiguration();
        dir.write("config.txt", text);
        readConfiguration(odb_String(dir.file("config.txt")));
        return describeConfiguration();
    }

    ScratchDir dir;
};

TEST_F(ConfigurationTest, FileTextsGiveTheirFlagsAndPercentage) {
    // Thirty-six leading zeros before 12.5: the whole value must be read, not a cut prefix.
    const std::string longValue = std::string(36, '0') + "12.5";
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"", "per=0"},
        {"EXTRACT_MASS\n", "per=0"},
        {"EXTRACT_MASS\nODB EXTRACTIONS\nEXTRACT_HISTORY\n", "extract_history per=0"},
        {"ODB EXTRACTIONS EXTRACT_MASS\n", "extract_mass per=0"},
        {"title\n  my ODB EXTRACTIONS here\nEXTRACT_MASS", "extract_mass per=0"},
        {"ODB  EXTRACTIONS\nEXTRACT_MASS\n", "per=0"},
        {"odb extractions\nEXTRACT_MASS\n", "per=0"},
        {"ODB EXTRACTIONS\n# EXTRACT_MASS\nextract_history\n", "extract_mass per=0"},
        {"ODB EXTRACTIONS\nxEXTRACT_MASSES\n", "extract_mass per=0"},
        {"ODB EXTRACTIONS\nEXTRACT_FIELD_SETS\n", "extract_field extract_field_sets per=0"},
        {"ODB EXTRACTIONS\nEXTRACT_FIELD_COMPONENTS\n",
         "extract_field extract_field_components per=0"},
        {"ODB EXTRACTIONS\nEXTRACT_MASS EXTRACT_HISTORY MINMAX_HISTORY EXTRACT_ALL EXTRACT_STRESS"
         " EXTRACT_SPATIAL EXTRACT_ELEMENT ENGINEERING_MIN ENGINEERING_MAX TENSOR_INVARIANTS\n",
         "extract_mass extract_history extract_minMax_history extract_all_field "
         "extract_stress_field extract_spatial_field extract_element_field engg_min engg_max "
         "tensor_invariants per=0"},
        {"ODB EXTRACTIONS\nEXTRACT_MASS\nDO_NOT_COMPUTE_VALUES\nODB EXTRACTIONS\nEXTRACT_MASS\n",
         "extract_mass !compute_values per=0"},
        {"ODB EXTRACTIONS\r\nEXTRACT_MASS\r\nPERCENTAGE=5\r\n", "extract_mass per=5"},
        {"ODB EXTRACTIONS\nPERCENTAGE = 5\n", "per=5"},
        {"ODB EXTRACTIONS\nPERCENTAGE=2.5%\n", "per=2.5"},
        {"ODB EXTRACTIONS\nPERCENTAGE=\n", "per=0"},
        {"ODB EXTRACTIONS\nPERCENTAGE=abc\n", "per=0"},
        {"ODB EXTRACTIONS\nPERCENTAGE=1e1\n", "per=10"},
        {"ODB EXTRACTIONS\nLIMIT=3 PERCENTAGE=10\n", "per=3"},
        {"ODB EXTRACTIONS\nPERCENTAGE=12.5\nPERCENTAGE=7\n", "per=7"},
        {"ODB EXTRACTIONS\nPERCENTAGE=20\nPERCENTAGE 50\n", "per=20"},
        {"ODB EXTRACTIONS\nPERCENTAGE=" + longValue + "\n", "per=12.5"},
        {"PERCENTAGE=20\nODB EXTRACTIONS\n", "per=0"},
    };
    // As the cases show, keywords count only after a line containing ODB EXTRACTIONS spelt
    // exactly, in upper case with one space, and they are found anywhere in a line. So
    // xEXTRACT_MASSES and a line after '#' still set extract_mass, lower-case names do nothing,
    // and EXTRACT_FIELD_SETS and EXTRACT_FIELD_COMPONENTS also set extract_field. The last
    // PERCENTAGE= wins, a line without '=' is ignored, an empty or non-numeric value gives 0, and
    // LIMIT=3 PERCENTAGE=10 yields 3.
    for (const Case& c : cases) EXPECT_EQ(readText(c.text), c.expected) << c.text;
}

TEST_F(ConfigurationTest, UsablePercentages) {
    struct Case {
        double value;
        bool valid;
    } cases[] = {
        {0, true},
        {100, true},
        {37.5, true},
        {-0.001, false},
        {100.001, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    // Only finite values from 0 to 100 inclusive are usable; NaN, infinity and slight overshoots
    // at either end fail.
    for (const Case& c : cases) EXPECT_EQ(percentageIsValid(c.value), c.valid) << c.value;
}

}  // namespace
