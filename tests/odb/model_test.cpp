/*
 * Builds one database whose names are out of alphabetical order at every level, opens it through
 * the test fixture, and checks what the read-back API gives. Repositories must iterate in the
 * order written, and names, mass properties and history points must come back as set. Unknown keys
 * or positions must throw odb_Exception. unsortedNames() supplies the database for each test, and
 * keysOf() lists a repository's keys in iteration order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_fixture.h"

namespace {

// Every repository gets names out of sorted order, so a repository that sorted its keys would fail
// RepositoriesKeepTheOrderWritten: steps Step-B, Step-A, Step-C, fields U, S, E, outputs U2 before
// U1.
odbw::Database unsortedNames() {
    odbw::FieldOutput u, s, e;
    u.name = "U";
    s.name = "S";
    e.name = "E";
    odbw::Database database = oneFrameDatabase({u, s, e});
    database.name = "Job-7";
    database.steps[0].name = "Step-B";
    database.steps[0].mass = 12.5;
    database.steps[0].massCenter = {1, 2, 3};
    database.steps[0].inertiaAboutOrigin = {4, 5, 6, 7, 8, 9};
    // oneFrameDatabase gives step 0 one frame, so this one becomes frames()[1], which the first
    // test reads for increment 2.
    database.steps[0].frames.push_back({"Increment 2", 2, {}});
    // History point members go node, element, ipNumber, sectionPoint, regionSet, as the second
    // test reads them back: Node Z.3 has node 3 and element -1, and Element A.1 has element 1,
    // point 4, section point 2 and region TIP.
    database.steps[0].historyRegions = {
        {"Node Z.3", "Node 3", {3, -1, 0, 0, ""}, {{"U2", {}}, {"U1", {}}}},
        {"Element A.1", "Element 1", {-1, 1, 4, 2, "TIP"}, {}}};
    // Steps with mass -1.0 and no frames; Step-A's empty frame list is what makes frames()[0]
    // throw in MissingKeysAndPositionsRaise.
    database.steps.push_back({"Step-A", -1.0, {}, {}, {}, {}, {}});
    database.steps.push_back({"Step-C", -1.0, {}, {}, {}, {}, {}});
    // Part Z has element sets Z2, Z1 and node set N9; part A has no sets.
    database.parts = {{"Z", {{"Z2", {}}, {"Z1", {}}}, {{"N9", {}}}}, {"A", {}, {}}};
    database.assembly.instances = {{"Z-1", "Z", {}, {}}, {"A-1", "A", {}, {}}};
    database.assembly.elementSets = {{"TOP", {}}, {"BOTTOM", {}}};
    return database;
}

template <class T>
std::vector<std::string> keysOf(const odb_Repository<T>& repository) {
    std::vector<std::string> keys;
    for (odb_RepositoryIterator<T> it(repository); !it.isDone(); it.next())
        keys.push_back(it.currentKey().CStr());
    return keys;
}

using Names = std::vector<std::string>;

}  // namespace

class Model : public ApiTest {};

TEST_F(Model, RepositoriesKeepTheOrderWritten) {
    odb_Odb& odb = open(unsortedNames());
    const odb_Step step = odb.steps()["Step-B"];
    EXPECT_EQ(keysOf(odb.steps()), (Names{"Step-B", "Step-A", "Step-C"}));
    EXPECT_EQ(keysOf(odb.parts()), (Names{"Z", "A"}));
    EXPECT_EQ(keysOf(odb.parts()["Z"].elementSets()), (Names{"Z2", "Z1"}));
    EXPECT_EQ(keysOf(odb.rootAssembly().instances()), (Names{"Z-1", "A-1"}));
    EXPECT_EQ(keysOf(odb.rootAssembly().elementSets()), (Names{"TOP", "BOTTOM"}));
    EXPECT_EQ(keysOf(step.frames()[0].fieldOutputs()), (Names{"U", "S", "E"}));
    EXPECT_EQ(keysOf(step.historyRegions()), (Names{"Node Z.3", "Element A.1"}));
    EXPECT_EQ(keysOf(step.historyRegions()["Node Z.3"].historyOutputs()), (Names{"U2", "U1"}));
    // ASSERT so frames()[1] below is never reached when the second frame is absent.
    ASSERT_EQ(step.frames().size(), 2);
    EXPECT_EQ(step.frames()[1].incrementNumber(), 2);
    EXPECT_STREQ(step.frames()[1].description().CStr(), "Increment 2");
}

TEST_F(Model, NamesMassPropertiesAndHistoryPoints) {
    odb_Odb& odb = open(unsortedNames());
    EXPECT_STREQ(odb.name().CStr(), "Job-7");
    EXPECT_STREQ(odb.rootAssembly().name().CStr(), "ASSEMBLY");
    EXPECT_STREQ(odb.rootAssembly().instances()["Z-1"].partName().CStr(), "Z");
    EXPECT_STREQ(odb.parts()["Z"].nodeSets()["N9"].name().CStr(), "N9");
    const odb_Step step = odb.steps()["Step-B"];
    EXPECT_EQ(step.mass(), 12.5);
    EXPECT_EQ(step.massCenter().size(), 3);
    EXPECT_EQ(step.massCenter()[2], 3.0);
    // unsortedNames() never sets inertiaAboutCenter, so it reads back with no values.
    EXPECT_EQ(step.inertiaAboutCenter().size(), 0);
    EXPECT_EQ(step.inertiaAboutOrigin()[5], 9.0);
    EXPECT_EQ(odb.steps()["Step-A"].mass(), -1.0);

    const odb_HistoryPoint node = step.historyRegions()["Node Z.3"].historyPoint();
    EXPECT_EQ(node.node().label(), 3);
    EXPECT_EQ(node.element().label(), -1);
    EXPECT_EQ(node.ipNumber(), 0);
    EXPECT_EQ(node.sectionPoint().number(), 0);
    EXPECT_STREQ(node.region().name().CStr(), "");
    const odb_HistoryRegion& element = step.historyRegions()["Element A.1"];
    EXPECT_STREQ(element.description().CStr(), "Element 1");
    EXPECT_EQ(element.historyPoint().element().label(), 1);
    EXPECT_EQ(element.historyPoint().ipNumber(), 4);
    EXPECT_EQ(element.historyPoint().sectionPoint().number(), 2);
    EXPECT_STREQ(element.historyPoint().region().name().CStr(), "TIP");
}

TEST_F(Model, MissingKeysAndPositionsRaise) {
    odb_Odb& odb = open(unsortedNames());
    EXPECT_TRUE(odb.rootAssembly().elementSets().isMember("TOP"));
    // Key lookup is case-sensitive: "top" does not match the set written as "TOP".
    EXPECT_FALSE(odb.rootAssembly().elementSets().isMember("top"));
    EXPECT_THROW(odb.steps()["Step-D"], odb_Exception);
    // Three steps exist, at positions 0 to 2, so position 3 is out of range.
    EXPECT_THROW(odb.steps().at(3), odb_Exception);
    EXPECT_THROW(odb.steps()["Step-A"].frames()[0], odb_Exception);
    // try/catch rather than EXPECT_THROW so the message can be checked: it must name the missing
    // key in double quotes.
    try {
        odb.parts()["Y"];
        FAIL();
    } catch (const odb_Exception& e) {
        EXPECT_NE(std::string(e.message().CStr()).find("\"Y\""), std::string::npos) << e.message();
    }
}
