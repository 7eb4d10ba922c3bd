#include <string>

#include "detail.h"
#include "odb_Exception.h"

// A pass over a block that wants the Mises values a tile of rows at a time
// computes them where it reads the rows, while they are in cache, instead of
// reading the whole block once more for an array of them.
void odb_FieldBulkData::misesOfRows(int first, int count, float* out) const {
    const odb_detail::BlockData& block = odb_detail::blockOrEmpty(block_);
    const int length = block.meta->info.length;
    if (first < 0 || count < 0 || first > length || count > length - first)
        throw odb_Exception(odb_String("Mises values were asked for rows " + std::to_string(first) +
                                       " to " + std::to_string(first + count) + " of a block of " +
                                       std::to_string(length) + " rows"));
    if (count == 0) return;
    const odb_detail::BlockArrays& arrays = block.loaded(odb_detail::kValues);
    const int width = block.meta->info.width;
    const std::int64_t start = static_cast<std::int64_t>(first) * width;
    if (block.isDouble())
        odb_detail::misesOfRows(arrays.dataDouble.data() + start, count, width, block.meta->columns,
                                out);
    else
        odb_detail::misesOfRows(arrays.data.data() + start, count, width, block.meta->columns, out);
}
