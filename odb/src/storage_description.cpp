/*
 * Builds the DatabaseInfo that a reader would get from the file written for an in-memory database,
 * so the same checks apply before writing. The name, assembly and parts are copied whole. Steps
 * are rebuilt level by level, keeping only the names of history outputs and resolving each block
 * against its field output.
 */
#include "storage_description.h"

#include <utility>

namespace odb_detail {

namespace {

BlockInfo describe(const odbw::Block& block, const odbw::FieldOutput& field) {
    BlockInfo info;
    // Copies the BlockLayout base first; the lines that follow then override the fields that must
    // be resolved.
    static_cast<odbw::BlockLayout&>(info) = block;
    // -1 means the block takes its field's type: a block of -1 in a field of type 3 gets 3.
    info.type = block.type == -1 ? field.type : block.type;
    info.componentLabels = block.ownComponentLabels ? block.componentLabels : field.componentLabels;
    // Set when either array has values.
    info.hasElementLabels = !block.elementLabels.empty() || !block.integrationPoints.empty();
    info.hasNodeLabels = !block.nodeLabels.empty();
    return info;
}

FieldInfo describe(const odbw::FieldOutput& field) {
    FieldInfo info{field.name,
                   field.description,
                   field.type,
                   field.componentLabels,
                   field.validInvariants,
                   field.isComplex,
                   field.locations,
                   {}};
    // The blocks stay in field order, so block b here is block b of the field.
    for (const odbw::Block& block : field.blocks) info.blocks.push_back(describe(block, field));
    return info;
}

StepInfo describe(const odbw::Step& step) {
    StepInfo info;
    info.name = step.name;
    info.mass = step.mass;
    info.massCenter = step.massCenter;
    info.inertiaAboutCenter = step.inertiaAboutCenter;
    info.inertiaAboutOrigin = step.inertiaAboutOrigin;
    for (const odbw::HistoryRegion& region : step.historyRegions) {
        HistoryRegionInfo regionInfo{region.name, region.description, region.point, {}};
        for (const odbw::HistoryOutput& output : region.outputs)
            regionInfo.outputNames.push_back(output.name);
        info.historyRegions.push_back(std::move(regionInfo));
    }
    for (const odbw::Frame& frame : step.frames) {
        FrameInfo frameInfo{frame.description, frame.incrementNumber, {}};
        for (const odbw::FieldOutput& field : frame.fieldOutputs)
            frameInfo.fieldOutputs.push_back(describe(field));
        info.frames.push_back(std::move(frameInfo));
    }
    return info;
}

}  // namespace

DatabaseInfo describe(const odbw::Database& database) {
    DatabaseInfo info{database.name, database.assembly, database.parts, {}};
    for (const odbw::Step& step : database.steps) info.steps.push_back(describe(step));
    return info;
}

}  // namespace odb_detail
