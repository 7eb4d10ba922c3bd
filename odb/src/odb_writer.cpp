/*
 * Writes an in-memory Database as a storage file. writeOdb checks the version, describes the
 * database as a DatabaseInfo, checks that structure, and then passes it to writeStorage.
 * writeStorage takes each output's arrays from DatabaseArrays, which checks a field output's
 * blocks each time it hands the output out.
 */
#include "odb_Writer.h"

#include "odb_Exception.h"
#include "storage_checks.h"
#include "storage_description.h"
#include "storage_layout.h"
#include "storage_writer.h"

namespace odbw {

namespace {

/// Raises unless a block's arrays have the sizes its length and width call for.
void checkBlockArrays(const std::string& file, const std::string& path, const Block& block) {
    const std::string data = odb_detail::layout::member(path, odb_detail::layout::kData);
    // Precision 0 means single precision. The array of the other precision must then be empty.
    const bool single = block.precision == 0;
    const size_t unused = single ? block.dataDouble.size() : block.data.size();
    if (unused != 0)
        odb_detail::failMember(
            file, data,
            std::string(single ? "single-precision values belong in data, found "
                               : "double-precision values belong in dataDouble, found ") +
                std::to_string(unused) + " values in " + (single ? "dataDouble" : "data"));
    // The values array must hold what `length` rows of `width` values call for.
    odb_detail::expectDataCount(
        file, data, block.length, block.width,
        static_cast<long long>(single ? block.data.size() : block.dataDouble.size()));
    const auto rows = [&](const char* name, const std::vector<int>& labels) {
        odb_detail::expectRowCount(file, odb_detail::layout::member(path, name), block.length,
                                   static_cast<long long>(labels.size()));
    };
    // Element labels and integration points are checked together, so once either is present both
    // need `length` entries. Node labels are checked on their own.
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

    // Every block of the output is checked on every request, before the output is returned.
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
    // Only the two version numbers are accepted. Any other raises before anything is described or
    // written.
    if (version != kCurrentVersion && version != kOlderVersion)
        throw odb_Exception(odb_String(
            path + ": cannot write format version " + std::to_string(version) + ", only versions " +
            std::to_string(kOlderVersion) + " and " + std::to_string(kCurrentVersion)));
    const odb_detail::DatabaseInfo info = odb_detail::describe(database);
    // The structure is checked before writeStorage runs, so a structural problem raises before
    // storage is written.
    odb_detail::checkStructure(path, info);
    DatabaseArrays arrays(path, database);
    odb_detail::writeStorage(path, version, info, arrays);
}

}  // namespace odbw
