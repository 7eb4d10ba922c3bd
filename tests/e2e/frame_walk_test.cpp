// The frame walk and the field dispatch: which field outputs reach which
// writer, over which sets, in which order.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"
#include "release.h"

namespace {

// Runs the program end to end on small one-frame databases and checks the order and key shape of
// the field lines in params.txt. elementNodalField builds a field output that element sets and
// node sets both meet. databaseWithSets adds one set of each owner kind, and paramsOf runs with
// EXTRACT_FIELD in front and returns the result file. Expected text comes from zeroLines and
// fourLines, whose keys are step, frame increment, an optional set part, field name and statistic.
// DO_NOT_COMPUTE_VALUES turns every statistic into 0, so those tests compare order and keys alone.
constexpr int kScalar = 2;

/// A scalar field output on elements 1 and 2 of PART-1-1 whose rows also name
/// nodes 1 and 2, so that element sets and node sets both meet it.
odbw::FieldOutput elementNodalField(const std::string& name) {
    // The rows carry element labels and node labels alike, so the same values reach element set E1
    // (element 1) and node set N1 (node 2).
    odbw::Block block = makeBlock(kScalar, 1, {1, 2}, 0, 2);
    block.position = 2;
    block.nodeLabels = {1, 2};
    odbw::FieldOutput field = makeField(name, kScalar, {block});
    field.locations = {2};
    return field;
}

/// Root-assembly sets E1 (element 1) and N1 (node 2), instance set E2
/// (element 2) and part set P1 (element 1).
odbw::Database databaseWithSets(std::vector<odbw::FieldOutput> fields) {
    odbw::Database database = oneFrameDatabase(std::move(fields));
    database.assembly.elementSets.push_back({"E1", {{"PART-1-1", {1}}}});
    database.assembly.nodeSets.push_back({"N1", {{"PART-1-1", {2}}}});
    database.assembly.instances[0].elementSets.push_back({"E2", {{"PART-1-1", {2}}}});
    // A part set names its members with an empty instance; its key part is built from the part
    // name, giving "__PART_1_P1", while the instance set above gives "__PART_1_1_E2".
    database.parts[0].elementSets.push_back({"P1", {{"", {1}}}});
    return database;
}

/// The "max" and "min" keys, with value 0, of field `name` over each pass.
std::string zeroLines(const std::string& name, const std::vector<std::string>& setParts) {
    std::string lines;
    for (const std::string& set : setParts)
        for (const char* statistic : {"max", "min"})
            lines += "Step_1__Frame_1" + set + "__" + name + "__" + statistic + "\t0\n";
    return lines;
}

/// Runs with EXTRACT_FIELD and `lines`; the run must succeed. Returns params.txt.
std::string paramsOf(const odbw::Database& database, std::vector<std::string> lines,
                     std::string* out = nullptr) {
    ScratchDir dir;
    // EXTRACT_FIELD is put first so callers only name selection and set keywords; the EXPECTs
    // below don't stop the test, so a failed run still returns whatever params.txt holds.
    lines.insert(lines.begin(), "EXTRACT_FIELD");
    const RunResult run = runOn(dir, database, lines);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.exists("paramsdone.txt"));
    if (out) *out = run.out;
    return dir.read("params.txt");
}

// The set passes in walk order: whole model, root-assembly element sets, root-assembly node sets,
// instance sets, part sets; the owning instance or part name is cleaned into the key.
const std::vector<std::string> kEverySet = {"", "__E1", "__N1", "__PART_1_1_E2", "__PART_1_P1"};

TEST(FrameWalkTest, EachFieldOutputGetsTheWholeModelThenEverySet) {
    const odbw::Database database =
        databaseWithSets({elementNodalField("A"), elementNodalField("B")});
    // All of A's passes come before any of B's, so the walk finishes every set of one field output
    // before the next field output starts.
    const std::string expected = zeroLines("A", kEverySet) + zeroLines("B", kEverySet);
    EXPECT_EQ(paramsOf(database, {"EXTRACT_ALL", "EXTRACT_FIELD_SETS", "DO_NOT_COMPUTE_VALUES"}),
              expected);
    // Invariants alone select every field output and open the set passes too.
    EXPECT_EQ(paramsOf(database, {"TENSOR_INVARIANTS", "DO_NOT_COMPUTE_VALUES"}), expected);
}

