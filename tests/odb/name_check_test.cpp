// Names and descriptions become keys of "params.txt" and progress lines. A
// reader of those files may split lines at any line or paragraph separator
// and decode them strictly, so a name that is not UTF-8, or that holds a
// character some reader ends a line at, could forge keys or make the file
// unreadable: the open refuses it, and the writer never writes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "hdf5_tamper.h"
#include "odb_Exception.h"
#include "odb_Writer.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

using Change = std::function<void(odbw::Database&, const std::string&)>;

/// Where a text of everyMember() stands: the member that messages name, how
/// to put another text there in a written file, and in a database to write.
struct Place {
    std::string member;
    std::function<void(Hdf5Tamper&, const std::string&)> tamper;
    Change change;
};

/// A place that is a string attribute `name` of the object at `path`.
Place attributeOf(const std::string& path, const std::string& name, Change change) {
    return {path + "@" + name,
            [path, name](Hdf5Tamper& t, const std::string& text) {
                t.setAttribute(path, name, text);
            },
            std::move(change)};
}

odbw::FieldOutput& stress(odbw::Database& d) { return d.steps[0].frames[1].fieldOutputs[0]; }
odbw::HistoryRegion& node(odbw::Database& d) { return d.steps[0].historyRegions[0]; }

const std::string kStress = "/steps/0/frames/1/fieldOutputs/0";
const std::string kRegion = "/steps/0/historyRegions/0";

const Place kRoot = attributeOf("/", "name", [](odbw::Database& d, const std::string& t) { d.name = t; });
const Place kAssembly = attributeOf("/assembly", "name", [](odbw::Database& d, const std::string& t) { d.assembly.name = t; });
const Place kStep = attributeOf("/steps/0", "name", [](odbw::Database& d, const std::string& t) { d.steps[0].name = t; });
const Place kFrame = attributeOf("/steps/0/frames/1", "description", [](odbw::Database& d, const std::string& t) { d.steps[0].frames[1].description = t; });
const Place kField = attributeOf(kStress, "name", [](odbw::Database& d, const std::string& t) { stress(d).name = t; });
const Place kFieldDescription = attributeOf(kStress, "description", [](odbw::Database& d, const std::string& t) { stress(d).description = t; });
const Place kBlockInstance = attributeOf(kStress + "/blocks/0", "instance", [](odbw::Database& d, const std::string& t) { stress(d).blocks[0].instance = t; });
const Place kInstance = attributeOf("/assembly/instances/0", "name", [](odbw::Database& d, const std::string& t) { d.assembly.instances[0].name = t; });
const Place kInstancePart = attributeOf("/assembly/instances/1", "part", [](odbw::Database& d, const std::string& t) { d.assembly.instances[1].part = t; });
const Place kPart = attributeOf("/parts/0", "name", [](odbw::Database& d, const std::string& t) { d.parts[0].name = t; });
const Place kSet = attributeOf("/assembly/nodeSets/0", "name", [](odbw::Database& d, const std::string& t) { d.assembly.nodeSets[0].name = t; });
const Place kRegionName = attributeOf(kRegion, "name", [](odbw::Database& d, const std::string& t) { node(d).name = t; });
const Place kRegionDescription = attributeOf(kRegion, "description", [](odbw::Database& d, const std::string& t) { node(d).description = t; });
const Place kRegionSet = attributeOf(kRegion + "/point", "regionSet", [](odbw::Database& d, const std::string& t) { node(d).point.regionSet = t; });
const Place kOutput = attributeOf(kRegion + "/historyOutputs/1", "name", [](odbw::Database& d, const std::string& t) { node(d).outputs[1].name = t; });
const Place kComponentLabel{
    kStress + "@componentLabels[2]",
    [](Hdf5Tamper& t, const std::string& text) {
        t.setAttribute(kStress, "componentLabels", std::vector<std::string>{"S11", "S22", text, "S12"});
    },
    [](odbw::Database& d, const std::string& t) { stress(d).componentLabels[2] = t; }};
const Place kSetMember{
    "/assembly/elementSets/0/instances[1]",
    [](Hdf5Tamper& t, const std::string& text) {
        t.setStrings("/assembly/elementSets/0/instances", {"PLATE-1", text});
    },
    [](odbw::Database& d, const std::string& t) { d.assembly.elementSets[0].members[1].instance = t; }};

const std::string kOneLine = "; names and descriptions must stay on one line";
const std::string kUtf8 = "; names and descriptions must be UTF-8 text";

struct Refused {
    const char* what;
    const Place& place;
    std::string text;
    std::string problem;  // after "<file>: <member>: "
};

