/*
 * Checks odb_String through its public behaviour: building it from C strings, std::string, a null
 * pointer and integers, what Find returns on hit and miss, and appending, comparing and streaming.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "odb_String.h"

TEST(OdbString, MadeFromTextAndFromNumbers) {
    EXPECT_STREQ(odb_String("Load-1").CStr(), "Load-1");
    EXPECT_STREQ(odb_String(std::string("S")).cStr(), "S");
    // A null const char* gives an empty string rather than failing.
    EXPECT_STREQ(odb_String(static_cast<const char*>(nullptr)).CStr(), "");
    EXPECT_STREQ(odb_String(0).CStr(), "0");
    EXPECT_STREQ(odb_String(42).CStr(), "42");
    EXPECT_STREQ(odb_String(-7).CStr(), "-7");
    EXPECT_EQ(odb_String(12345).Length(), 5);
}

TEST(OdbString, FindGivesThePositionOrTheLength) {
    const odb_String name("beam.odb");
    EXPECT_EQ(name.Find(".odb"), 4);
    EXPECT_EQ(name.Find("b"), 0);
    EXPECT_EQ(name.Find("b", 1), 7);
    // Find reports a miss by returning Length() rather than a negative value, and a start past the
    // end (99) also gives Length().
    EXPECT_EQ(name.Find(".inp"), name.Length());
    EXPECT_EQ(odb_String("beam").Find(".odb"), 4);
    EXPECT_EQ(odb_String("").Find(".odb"), 0);
    EXPECT_EQ(name.Find("b", 99), name.Length());
}

TEST(OdbString, AppendCompareAndPrint) {
    odb_String name("beam");
    name.append(".odb").append("");
    EXPECT_TRUE(name == odb_String("beam.odb"));
    EXPECT_TRUE(name != odb_String("beam"));
    std::ostringstream out;
    out << name << '|' << odb_String("");
    EXPECT_EQ(out.str(), "beam.odb|");
}
