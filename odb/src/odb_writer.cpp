#include "odb_Writer.h"

#include "odb_Exception.h"
#include "storage_checks.h"
#include "storage_layout.h"
#include "storage_writer.h"

namespace odbw {

namespace {

using odb_detail::BlockInfo;
using odb_detail::DatabaseInfo;
using odb_detail::FieldInfo;
using odb_detail::FrameInfo;
using odb_detail::HistoryRegionInfo;
using odb_detail::StepInfo;

BlockInfo describe(const Block& block, const FieldOutput& field) {
    BlockInfo info;
    static_cast<BlockLayout&>(info) = block;
    info.type = block.type == -1 ? field.type : block.type;
    info.componentLabels = block.ownComponentLabels ? block.componentLabels : field.componentLabels;
    info.hasElementLabels = !block.elementLabels.empty() || !block.integrationPoints.empty();
    info.hasNodeLabels = !block.nodeLabels.empty();
    return info;
}

FieldInfo describe(const FieldOutput& field) {
    FieldInfo info{field.name,           field.description, field.type, field.componentLabels,
                   field.validInvariants, field.isComplex,   field.locations, {}};
    for (const Block& block : field.blocks) info.blocks.push_back(describe(block, field));
    return info;
}

StepInfo describe(const Step& step) {
    StepInfo info;
    info.name = step.name;
    info.mass = step.mass;
    info.massCenter = step.massCenter;
    info.inertiaAboutCenter = step.inertiaAboutCenter;
    info.inertiaAboutOrigin = step.inertiaAboutOrigin;
    for (const HistoryRegion& region : step.historyRegions) {
        HistoryRegionInfo regionInfo{region.name, region.description, region.point, {}};
        for (const HistoryOutput& output : region.outputs)
            regionInfo.outputNames.push_back(output.name);
        info.historyRegions.push_back(std::move(regionInfo));
    }
    for (const Frame& frame : step.frames) {
        FrameInfo frameInfo{frame.description, frame.incrementNumber, {}};
        for (const FieldOutput& field : frame.fieldOutputs)
            frameInfo.fieldOutputs.push_back(describe(field));
        info.frames.push_back(std::move(frameInfo));
    }
    return info;
}

DatabaseInfo describe(const Database& database) {
    DatabaseInfo info{database.name, database.assembly, database.parts, {}};
    for (const Step& step : database.steps) info.steps.push_back(describe(step));
    return info;
}

/// Raises unless a block's arrays have the sizes its length and width call for.
void checkBlockArrays(const std::string& file, const std::string& path, const Block& block) {
    const std::string data = odb_detail::layout::member(path, odb_detail::layout::kData);
    const bool single = block.precision == 0;
    const size_t unused = single ? block.dataDouble.size() : block.data.size();
    if (unused != 0)
        odb_detail::failMember(
            file, data,
            std::string(single ? "single-precision values belong in data, found "
                               : "double-precision values belong in dataDouble, found ") +
                std::to_string(unused) + " values in " + (single ? "dataDouble" : "data"));
    odb_detail::expectDataCount(
        file, data, block.length, block.width,
        static_cast<long long>(single ? block.data.size() : block.dataDouble.size()));
    const auto rows = [&](const char* name, const std::vector<int>& labels) {
        odb_detail::expectRowCount(file, odb_detail::layout::member(path, name), block.length,
                                   static_cast<long long>(labels.size()));
    };
    if (!block.elementLabels.empty() || !block.integrationPoints.empty()) {
        rows(odb_detail::layout::kElementLabels, block.elementLabels);
        rows(odb_detail::layout::kIntegrationPoints, block.integrationPoints);
    }
    if (!block.nodeLabels.empty()) rows(odb_detail::layout::kNodeLabels, block.nodeLabels);
}

/// Hands out the outputs of a database in memory, checking each block's arrays.
class DatabaseArrays final : public odb_detail::ArraySource {
public:
    DatabaseArrays(const std::string& file, const Database& database)
        : file_(file), database_(database) {}

    const FieldOutput& fieldOutput(int step, int frame, int field) override {
        const FieldOutput& output = database_.steps[step].frames[frame].fieldOutputs[field];
        for (size_t b = 0; b < output.blocks.size(); ++b)
            checkBlockArrays(file_,
                             odb_detail::layout::blockPath(step, frame, field, static_cast<int>(b)),
                             output.blocks[b]);
        return output;
    }

    const HistoryOutput& historyOutput(int step, int region, int output) override {
        return database_.steps[step].historyRegions[region].outputs[output];
    }

private:
    const std::string& file_;
    const Database& database_;
};

}  // namespace

void writeOdb(const std::string& path, const Database& database, int version) {
    if (version != kCurrentVersion && version != kOlderVersion)
        throw odb_Exception(odb_String(path + ": cannot write format version " +
                                       std::to_string(version) + ", only versions " +
                                       std::to_string(kOlderVersion) + " and " +
                                       std::to_string(kCurrentVersion)));
    const DatabaseInfo info = describe(database);
    odb_detail::checkStructure(path, info);
    DatabaseArrays arrays(path, database);
    odb_detail::writeStorage(path, version, info, arrays);
}

}  // namespace odbw
