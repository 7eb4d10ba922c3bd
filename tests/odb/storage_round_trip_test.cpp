/*
 * Round-trip tests of the database storage. Each test builds a database in memory, writes it with
 * odbw::writeOdb into a ScratchDir, opens it again with openStorage and compares it with
 * expectSameContents. The sample data is everyMember, or twelveOfEach where the order of members
 * matters. The tests also cover the stored format version, how set labels are divided among set
 * members, and that reading changes neither the file's bytes nor its modification time. The last
 * test checks that a second write replaces the file and leaves no ".partial" file behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

using odb_detail::openStorage;

/// Twelve names in an order that is neither alphabetical nor that of the
/// numbers in them: "m11", "m10", ..., "m0".
std::vector<std::string> unsortedNames(const std::string& stem) {
    // Counting down gives "m11", "m10", …, "m0". Sorting these alphabetically would put "m10" and
    // "m11" right after "m1", and sorting by number would put "m0" first, so a reader that sorts
    // either way fails the order check.
    std::vector<std::string> names;
    for (int i = 11; i >= 0; --i) names.push_back(stem + std::to_string(i));
    return names;
}

/// Twelve members in every repository; the first member of each holds the
/// next level's twelve, the others are empty.
odbw::Database twelveOfEach() {
    // Twelve blocks named B11 down to B0. They are used only as the contents of the first field
    // output.
    odbw::FieldOutput field;
    for (const std::string& name : unsortedNames("B")) {
        field.blocks.emplace_back();
        field.blocks.back().instance = name;
    }
    odbw::Frame frame;
    for (const std::string& name : unsortedNames("F")) {
        frame.fieldOutputs.push_back({name, "", 2, {}, {}, false, {}, {}});
        // The size is 1 only right after the first push, so only "F11" gets the blocks.
        if (frame.fieldOutputs.size() == 1) frame.fieldOutputs[0].blocks = field.blocks;
    }
    odbw::Step step;
    // Twelve frames; only frame 0 receives the twelve field outputs.
    for (int i = 0; i < 12; ++i) step.frames.push_back({"", i, {}});
    step.frames[0].fieldOutputs = frame.fieldOutputs;
    for (const std::string& name : unsortedNames("R")) {
        step.historyRegions.push_back({name, "", {}, {}});
        // Only the first region, "R11", receives the twelve outputs "O11" to "O0".
        if (step.historyRegions.size() == 1)
            for (const std::string& output : unsortedNames("O"))
                step.historyRegions[0].outputs.push_back({output, {{1}}});
    }
    odbw::Database database;
    for (const std::string& name : unsortedNames("S")) {
        // Each name from "S11" to "S0" is used for a step, an element set, a node set, an instance
        // and a part. Every top-level repository therefore has twelve members in the same unsorted
        // order.
        database.steps.push_back({name, -1.0, {}, {}, {}, {}, {}});
        database.assembly.elementSets.push_back({name, {}});
        database.assembly.nodeSets.push_back({name, {}});
        database.assembly.instances.push_back({name, "P", {{name, {}}}, {{name, {}}}});
        database.parts.push_back({name, {{name, {}}}, {{name, {}}}});
    }
    // steps[0] is "S11", the first name produced.
    database.steps[0].historyRegions = step.historyRegions;
    database.steps[0].frames = step.frames;
    return database;
}

TEST(StorageRoundTrip, EveryMemberComesBackAsWritten) {
    ScratchDir dir;
    const std::string path = dir.file("plate.odb");
    odbw::writeOdb(path, everyMember());
    // The version can be read from the path alone, before the file is opened.
    EXPECT_EQ(odb_detail::storageVersion(path), odbw::kCurrentVersion);
    const std::unique_ptr<odb_detail::StorageFile> file = openStorage(path);
    EXPECT_EQ(file->path(), path);
    expectSameContents(*file, everyMember());
}

// A set's labels are stored in one array cut by offsets into its members:
// however they are cut, each member gets its own labels back.
TEST(StorageRoundTrip, SetMembersGetTheirOwnLabels) {
    ScratchDir dir;
    const std::string path = dir.file("plate.odb");
    odbw::Database database = everyMember();
    // The cases are one member, an empty first member, two filled members, an empty last member,
    // and no member at all.
    database.assembly.elementSets = {
        {"ONE", {{"PLATE-1", {5, 6, 7}}}},
        {"FIRST-EMPTY", {{"PLATE-1", {}}, {"PLATE-2", {1, 2}}}},
        {"BOTH", {{"PLATE-1", {1}}, {"PLATE-2", {2, 3}}}},
        {"LAST-EMPTY", {{"PLATE-1", {4, 5}}, {"PLATE-2", {}}}},
        {"NO-MEMBER", {}},
    };
    odbw::writeOdb(path, database);
    expectSameContents(*openStorage(path), database);
}

TEST(StorageRoundTrip, RepositoriesKeepTheWrittenOrder) {
    ScratchDir dir;
    const std::string path = dir.file("order.odb");
    const odbw::Database database = twelveOfEach();
    odbw::writeOdb(path, database);
    expectSameContents(*openStorage(path), database);
}

TEST(StorageRoundTrip, OpeningAndReadingLeaveTheFileUnchanged) {
    ScratchDir dir;
    const std::string path = dir.file("plate.odb");
    odbw::writeOdb(path, everyMember());
    const std::string before = fileBytes(path);
    // Recorded right after writing, so that any later write, even of the same bytes, would show as
    // a changed modification time.
    struct stat written {};
    ASSERT_EQ(stat(path.c_str(), &written), 0);

    // The returned version is not needed here; only the effect on the file is checked.
    odb_detail::storageVersion(path);
    expectSameContents(*openStorage(path), everyMember());

    EXPECT_EQ(fileBytes(path), before);
    struct stat read {};
    ASSERT_EQ(stat(path.c_str(), &read), 0);
    EXPECT_EQ(read.st_mtim.tv_sec, written.st_mtim.tv_sec);
    EXPECT_EQ(read.st_mtim.tv_nsec, written.st_mtim.tv_nsec);
}

TEST(StorageRoundTrip, WritingReplacesAFileAndLeavesNothingElse) {
    ScratchDir dir;
    const std::string path = dir.file("plate.odb");
    // The first contents differ from the second, so the comparison shows the second write fully
    // replaced the first.
    odbw::writeOdb(path, twelveOfEach());
    odbw::writeOdb(path, everyMember());
    expectSameContents(*openStorage(path), everyMember());
    EXPECT_FALSE(dir.exists("plate.odb.partial"));
}

}  // namespace
