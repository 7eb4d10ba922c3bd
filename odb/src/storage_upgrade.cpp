#include "storage.h"

#include <filesystem>

#include "odb_Exception.h"
#include "storage_reader.h"
#include "storage_writer.h"

namespace odb_detail {

namespace {

/// A block as the writer takes it: its own type and labels only where they
/// differ from the field output's, as the file had them.
odbw::Block toBlock(const BlockInfo& info, BlockArrays arrays, const FieldInfo& field) {
    odbw::Block block;
    static_cast<odbw::BlockLayout&>(block) = info;
    block.type = info.type == field.type ? -1 : info.type;
    block.ownComponentLabels = info.componentLabels != field.componentLabels;
    if (block.ownComponentLabels) block.componentLabels = info.componentLabels;
    block.data.assign(arrays.data.begin(), arrays.data.end());
    block.dataDouble.assign(arrays.dataDouble.begin(), arrays.dataDouble.end());
    block.elementLabels.assign(arrays.elementLabels.begin(), arrays.elementLabels.end());
    block.integrationPoints.assign(arrays.integrationPoints.begin(),
                                   arrays.integrationPoints.end());
    block.nodeLabels.assign(arrays.nodeLabels.begin(), arrays.nodeLabels.end());
    return block;
}

/// Reads the outputs of an open file one at a time, for writing them anew.
class FileArrays final : public ArraySource {
public:
    explicit FileArrays(const StorageFile& file) : file_(file) {}

    const odbw::FieldOutput& fieldOutput(int step, int frame, int field) override {
        const FieldInfo& info = file_.structure().steps[step].frames[frame].fieldOutputs[field];
        // The previous field output's arrays go before the next one's come.
        field_ = odbw::FieldOutput{
            info.name,      info.description, info.type, info.componentLabels, info.validInvariants,
            info.isComplex, info.locations,   {}};
        std::vector<BlockArrays> arrays = file_.readField(step, frame, field);
        for (size_t b = 0; b < info.blocks.size(); ++b)
            field_.blocks.push_back(toBlock(info.blocks[b], std::move(arrays[b]), info));
        return field_;
    }

    const odbw::HistoryOutput& historyOutput(int step, int region, int output) override {
        history_.name = file_.structure().steps[step].historyRegions[region].outputNames[output];
        history_.samples = file_.readHistory(step, region, output);
        return history_;
    }

private:
    const StorageFile& file_;
    odbw::FieldOutput field_;
    odbw::HistoryOutput history_;
};

// The copy replaces the target once it is complete: a target that is the
// source, under any name or link, would be replaced by its own copy.
void requireOtherFile(const std::string& source, const std::string& target) {
    std::error_code unknown;
    if (!std::filesystem::equivalent(source, target, unknown) || unknown) return;
    throw odb_Exception(
        odb_String(target + ": is the database being upgraded (" + source + "); not written over"));
}

}  // namespace

void upgradeStorage(const std::string& source, const std::string& target) {
    requireOtherFile(source, target);
    const std::unique_ptr<StorageFile> file = openAnyVersion(source);
    FileArrays arrays(*file);
    writeStorage(target, odbw::kCurrentVersion, file->structure(), arrays, source);
}

}  // namespace odb_detail
