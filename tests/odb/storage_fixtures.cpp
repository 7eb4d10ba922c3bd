/*
 * Helpers shared by the storage tests. everyMember() builds a database that fills each kind of
 * member the writer stores, and expectSameContents() compares what a StorageFile reads back with a
 * written database. That comparison walks the model's names, instances, parts and sets, then each
 * step's mass properties and history regions, reading each output with readHistory. It then reads
 * each frame's field outputs with readField and compares them block by block. messageOf() gets the
 * message of a thrown exception, and fileBytes() reads a file whole.
 */
#include "storage_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "odb_Exception.h"

namespace {

/// One line per set: name, then each member's instance and labels.
std::string setsText(const std::vector<odbw::Set>& sets) {
    // Sets become text so one EXPECT_EQ shows a whole difference; a member with no labels prints
    // as its bracketed instance alone.
    std::ostringstream text;
    for (const odbw::Set& set : sets) {
        text << set.name << ":";
        for (const odbw::SetMember& member : set.members) {
            text << " [" << member.instance << "]";
            for (int label : member.labels) text << " " << label;
        }
        text << "\n";
    }
    return text.str();
}

// Both arguments have the same type, so the structure read back holds sets of the writer's
// odbw::Set type, which setsText takes.
template <typename Owner>
void expectSameSets(const Owner& found, const Owner& written) {
    EXPECT_EQ(setsText(found.elementSets), setsText(written.elementSets));
    EXPECT_EQ(setsText(found.nodeSets), setsText(written.nodeSets));
}

void expectSameModel(const odb_detail::DatabaseInfo& found, const odbw::Database& written) {
    EXPECT_EQ(found.name, written.name);
    EXPECT_EQ(found.assembly.name, written.assembly.name);
    expectSameSets(found.assembly, written.assembly);
    // The ASSERT returns before the loop could index past the instances read back.
    ASSERT_EQ(found.assembly.instances.size(), written.assembly.instances.size());
    for (size_t i = 0; i < written.assembly.instances.size(); ++i) {
        EXPECT_EQ(found.assembly.instances[i].name, written.assembly.instances[i].name);
        EXPECT_EQ(found.assembly.instances[i].part, written.assembly.instances[i].part);
        expectSameSets(found.assembly.instances[i], written.assembly.instances[i]);
    }
    ASSERT_EQ(found.parts.size(), written.parts.size());
    for (size_t p = 0; p < written.parts.size(); ++p) {
        EXPECT_EQ(found.parts[p].name, written.parts[p].name);
        expectSameSets(found.parts[p], written.parts[p]);
    }
}

/// The members of a layout, compared and printed as one.
auto members(const odbw::BlockLayout& layout) {
    // std::tie of references, so two layouts compare member by member with == and gtest can print
    // the tuple on failure.
    return std::tie(layout.position, layout.instance, layout.baseElementType, layout.precision,
                    layout.length, layout.width, layout.numberOfElements);
}

/// An array as read, as the writer's type holds it.
template <typename T>
std::vector<T> plain(const odb_detail::RawVector<T>& array) {
    // Copies into std::vector so it compares with the writer's arrays by ==.
    return std::vector<T>(array.begin(), array.end());
}

void expectSameBlock(const odb_detail::BlockInfo& info, const odb_detail::BlockArrays& arrays,
                     const odbw::Block& block, const odbw::FieldOutput& field) {
    // A block type of -1 takes the field's type, and component labels come from the field unless
    // ownComponentLabels is set; the structure read back holds the resolved values.
    EXPECT_EQ(info.type, block.type == -1 ? field.type : block.type);
    EXPECT_EQ(info.componentLabels,
              block.ownComponentLabels ? block.componentLabels : field.componentLabels);
    // Both sides are cast to BlockLayout, so only the layout members are compared here.
    EXPECT_EQ(members(static_cast<const odbw::BlockLayout&>(info)),
              members(static_cast<const odbw::BlockLayout&>(block)));
    EXPECT_EQ(info.hasElementLabels, !block.elementLabels.empty());
    EXPECT_EQ(info.hasNodeLabels, !block.nodeLabels.empty());
    // Both data and dataDouble are compared, so the array a block did not fill must read back
    // empty as well.
    EXPECT_EQ(plain(arrays.data), block.data);
    EXPECT_EQ(plain(arrays.dataDouble), block.dataDouble);
    EXPECT_EQ(plain(arrays.elementLabels), block.elementLabels);
    EXPECT_EQ(plain(arrays.integrationPoints), block.integrationPoints);
    EXPECT_EQ(plain(arrays.nodeLabels), block.nodeLabels);
}

void expectSameField(const odb_detail::FieldInfo& info,
                     const std::vector<odb_detail::BlockArrays>& arrays,
                     const odbw::FieldOutput& field) {
    EXPECT_EQ(info.name, field.name);
    EXPECT_EQ(info.description, field.description);
    EXPECT_EQ(info.type, field.type);
    EXPECT_EQ(info.componentLabels, field.componentLabels);
    EXPECT_EQ(info.validInvariants, field.validInvariants);
    EXPECT_EQ(info.isComplex, field.isComplex);
    EXPECT_EQ(info.locations, field.locations);
    ASSERT_EQ(info.blocks.size(), field.blocks.size());
    // readField gives one BlockArrays per block.
    ASSERT_EQ(arrays.size(), field.blocks.size());
    for (size_t b = 0; b < field.blocks.size(); ++b) {
        SCOPED_TRACE("block " + std::to_string(b));
        expectSameBlock(info.blocks[b], arrays[b], field.blocks[b], field);
    }
}

// The same s indexes the structure read back and the readHistory and readField calls.
void expectSameStep(const odb_detail::StorageFile& file, int s, const odbw::Step& step) {
    const odb_detail::StepInfo& info = file.structure().steps[s];
    EXPECT_EQ(info.name, step.name);
    EXPECT_EQ(info.mass, step.mass);
    EXPECT_EQ(info.massCenter, step.massCenter);
    EXPECT_EQ(info.inertiaAboutCenter, step.inertiaAboutCenter);
    EXPECT_EQ(info.inertiaAboutOrigin, step.inertiaAboutOrigin);
    ASSERT_EQ(info.historyRegions.size(), step.historyRegions.size());
    for (size_t r = 0; r < step.historyRegions.size(); ++r) {
        const odb_detail::HistoryRegionInfo& region = info.historyRegions[r];
        const odbw::HistoryRegion& written = step.historyRegions[r];
        EXPECT_EQ(region.name, written.name);
        EXPECT_EQ(region.description, written.description);
        EXPECT_EQ(region.point.node, written.point.node);
        EXPECT_EQ(region.point.element, written.point.element);
        EXPECT_EQ(region.point.ipNumber, written.point.ipNumber);
        EXPECT_EQ(region.point.sectionPoint, written.point.sectionPoint);
        EXPECT_EQ(region.point.regionSet, written.point.regionSet);
        ASSERT_EQ(region.outputNames.size(), written.outputs.size());
        for (size_t o = 0; o < written.outputs.size(); ++o) {
            EXPECT_EQ(region.outputNames[o], written.outputs[o].name);
            // Each output's samples are read on their own and compared with what was written.
            EXPECT_EQ(file.readHistory(s, static_cast<int>(r), static_cast<int>(o)),
                      written.outputs[o].samples);
        }
    }
    ASSERT_EQ(info.frames.size(), step.frames.size());
    for (size_t f = 0; f < step.frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(info.frames[f].description, step.frames[f].description);
        EXPECT_EQ(info.frames[f].incrementNumber, step.frames[f].incrementNumber);
        ASSERT_EQ(info.frames[f].fieldOutputs.size(), step.frames[f].fieldOutputs.size());
        for (size_t k = 0; k < step.frames[f].fieldOutputs.size(); ++k)
            expectSameField(info.frames[f].fieldOutputs[k],
                            file.readField(s, static_cast<int>(f), static_cast<int>(k)),
                            step.frames[f].fieldOutputs[k]);
    }
}

odbw::Step loadedStep() {
    odbw::Block stress;  // element-based, single precision, the field's type and labels
    stress.position = 3;
    stress.instance = "PLATE-1";
    stress.baseElementType = "CPS4R";
    stress.length = 2;
    stress.width = 4;
    stress.data = {1.5f, -2.25f, 0, 4, 5, 6, 7, 8};
    stress.numberOfElements = 1;
    // One element with two integration points, so two rows both labelled 11.
    stress.elementLabels = {11, 11};
    stress.integrationPoints = {1, 2};
    odbw::Block shell;  // double precision, element-nodal, its own type and labels
    shell.type = 6;
    shell.ownComponentLabels = true;
    shell.componentLabels = {"S11", "S22", "S12"};
    shell.position = 2;
    shell.instance = "PLATE-2";
    shell.baseElementType = "S4R";
    shell.precision = 1;
    shell.length = 1;
    shell.width = 3;
    // 1e-300 is below the smallest float, so it reads back as written only if double values stay
    // double.
    shell.dataDouble = {1e-300, 2.5, -3};
    shell.numberOfElements = 1;
    shell.elementLabels = {4};
    shell.integrationPoints = {3};
    shell.nodeLabels = {40};
    odbw::Block empty;  // no rows at all
    empty.instance = "PLATE-2";
    empty.width = 4;
    // Members in order: name, description, type, component labels, valid invariants, isComplex,
    // locations, blocks; locations {3, 2} cover the stress and shell positions.
    odbw::FieldOutput s{"S",
                        "Stress components",
                        5,
                        {"S11", "S22", "S33", "S12"},
                        {1, 2, 3, 4, 5, 6, 7},
                        false,
                        {3, 2},
                        {stress, shell, empty}};
    odbw::Block nodal;
    nodal.position = 1;
    nodal.instance = "PLATE-1";
    nodal.length = 3;
    nodal.width = 2;
    nodal.data = {0, 1, 2, 3, 4, 5};
    nodal.nodeLabels = {7, 8, 9};
    odbw::FieldOutput u{"U", "Spatial displacement", 3, {"U1", "U2"}, {0}, true, {1}, {nodal}};
    // A field output with no blocks and no description.
    odbw::FieldOutput nothing{"NT11", "", 2, {}, {}, false, {}, {}};

    odbw::Step step;
    step.name = "Step-1 load";
    step.mass = 2.5;
    step.massCenter = {1, 2, 3};
    step.inertiaAboutCenter = {1, 2, 3, 4, 5, 6};
    // Node 7 has output U1 with three samples, the middle one empty, and RF1 with none; element
    // 11, point 3, section point 2 in SET-A has no outputs.
    step.historyRegions = {
        {"Node PLATE-1.7", "Node 7", {7, -1, 0, 0, ""}, {{"U1", {{1, 2}, {}, {3}}}, {"RF1", {}}}},
        {"Element PLATE-1.11 Int Point 3", "Element 11", {-1, 11, 3, 2, "SET-A"}, {}}};
    // Frame 0 has no field outputs; frame 1 has S, U and NT11.
    step.frames = {{"Increment 0: Step Time = 0.0", 0, {}},
                   {"Increment 1: Step Time = 1.0", 1, {s, u, nothing}}};
    return step;
}

}  // namespace

