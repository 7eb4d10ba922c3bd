#include "seed_database.h"

#include "odb_Enum.h"

namespace {

using namespace odb_Enum;

odbw::Block elementBlock(int width, std::vector<float> data) {
    odbw::Block block;
    block.position = INTEGRATION_POINT;
    block.instance = "PART-1-1";
    block.baseElementType = "C3D8R";
    block.length = 2;
    block.width = width;
    block.numberOfElements = 2;
    block.elementLabels = {1, 2};
    block.integrationPoints = {1, 1};
    block.data = std::move(data);
    return block;
}

odbw::FieldOutput stress() {
    odbw::FieldOutput field;
    field.name = "S";
    field.description = "Stress components";
    field.type = TENSOR_FULL_3D;
    field.componentLabels = {"S11", "S22", "S33", "S12", "S13", "S23"};
    field.validInvariants = {MISES, MAX_PRINCIPAL, MID_PRINCIPAL, MIN_PRINCIPAL, TRESCA, PRESS,
                             INV3};
    field.locations = {INTEGRATION_POINT};
    field.blocks = {elementBlock(6, {100, 20, 5, 30, 0, -10, -40, 8, 2, 1, 0.5f, 3})};
    return field;
}

odbw::FieldOutput displacement() {
    odbw::Block block;
    block.position = NODAL;
    block.instance = "PART-1-1";
    block.length = 3;
    block.width = 3;
    block.nodeLabels = {1, 2, 3};
    block.data = {0, 0, 0, 0.01f, 0.002f, 0, 0.02f, 0.008f, -0.001f};
    odbw::FieldOutput field;
    field.name = "U";
    field.description = "Spatial displacement";
    field.type = VECTOR;
    field.componentLabels = {"U1", "U2", "U3"};
    field.validInvariants = {MAGNITUDE};
    field.locations = {NODAL};
    field.blocks = {block};
    return field;
}

odbw::FieldOutput energy() {
    odbw::Block block = elementBlock(1, {});
    block.precision = DOUBLE_PRECISION;
    block.dataDouble = {1.5, -2.25};
    odbw::FieldOutput field;
    field.name = "ELSE";
    field.description = "Element strain energy";
    field.type = SCALAR;
    field.locations = {INTEGRATION_POINT};
    field.blocks = {block};
    return field;
}

odbw::HistoryRegion tipHistory() {
    odbw::HistoryRegion region;
    region.name = "Node PART-1-1.3";
    region.description = "Tip node";
    region.point.node = 3;
    region.outputs = {{"U2", {{0.0f, 0.0f}, {0.5f, 0.004f}, {1.0f, 0.008f}}}, {"RF2", {}}};
    return region;
}

}  // namespace

odbw::Database seedDatabase() {
    odbw::Database db;
    db.name = "seed";
    odbw::Part part;
    part.name = "PART-1";
    part.elementSets = {{"ALL", {{"", {1, 2}}}}};
    part.nodeSets = {{"ENDS", {{"", {1, 3}}}}};
    db.parts = {part};
    odbw::Instance instance;
    instance.name = "PART-1-1";
    instance.part = "PART-1";
    instance.elementSets = {{"FIRST", {{"PART-1-1", {1}}}}};
    instance.nodeSets = {{"TIP", {{"", {3}}}}};
    db.assembly.instances = {instance};
    db.assembly.elementSets = {{"TOP", {{"PART-1-1", {2}}}}};
    db.assembly.nodeSets = {{"FIXED", {{"PART-1-1", {1}}}}};

    odbw::Step step;
    step.name = "Step-1";
    step.mass = 2.5;
    step.massCenter = {0.5, 0, 0};
    step.inertiaAboutCenter = {1, 2, 3, 0, 0, 0};
    step.historyRegions = {tipHistory()};
    step.frames = {{"Increment 0", 0, {}}, {"Increment 1", 1, {stress(), displacement(), energy()}}};
    db.steps = {step};
    return db;
}
