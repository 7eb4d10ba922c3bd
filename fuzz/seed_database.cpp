/*
 * Builds the seed database as plain writer structures: one part with one instance, sets on the
 * part, on the instance and on the assembly, and one step. The step carries mass properties, one
 * history region at node 3, an empty first frame and a second frame with stress, displacement and
 * energy outputs. block and field fill in the repetitive parts of each output.
 */
#include "seed_database.h"

#include "odb_Enum.h"

namespace {

using namespace odb_Enum;

/// A block on instance PART-1-1: rows on elements 1 and 2 (one integration
/// point each), or on nodes 1 to 3 when `nodal`.
odbw::Block block(bool nodal, int width, std::vector<float> data) {
    odbw::Block b;
    b.instance = "PART-1-1";
    b.width = width;
    b.data = std::move(data);
    // The row count comes from the data. For example, 12 stress values at width 6 give 2 rows, for
    // elements 1 and 2, and 9 displacement values at width 3 give 3 rows, for nodes 1 to 3.
    b.length = static_cast<int>(b.data.size()) / width;
    if (nodal) {
        b.position = NODAL;
        b.nodeLabels = {1, 2, 3};
    } else {
        b.position = INTEGRATION_POINT;
        b.baseElementType = "C3D8R";
        b.numberOfElements = 2;
        b.elementLabels = {1, 2};
        b.integrationPoints = {1, 1};
    }
    return b;
}

odbw::FieldOutput field(const char* name, const char* description, int type,
                        std::vector<std::string> labels, std::vector<int> invariants,
                        odbw::Block data) {
    // Each output has one block, one location taken from that block's position, and isComplex
    // false.
    return {name, description, type, std::move(labels), std::move(invariants), false,
            {data.position}, {std::move(data)}};
}

std::vector<odbw::FieldOutput> fieldOutputs() {
    // The block is built with no data, so its length is 0 until it is set to 2 below, which
    // matches the two double values and elements 1 and 2.
    odbw::Block energy = block(false, 1, {});
    energy.precision = DOUBLE_PRECISION;
    energy.length = 2;
    energy.dataDouble = {1.5, -2.25};
    return {field("S", "Stress components", TENSOR_FULL_3D,
                  {"S11", "S22", "S33", "S12", "S13", "S23"},
                  {MISES, MAX_PRINCIPAL, MID_PRINCIPAL, MIN_PRINCIPAL, TRESCA, PRESS, INV3},
                  block(false, 6, {100, 20, 5, 30, 0, -10, -40, 8, 2, 1, 0.5f, 3})),
            field("U", "Spatial displacement", VECTOR, {"U1", "U2", "U3"}, {MAGNITUDE},
                  block(true, 3, {0, 0, 0, 0.01f, 0.002f, 0, 0.02f, 0.008f, -0.001f})),
            field("ELSE", "Element strain energy", SCALAR, {}, {}, energy)};
}

odbw::HistoryRegion tipHistory() {
    odbw::HistoryRegion region;
    region.name = "Node PART-1-1.3";
    region.description = "Tip node";
    region.point.node = 3;
    // U2 has three samples of two values each, and RF2 has none.
    region.outputs = {{"U2", {{0.0f, 0.0f}, {0.5f, 0.004f}, {1.0f, 0.008f}}}, {"RF2", {}}};
    return region;
}

}  // namespace

odbw::Database seedDatabase() {
    odbw::Database db;
    db.name = "seed";
    db.parts = {{"PART-1", {{"ALL", {{"", {1, 2}}}}}, {{"ENDS", {{"", {1, 3}}}}}}};
    db.assembly.instances = {
        {"PART-1-1", "PART-1", {{"FIRST", {{"PART-1-1", {1}}}}}, {{"TIP", {{"", {3}}}}}}};
    db.assembly.elementSets = {{"TOP", {{"PART-1-1", {2}}}}};
    db.assembly.nodeSets = {{"FIXED", {{"PART-1-1", {1}}}}};

    odbw::Step step;
    step.name = "Step-1";
    step.mass = 2.5;
    step.massCenter = {0.5, 0, 0};
    step.inertiaAboutCenter = {1, 2, 3, 0, 0, 0};
    step.historyRegions = {tipHistory()};
    step.frames = {{"Increment 0", 0, {}}, {"Increment 1", 1, fieldOutputs()}};
    db.steps = {step};
    return db;
}