TEST(FrameWalkTest, KeysCarryTheFramesIncrementNumberNotItsPosition) {
    odbw::Database database = databaseWithSets({elementNodalField("A")});
    database.assembly.nodeSets.clear();
    database.assembly.instances[0].elementSets.clear();
    database.parts[0].elementSets.clear();
    std::vector<odbw::Frame>& frames = database.steps[0].frames;
    // The copy keeps the same field outputs; only the increment numbers differ, and they are out
    // of order (7, then 3), so keys must follow each frame's stored number rather than its index
    // or a sorted order.
    frames.push_back(frames[0]);
    frames[0].incrementNumber = 7;
    frames[1].incrementNumber = 3;
    std::string expected;
    for (const char* increment : {"7", "3"})
        for (const char* set : {"", "__E1"})
            for (const char* statistic : {"max", "min"})
                expected +=
                    std::string("Step_1__Frame_") + increment + set + "__A__" + statistic + "\t0\n";
    EXPECT_EQ(paramsOf(database, {"EXTRACT_ALL", "EXTRACT_FIELD_SETS", "DO_NOT_COMPUTE_VALUES"}),
              expected);
}

TEST(FrameWalkTest, WithoutSetKeywordsOnlyTheWholeModel) {
    const odbw::Database database =
        databaseWithSets({elementNodalField("A"), elementNodalField("B")});
    // Without EXTRACT_FIELD_SETS no set pass runs, though the database holds sets of every kind.
    EXPECT_EQ(paramsOf(database, {"EXTRACT_ALL", "DO_NOT_COMPUTE_VALUES"}),
              zeroLines("A", {""}) + zeroLines("B", {""}));
}

TEST(FrameWalkTest, FrameWithoutFieldOutputsWritesOnlyItsProgressLine) {
    odbw::Database database = oneFrameDatabase({});
    database.steps[0].frames[0].description = "Empty - frame";
    std::string out;
    // No field outputs means no lines at all, while the frame's description still goes to stdout
    // unchanged.
    EXPECT_EQ(paramsOf(database, {"EXTRACT_ALL", "EXTRACT_FIELD_SETS"}, &out), "");
    EXPECT_NE(out.find("Processing Frame: Empty - frame\n"), std::string::npos) << out;
}

TEST(FrameWalkTest, ReleaseElementFaceOutputGetsNoSetPasses) {
    odbw::FieldOutput face = elementNodalField("C");
    face.locations = {3, 5, 2};  // the face position need not come first
    const odbw::Database database = databaseWithSets({face, elementNodalField("A")});
    // kSkipsSetsOfElementFaceFields comes from release.h, so C's expected lines depend on the
    // release under test; field A gets every pass either way.
    const std::string faceLines =
        kSkipsSetsOfElementFaceFields ? zeroLines("C", {""}) : zeroLines("C", kEverySet);
    EXPECT_EQ(paramsOf(database, {"EXTRACT_ALL", "EXTRACT_FIELD_SETS", "DO_NOT_COMPUTE_VALUES"}),
              faceLines + zeroLines("A", kEverySet));
}

/// The set parts of the keys of field `name` in `params`, each once, in order.
std::vector<std::string> setPartsOf(const std::string& params, const std::string& name) {
    const std::string frame = "Step_1__Frame_1";
    std::vector<std::string> parts;
    std::istringstream lines(params);
    for (std::string line; std::getline(lines, line);) {
        // For "Step_1__Frame_1__warnings__F__max" and name F the frame prefix has 15 characters
        // and "__F__" starts at 25, giving the part "__warnings"; a whole-model key gives the
        // empty part.
        const std::string::size_type end = line.find("__" + name + "__");
        // Lines of another frame, or without this field's name, are skipped.
        if (line.compare(0, frame.size(), frame) != 0 || end == std::string::npos) continue;
        const std::string part = line.substr(frame.size(), end - frame.size());
        // Keeping only the first sighting turns each pass's max and min lines into one entry while
        // keeping pass order.
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
    }
    return parts;
}

