// Names and descriptions become keys of "params.txt" and progress lines. A
// reader of those files may split lines at any line or paragraph separator
// and decode them strictly, so a name that is not UTF-8, or that holds a
// character some reader ends a line at, could forge keys or make the file
// unreadable: the open refuses it, and the writer never writes it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "hdf5_tamper.h"
#include "odb_Writer.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

using Db = odbw::Database;

/// Where a text of everyMember() stands: the member that messages name, how
/// to put another text there in a written file, and where it stands in a
/// database to write.
struct Place {
    // The member as messages print it: the object's path, "@", then the attribute name, as in
    // "/steps/0@name", with "[i]" added for one element of an array.
    std::string member;
    // Rewrites the text in a file already written, past the writer's own check, so that only the
    // reader's check can refuse it.
    std::function<void(Hdf5Tamper&, const std::string&)> tamper;
    // Gives a reference into a Database so WriterRefusesEachForgedOrInvalidName can assign the
    // text before writing.
    std::function<std::string&(Db&)> text;
};

/// A place that is a string attribute `name` of the object at `path`.
Place attributeOf(const std::string& path, const std::string& name,
                  std::function<std::string&(Db&)> text) {
    // Path and name are captured by value because each Place is a namespace-scope constant whose
    // lambdas outlive this call's arguments.
    return {path + "@" + name,
            [path, name](Hdf5Tamper& t, const std::string& value) {
                t.setAttribute(path, name, value);
            },
            std::move(text)};
}

// In everyMember() frame 0 of the first step has no field outputs, so this is field S of frame 1,
// whose first block belongs to PLATE-1; node() is region Node PLATE-1.7, whose outputs[1] is RF1.
odbw::FieldOutput& stress(Db& d) { return d.steps[0].frames[1].fieldOutputs[0]; }
odbw::HistoryRegion& node(Db& d) { return d.steps[0].historyRegions[0]; }

// The file paths of the same objects that stress() and node() pick out, by index.
const std::string kStress = "/steps/0/frames/1/fieldOutputs/0";
const std::string kRegion = "/steps/0/historyRegions/0";
const std::string kAssemblySet = "/assembly/elementSets/0";

const Place kRoot = attributeOf("/", "name", [](Db& d) -> std::string& { return d.name; });
const Place kAssembly =
    attributeOf("/assembly", "name", [](Db& d) -> std::string& { return d.assembly.name; });
const Place kStep =
    attributeOf("/steps/0", "name", [](Db& d) -> std::string& { return d.steps[0].name; });
const Place kFrame = attributeOf("/steps/0/frames/1", "description", [](Db& d) -> std::string& {
    return d.steps[0].frames[1].description;
});
const Place kField =
    attributeOf(kStress, "name", [](Db& d) -> std::string& { return stress(d).name; });
const Place kFieldDescription = attributeOf(
    kStress, "description", [](Db& d) -> std::string& { return stress(d).description; });
// Component labels are one array attribute, so the tamper rewrites all four, putting the text at
// index 2 where S33 stood, and the member names that element.
const Place kComponentLabel{kStress + "@componentLabels[2]",
                            [](Hdf5Tamper& t, const std::string& value) {
                                t.setAttribute(
                                    kStress, "componentLabels",
                                    std::vector<std::string>{"S11", "S22", value, "S12"});
                            },
                            [](Db& d) -> std::string& { return stress(d).componentLabels[2]; }};
const Place kBlockInstance =
    attributeOf(kStress + "/blocks/0", "instance",
                [](Db& d) -> std::string& { return stress(d).blocks[0].instance; });
const Place kInstance = attributeOf("/assembly/instances/0", "name", [](Db& d) -> std::string& {
    return d.assembly.instances[0].name;
});
// Instance 1 (PLATE-2) carries the part reference checked here; kInstance covers instance 0's
// name.
const Place kInstancePart = attributeOf("/assembly/instances/1", "part", [](Db& d) -> std::string& {
    return d.assembly.instances[1].part;
});
const Place kPart =
    attributeOf("/parts/0", "name", [](Db& d) -> std::string& { return d.parts[0].name; });
const Place kSet = attributeOf("/assembly/nodeSets/0", "name",
                               [](Db& d) -> std::string& { return d.assembly.nodeSets[0].name; });
// A set's member instances are stored as a string array at a path, not as an attribute. The tamper
// keeps PLATE-1 first and puts the text second, where everyMember() has PLATE-2.
const Place kSetMember{
    kAssemblySet + "/instances[1]",
    [](Hdf5Tamper& t, const std::string& value) {
        t.setStrings(kAssemblySet + "/instances", {"PLATE-1", value});
    },
    [](Db& d) -> std::string& { return d.assembly.elementSets[0].members[1].instance; }};
const Place kRegionName =
    attributeOf(kRegion, "name", [](Db& d) -> std::string& { return node(d).name; });
const Place kRegionDescription =
    attributeOf(kRegion, "description", [](Db& d) -> std::string& { return node(d).description; });
const Place kRegionSet = attributeOf(kRegion + "/point", "regionSet",
                                     [](Db& d) -> std::string& { return node(d).point.regionSet; });
const Place kOutput = attributeOf(kRegion + "/historyOutputs/1", "name",
                                  [](Db& d) -> std::string& { return node(d).outputs[1].name; });

std::string separator(const char* which, int position) {
    return "holds " + std::string(which) + " at position " + std::to_string(position) +
           "; names and descriptions must stay on one line";
}

// Wraps the control-character case in the separator message; the code is the number given in the
// table, e.g. 11 for the vertical tab in "S\v33" at position 1.
std::string control(int code, int position) {
    return separator(("a control character (code " + std::to_string(code) + ")").c_str(), position);
}

