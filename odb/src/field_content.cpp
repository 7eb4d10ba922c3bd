#include <algorithm>
#include <string>

#include "detail.h"
#include "lifecycle.h"

namespace odb_detail {

namespace {

size_t expected(bool present, int length) { return present ? static_cast<size_t>(length) : 0; }

// The storage side checks the arrays against the structure already; this
// check makes sure no accessor can read past an array whatever it was given.
bool fits(const BlockInfo& info, const BlockArrays& arrays) {
    const size_t values = static_cast<size_t>(info.length) * static_cast<size_t>(info.width);
    const bool isDouble = info.precision != 0;
    return arrays.data.size() == (isDouble ? 0 : values) && arrays.dataDouble.size() == (isDouble ? values : 0) &&
           arrays.elementLabels.size() == expected(info.hasElementLabels, info.length) &&
           arrays.integrationPoints.size() == expected(info.hasElementLabels, info.length) &&
           arrays.nodeLabels.size() == expected(info.hasNodeLabels, info.length);
}

void checkArrays(const FieldContent& content, const std::vector<BlockArrays>& arrays, const std::string& path) {
    bool good = arrays.size() == content.blocks.size();
    for (size_t b = 0; good && b < arrays.size(); ++b) good = fits(content.blocks[b].meta->info, arrays[b]);
    if (!good)
        throw odb_Exception(odb_String(path + ": the arrays read for field output " +
                                       content.meta->name.CStr() + " of step " +
                                       std::to_string(content.address.step) + ", frame " +
                                       std::to_string(content.address.owner) +
                                       " do not match the sizes of its blocks"));
}

}  // namespace

std::shared_ptr<FileLink> FileAddress::reach() const {
    std::shared_ptr<FileLink> open = link.lock();
    if (!open || !open->file)
        throw odb_Exception("Data was asked for after its output database was closed");
    return open;
}

FieldContent::FieldContent(std::shared_ptr<const FieldMeta> field,
                           const std::vector<std::shared_ptr<const BlockMeta>>& blockMetas, FileAddress where)
    : meta(std::move(field)), address(std::move(where)), blocks(blockMetas.size()) {
    firstRow.push_back(0);
    for (size_t b = 0; b < blocks.size(); ++b) {
        blocks[b].meta = blockMetas[b];
        blocks[b].owner = this;
        firstRow.push_back(firstRow.back() + blockMetas[b]->info.length);
    }
}

void FieldContent::load() const {
    if (loaded) return;
    if (blocks.empty()) {
        loaded = true;
        return;
    }
    const std::shared_ptr<FileLink> link = address.reach();
    link->latest.reset();
    const FieldIndex index{address.step, address.owner, address.index};
    std::vector<BlockArrays> arrays;
    if (!link->readAhead.take(index, arrays)) arrays = link->file->readField(index.step, index.frame, index.field);
    countFieldDataRead();
    checkArrays(*this, arrays, link->path);
    for (size_t b = 0; b < blocks.size(); ++b) blocks[b].arrays = std::move(arrays[b]);
    loaded = true;
    link->latest = shared_from_this();
    link->readAhead.startAfter(*link->file, index);
}

std::shared_ptr<const BlockData> FieldContent::block(int index) const {
    return std::shared_ptr<const BlockData>(shared_from_this(), &blocks[index]);
}

RowRef FieldContent::refOf(std::int64_t row) const {
    const auto after = std::upper_bound(firstRow.begin(), firstRow.end(), row);
    const size_t b = static_cast<size_t>(after - firstRow.begin()) - 1;
    return rowRef(b, static_cast<int>(row - firstRow[b]));
}

}  // namespace odb_detail