odbw::Database everyMember() {
    odbw::Database database;
    database.name = "plate";
    // Set ALL includes a member with no labels, for PLATE-2.
    database.assembly.elementSets = {{"ALL", {{"PLATE-1", {11, 12}}, {"PLATE-2", {}}}}};
    database.assembly.nodeSets = {{"TIP", {{"PLATE-1", {7}}}}};
    database.assembly.instances = {
        {"PLATE-1", "PLATE", {{"OWN", {{"PLATE-1", {11}}}}}, {{"EDGE", {{"", {8, 9}}}}}},
        {"PLATE-2", "PLATE", {}, {}}};
    database.parts = {{"PLATE", {{"P-E", {{"", {1}}}}}, {{"P-N", {{"", {2, 3}}}}}}};
    // The second step has mass -1.0 and one frame, increment 7, with no field outputs.
    database.steps = {loadedStep(), {"Step-2", -1.0, {}, {}, {}, {}, {{"", 7, {}}}}};
    return database;
}

void expectSameContents(const odb_detail::StorageFile& file, const odbw::Database& database) {
    expectSameModel(file.structure(), database);
    // The ASSERT returns before the loop could index past the steps read back.
    ASSERT_EQ(file.structure().steps.size(), database.steps.size());
    for (size_t s = 0; s < database.steps.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        expectSameStep(file, static_cast<int>(s), database.steps[s]);
    }
}

// Returns the message of the nex_Exception that call throws, or an empty string when call returns
// normally; other exception types pass through.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const nex_Exception& error) {
        return error.message().CStr();
    }
    return "";
}

std::string fileBytes(const std::string& path) {
    // Binary mode keeps the bytes as stored, and streaming rdbuf() copies the whole file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