// The byte is the hex text of the first byte the check rejects: "RF\xc0\x8a" fails at 2 with
// "0xC0", not at the 0x8A after it.
std::string notUtf8(int position, const char* byte) {
    return "is not valid UTF-8 at position " + std::to_string(position) + " (byte " + byte +
           "); names and descriptions must be UTF-8 text";
}

const char* const kLine = "a line separator (U+2028)";
const char* const kParagraph = "a paragraph separator (U+2029)";

// One refused case: a description for the trace, where the text goes, the text itself, and the
// expected tail of the message.
struct Refused {
    const char* what;
    // Refers to a namespace-scope Place, which is initialized before any test calls refused().
    const Place& place;
    std::string text;
    std::string problem;  // after "<file>: <member>: "
};

const std::vector<Refused>& refused() {
    // The 19 rows use every Place defined above at least once, with kStep and kAssembly used
    // twice, so each stored name or description is covered by both the reader's and the writer's
    // check.
    static const std::vector<Refused> table = {
        {"a line separator forging a mass key", kStep, "Step-1\u2028INJECTED__Mass",
         separator(kLine, 6)},
        {"a paragraph separator", kFrame, "Increment 1\u2029Mass", separator(kParagraph, 11)},
        {"a separator alone", kRegionSet, "\u2028", separator(kLine, 0)},
        {"a separator in a set member's instance", kSetMember, "PLATE-2\u2029",
         separator(kParagraph, 7)},
        {"next line (NEL)", kFieldDescription, "Stress\xc2\x85S", control(194, 6)},
        {"a file separator", kPart, "PLATE\x1c", control(28, 5)},
        {"a record separator", kRegionName, "Node\x1e", control(30, 4)},
        {"a vertical tab", kComponentLabel, "S\v33", control(11, 1)},
        {"a form feed", kAssembly, "\f", control(12, 0)},
        {"a lone 0xFF", kRoot, "plate\xff", notUtf8(5, "0xFF")},
        {"six 0xFF of an old damaged file", kStep, "\xff\xff\xff\xff\xff\xff", notUtf8(0, "0xFF")},
        {"an overlong line break", kOutput, "RF\xc0\x8a", notUtf8(2, "0xC0")},
        {"an overlong slash of three bytes", kAssembly, "\xe0\x80\xaf", notUtf8(0, "0xE0")},
        {"an encoded surrogate", kSet, "TIP\xed\xa0\x80", notUtf8(3, "0xED")},
        {"a sequence cut at the end", kInstance, "PLATE-1\xe2\x80", notUtf8(7, "0xE2")},
        {"a sequence cut before an ASCII letter", kBlockInstance, "\xe2\x80X", notUtf8(0, "0xE2")},
        {"a lone continuation byte", kInstancePart, "PL\x80TE", notUtf8(2, "0x80")},
        {"the code point after U+10FFFF", kField, "S\xf4\x90\x80\x80", notUtf8(1, "0xF4")},
        {"a lead byte beyond UTF-8", kRegionDescription, "\xf5\x80\x80\x80", notUtf8(0, "0xF5")},
    };
    // A function-local static, built on the first call and shared by both tests.
    return table;
}

TEST(NameCheck, OpenRefusesEachForgedOrInvalidName) {
    for (const Refused& c : refused()) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so each case starts from a newly written valid file.
        ScratchDir dir;
        const std::string path = dir.file("model.odb");
        // The writer accepts everyMember() as it is, so the refused text enters only through the
        // tamper below.
        odbw::writeOdb(path, everyMember());
        {
            Hdf5Tamper tamper(path);
            c.place.tamper(tamper, c.text);
        }
        // The expected message is the path, the member and the problem, each joined by ": ".
        EXPECT_EQ(messageOf([&] { odb_detail::openStorage(path); }),
                  path + ": " + c.place.member + ": " + c.problem);
    }
}

TEST(NameCheck, WriterRefusesEachForgedOrInvalidName) {
    for (const Refused& c : refused()) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.file("model.odb");
        odbw::Database database = everyMember();
        // Assigns through the Place's reference, into this case's own copy of the database.
        c.place.text(database) = c.text;
        EXPECT_EQ(messageOf([&] { odbw::writeOdb(path, database); }),
                  path + ": " + c.place.member + ": " + c.problem);
        // A refused write must leave no file behind at the path.
        EXPECT_FALSE(dir.exists("model.odb"));
    }
}

// UTF-8 text of every length, at the edges of what is refused, reads back
// byte for byte.
TEST(NameCheck, NonAsciiNamesAreKeptAsTheyAre) {
    // Each text stands just past a range the check refuses, so a check that refused too much would
    // throw here instead.
    odbw::Database database = everyMember();
    database.name = "Platte \u00a0\u00ff";  // after the C1 controls
    database.steps[0].name = "Schritt-\u00e4";
    stress(database).name = "\u5fdc\u529b";                   // 応力
    stress(database).description = "\u2027\u202a\ufffd";      // beside the separators
    node(database).outputs[1].name = "\U0001d70e\U0010ffff";  // four bytes, the last code point
    // The node set EDGE of instance PLATE-1.
    database.assembly.instances[0].nodeSets[0].name = "\ud7ff\ue000";  // beside the surrogates
    ScratchDir dir;
    const std::string path = dir.file("model.odb");
    odbw::writeOdb(path, database);
    // Compares every member read back with what was written, so any altered byte of these texts
    // fails here.
    expectSameContents(*odb_detail::openStorage(path), database);
}

}  // namespace