TEST(FrameWalkTest, SetsNamingWarningsOrInformationCarryNoLines) {
    odbw::Database database = oneFrameDatabase({});
    database.assembly.instances.push_back({"Warn-1", "PART-1", {}, {}});
    odbw::Block onWarn = makeBlock(kScalar, 1, {3}, 0, 1);
    onWarn.instance = "Warn-1";
    database.steps[0].frames[0].fieldOutputs.push_back(
        makeField("F", kScalar, {makeBlock(kScalar, 1, {1}, 0, 1), onWarn}));
    // BeamInfo holds element 1 of PART-1-1, which has a value, yet it gets no lines; the
    // lower-case "warnings" set over the same element is still written.
    database.assembly.elementSets.push_back({"BeamInfo", {{"PART-1-1", {1}}}});
    database.assembly.elementSets.push_back({"warnings", {{"PART-1-1", {1}}}});
    database.assembly.instances[0].elementSets.push_back({"Top", {{"PART-1-1", {1}}}});
    // Only the "Top" of PART-1-1 appears in the expected keys; the same set name on instance
    // Warn-1 gives no lines.
    database.assembly.instances[1].elementSets.push_back({"Top", {{"Warn-1", {1}}}});
    EXPECT_EQ(paramsOf(database, {"EXTRACT_ALL", "EXTRACT_FIELD_SETS", "DO_NOT_COMPUTE_VALUES"}),
              zeroLines("F", {"", "__warnings", "__PART_1_1_Top"}));
    // Computed values skip the same sets.
    EXPECT_EQ(setPartsOf(paramsOf(database, {"EXTRACT_ALL", "EXTRACT_FIELD_SETS"}), "F"),
              (std::vector<std::string>{"", "__warnings", "__PART_1_1_Top"}));
}

/// Scalar field outputs of one value each, one per description.
odbw::Database describedFields() {
    const std::vector<std::pair<std::string, std::string>> described = {
        {"S", "Stress components"}, {"s", "stress, lower case"}, {"U", "Spatial displacement"},
        {"ELEN", "Element energy"}, {"SE", "Stress at Element"}, {"X", "Something else"}};
    std::vector<odbw::FieldOutput> fields;
    for (const auto& field : described) {
        // Each field holds one value, which shows as 4 in both its max and its min line (see
        // fourLines).
        fields.push_back(makeField(field.first, kScalar, {makeBlock(kScalar, 1, {4}, 1, 0)}));
        fields.back().description = field.second;
    }
    return oneFrameDatabase(fields);
}

/// The whole-model lines of the named fields, each with the value 4.
std::string fourLines(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names)
        lines += "Step_1__Frame_1__" + name + "__max\t4\nStep_1__Frame_1__" + name + "__min\t4\n";
    return lines;
}

TEST(FrameWalkTest, SelectionKeywordsPickFieldsByDescription) {
    const struct {
        // Keywords that follow the EXTRACT_FIELD added by paramsOf.
        std::vector<std::string> keywords;
        // Fields expected in params.txt, in database order rather than keyword order.
        std::vector<std::string> fields;
    } cases[] = {
        {{"EXTRACT_STRESS"}, {"S", "SE"}},
        {{"EXTRACT_SPATIAL"}, {"U"}},
        {{"EXTRACT_ELEMENT"}, {"ELEN", "SE"}},
        {{"EXTRACT_STRESS", "EXTRACT_SPATIAL"}, {"S", "U", "SE"}},
        {{"EXTRACT_ALL"}, {"S", "s", "U", "ELEN", "SE", "X"}},
        {{"TENSOR_INVARIANTS"}, {"S", "s", "U", "ELEN", "SE", "X"}},
        {{"EXTRACT_FIELD_SETS"}, {}},
        {{"DO_NOT_COMPUTE_VALUES"}, {}},
    };
    const odbw::Database database = describedFields();
    // EXTRACT_STRESS picks "Stress components" and "Stress at Element" but not "stress, lower
    // case"; EXTRACT_ELEMENT picks "Element energy" and "Stress at Element"; two keywords give the
    // union. EXTRACT_FIELD_SETS or DO_NOT_COMPUTE_VALUES alone select nothing, so params.txt stays
    // empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords.front());
        EXPECT_EQ(paramsOf(database, c.keywords), fourLines(c.fields));
    }
}

}  // namespace