const std::vector<Refused>& refused() {
    static const std::vector<Refused> table = {
        {"a line separator forging a mass key", kStep, "Step-1\u2028INJECTED__Mass",
         "holds a line separator (U+2028) at position 6" + kOneLine},
        {"a paragraph separator", kFrame, "Increment 1\u2029Mass",
         "holds a paragraph separator (U+2029) at position 11" + kOneLine},
        {"a separator alone", kRegionSet, "\u2028", "holds a line separator (U+2028) at position 0" + kOneLine},
        {"a separator in a set member's instance", kSetMember, "PLATE-2\u2029",
         "holds a paragraph separator (U+2029) at position 7" + kOneLine},
        {"next line (NEL)", kFieldDescription, "Stress\xc2\x85S",
         "holds a control character (code 194) at position 6" + kOneLine},
        {"a file separator", kPart, "PLATE\x1c", "holds a control character (code 28) at position 5" + kOneLine},
        {"a record separator", kRegionName, "Node\x1e", "holds a control character (code 30) at position 4" + kOneLine},
        {"a vertical tab", kComponentLabel, "S\v33", "holds a control character (code 11) at position 1" + kOneLine},
        {"a form feed", kAssembly, "\f", "holds a control character (code 12) at position 0" + kOneLine},
        {"a lone 0xFF", kRoot, "plate\xff", "is not valid UTF-8 at position 5 (byte 0xFF)" + kUtf8},
        {"six 0xFF of an old damaged file", kStep, "\xff\xff\xff\xff\xff\xff",
         "is not valid UTF-8 at position 0 (byte 0xFF)" + kUtf8},
        {"an overlong line break", kOutput, "RF\xc0\x8a", "is not valid UTF-8 at position 2 (byte 0xC0)" + kUtf8},
        {"an overlong slash of three bytes", kAssembly, "\xe0\x80\xaf", "is not valid UTF-8 at position 0 (byte 0xE0)" + kUtf8},
        {"an encoded surrogate", kSet, "TIP\xed\xa0\x80", "is not valid UTF-8 at position 3 (byte 0xED)" + kUtf8},
        {"a sequence cut at the end", kInstance, "PLATE-1\xe2\x80", "is not valid UTF-8 at position 7 (byte 0xE2)" + kUtf8},
        {"a sequence cut before an ASCII letter", kBlockInstance, "\xe2\x80X", "is not valid UTF-8 at position 0 (byte 0xE2)" + kUtf8},
        {"a lone continuation byte", kInstancePart, "PL\x80TE", "is not valid UTF-8 at position 2 (byte 0x80)" + kUtf8},
        {"the code point after U+10FFFF", kField, "S\xf4\x90\x80\x80", "is not valid UTF-8 at position 1 (byte 0xF4)" + kUtf8},
        {"a lead byte beyond UTF-8", kRegionDescription, "\xf5\x80\x80\x80", "is not valid UTF-8 at position 0 (byte 0xF5)" + kUtf8},
    };
    return table;
}

std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const odb_Exception& error) {
        return error.message().CStr();
    }
    return "";
}

TEST(NameCheck, OpenRefusesEachForgedOrInvalidName) {
    for (const Refused& c : refused()) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.file("model.odb");
        odbw::writeOdb(path, everyMember());
        {
            Hdf5Tamper tamper(path);
            c.place.tamper(tamper, c.text);
        }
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
        c.place.change(database, c.text);
        EXPECT_EQ(messageOf([&] { odbw::writeOdb(path, database); }),
                  path + ": " + c.place.member + ": " + c.problem);
        EXPECT_FALSE(dir.exists("model.odb"));
    }
}

// The step name that forged a mass key, written by h5py as a user would.
TEST(NameCheck, LineSeparatorWrittenByH5pyIsRefused) {
    ScratchDir dir;
    const std::string path = dir.file("h5py.odb");
    const std::string command = std::string("\"") + H5PY_PYTHON + "\" \"" + H5PY_WRITER_CHECK +
                                "\" \"" + path + "\" step-line-separator";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(messageOf([&] { odb_detail::openStorage(path); }),
              path + ": /steps/0@name: holds a line separator (U+2028) at position 6" + kOneLine);
}

// UTF-8 text of every length, at the edges of what is refused, reads back
// byte for byte.
TEST(NameCheck, NonAsciiNamesAreKeptAsTheyAre) {
    odbw::Database database = everyMember();
    database.name = "Platte \u00a0\u00ff";                   // after the C1 controls
    database.steps[0].name = "Schritt-\u00e4";
    stress(database).name = "\u5fdc\u529b";                  // 応力
    stress(database).description = "\u2027\u202a\ufffd";    // beside the separators
    node(database).outputs[1].name = "\U0001d70e\U0010ffff";  // four bytes, the last code point
    database.assembly.instances[0].nodeSets[0].name = "\ud7ff\ue000";  // beside the surrogates
    ScratchDir dir;
    const std::string path = dir.file("model.odb");
    odbw::writeOdb(path, database);
    expectSameContents(*odb_detail::openStorage(path), database);
}

}  // namespace
