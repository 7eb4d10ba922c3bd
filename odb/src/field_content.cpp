#include <algorithm>
#include <string>

#include "detail.h"
#include "lifecycle.h"

namespace odb_detail {

namespace {

// The storage side checks the arrays against the structure already; this
// check makes sure no accessor can read past an array whatever it was given.
bool fits(const BlockInfo& info, const BlockArrays& arrays, unsigned kinds) {
    const size_t rows = static_cast<size_t>(info.length);
    const size_t values = kinds & kValues ? rows * static_cast<size_t>(info.width) : 0;
    auto labels = [&](bool present, unsigned kind) { return present && (kinds & kind) ? rows : 0; };
    const bool isDouble = info.precision != 0;
    return arrays.data.size() == (isDouble ? 0 : values) &&
           arrays.dataDouble.size() == (isDouble ? values : 0) &&
           arrays.elementLabels.size() == labels(info.hasElementLabels, kElementLabels) &&
           arrays.integrationPoints.size() == labels(info.hasElementLabels, kIntegrationPoints) &&
           arrays.nodeLabels.size() == labels(info.hasNodeLabels, kNodeLabels);
}

void checkArrays(const FieldContent& content, const std::vector<BlockArrays>& arrays,
                 unsigned kinds, const std::string& path) {
    bool good = arrays.size() == content.blocks.size();
    for (size_t b = 0; good && b < arrays.size(); ++b)
        good = fits(content.blocks[b].meta->info, arrays[b], kinds);
    if (!good)
        throw odb_Exception(odb_String(
            path + ": the arrays read for field output " + content.meta->name.CStr() + " of step " +
            std::to_string(content.address.step) + ", frame " +
            std::to_string(content.address.owner) + " do not match the sizes of its blocks"));
}

/// The kinds of array that some block of `blocks` stores.
unsigned storedKinds(const std::vector<BlockData>& blocks) {
    if (blocks.empty()) return 0;
    unsigned stored = kValues;
    for (const BlockData& block : blocks) {
        if (block.meta->info.hasElementLabels) stored |= kElementLabels | kIntegrationPoints;
        if (block.meta->info.hasNodeLabels) stored |= kNodeLabels;
    }
    return stored;
}

/// Moves the arrays of `kinds` from `from` to `to`.
void moveKinds(BlockArrays& from, unsigned kinds, BlockArrays& to) {
    if (kinds & kValues) {
        to.data = std::move(from.data);
        to.dataDouble = std::move(from.dataDouble);
    }
    if (kinds & kElementLabels) to.elementLabels = std::move(from.elementLabels);
    if (kinds & kIntegrationPoints) to.integrationPoints = std::move(from.integrationPoints);
    if (kinds & kNodeLabels) to.nodeLabels = std::move(from.nodeLabels);
}

// The arrays of `kinds` of field output `index`: the values from the read
// ahead when it has them (it reads the values only), the rest from the file.
std::vector<BlockArrays> readArrays(FileLink& link, const FieldIndex& index, unsigned kinds) {
    std::vector<BlockArrays> arrays;
    unsigned rest = kinds;
    if ((kinds & kValues) && link.readAhead.take(index, arrays)) rest &= ~kValues;
    if (rest == 0) return arrays;
    std::vector<BlockArrays> more =
        link.file->readField(index.step, index.frame, index.field, rest);
    if (rest == kinds) return more;
    for (size_t b = 0; b < arrays.size() && b < more.size(); ++b)
        moveKinds(more[b], rest, arrays[b]);
    return arrays;
}

}  // namespace

std::shared_ptr<FileLink> FileAddress::reach() const {
    std::shared_ptr<FileLink> open = link.lock();
    if (!open || !open->file)
        throw odb_Exception("Data was asked for after its output database was closed");
    return open;
}

FieldContent::FieldContent(std::shared_ptr<const FieldMeta> field,
                           const std::vector<std::shared_ptr<const BlockMeta>>& blockMetas,
                           FileAddress where)
    : meta(std::move(field)), address(std::move(where)), blocks(blockMetas.size()) {
    firstRow.push_back(0);
    for (size_t b = 0; b < blocks.size(); ++b) {
        blocks[b].meta = blockMetas[b];
        blocks[b].owner = this;
        firstRow.push_back(firstRow.back() + blockMetas[b]->info.length);
    }
    // What no block stores counts as read: asking for it reads nothing.
    loadedKinds = kEveryArray & ~storedKinds(blocks);
}

void FieldContent::load(unsigned kinds) const {
    const unsigned missing = kinds & ~loadedKinds;
    if (missing == 0) return;
    const std::shared_ptr<FileLink> link = address.reach();
    // The arrays of the field output read before go first, whichever kind
    // of this one's is read, so that only one field output is held at once.
    if (link->latest.get() != this) link->latest.reset();
    const bool values = missing & kValues;
    const FieldIndex index{address.step, address.owner, address.index};
    std::vector<BlockArrays> arrays = readArrays(*link, index, missing);
    if (values) countFieldDataRead();
    checkArrays(*this, arrays, missing, link->path);
    for (size_t b = 0; b < blocks.size(); ++b) moveKinds(arrays[b], missing, blocks[b].arrays);
    loadedKinds |= missing;
    link->latest = shared_from_this();
    if (values) link->readAhead.startAfter(*link->file, index);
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
