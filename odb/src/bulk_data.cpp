/*
 * Implements the block-level reads behind bulk data and value runs. A block's arrays are loaded
 * through its owner only when a kind of array is first asked for, and values derived from them are
 * cached in the block itself. Solved invariants are kept in fixed-size pages of rows that are
 * created on demand and flagged ready row by row, so computeInvariants and solvedRows fill and
 * read one shared cache. Mises values are computed for every row at once and kept. The
 * odb_FieldBulkData accessors read a block's layout without touching its arrays, and load only the
 * array they return.
 */
#include <algorithm>

#include "detail.h"

namespace odb_detail {

// Loads the requested kinds of arrays through the owner before handing them out; a block with no
// owner returns its arrays as they stand.
const BlockArrays& BlockData::loaded(unsigned kinds) const {
    if (owner) owner->load(kinds);
    return arrays;
}

Tensor BlockData::tensor(int row) const {
    const BlockArrays& a = loaded(kValues);
    const int width = meta->info.width;
    // The offset is computed in size_t so that a large length × width does not overflow int: row 3
    // of width 6 starts at value 18.
    const size_t start = static_cast<size_t>(row) * static_cast<size_t>(width);
    return isDouble() ? tensorOf(a.dataDouble.data() + start, width, meta->columns)
                      : tensorOf(a.data.data() + start, width, meta->columns);
}

float BlockData::magnitude(int row) const {
    const BlockArrays& a = loaded(kValues);
    const int width = meta->info.width;
    const size_t start = static_cast<size_t>(row) * static_cast<size_t>(width);
    return isDouble() ? magnitudeOf(a.dataDouble.data() + start, width)
                      : magnitudeOf(a.data.data() + start, width);
}

BlockData::InvariantPage& BlockData::pageOf(int row) const {
    constexpr int kRows = InvariantPage::kRows;
    // The page table is sized once, on first use, to cover every row: if pages held 64 rows,
    // length 100 would give 100 / 64 + 1 = 2 pages, with row 70 in page 1.
    if (invariantPages.empty())
        invariantPages.resize(static_cast<size_t>(meta->info.length / kRows + 1));
    std::unique_ptr<InvariantPage>& page = invariantPages[static_cast<size_t>(row / kRows)];
    // Only the ready flags start cleared: a value is written before it is read.
    if (!page) page.reset(new InvariantPage);
    return *page;
}

void BlockData::solveRows(const int* rows, int count, SolvedInvariants* values) const {
    Tensor tensors[kInvariantLanes] = {};
    // All tensors of the batch are gathered first so that they are solved together in one call.
    for (int l = 0; l < count; ++l) tensors[l] = tensor(rows[l]);
    solvedInvariantsOf(tensors, count, values);
    for (int l = 0; l < count; ++l) {
        InvariantPage& page = pageOf(rows[l]);
        const int at = rows[l] % InvariantPage::kRows;
        // Each solved row is stored in its page and flagged ready, so that later requests take it
        // from the cache.
        for (int kind = 0; kind < kSolvedKinds; ++kind) page.values[kind][at] = values[l][kind];
        page.ready[at] = true;
    }
}

const BlockData::InvariantPage& BlockData::computeInvariants(int row) const {
    // Values are asked for in row order and a set holds all rows of its
    // elements, so the rows that follow in the page are solved with this one.
    const int at = row % InvariantPage::kRows;
    // The batch stops at the lane count, the end of the row's page and the end of the block: with
    // 8 lanes, 64-row pages and length 100, row 60 solves rows 60 to 63, and row 98 solves rows 98
    // and 99.
    const int count = std::min({kInvariantLanes, InvariantPage::kRows - at, meta->info.length - row});
    int rows[kInvariantLanes];
    for (int l = 0; l < count; ++l) rows[l] = row + l;
    SolvedInvariants values[kInvariantLanes];
    solveRows(rows, count, values);
    return pageOf(row);
}

void BlockData::solvedRows(const int* rows, int n, float* const (&out)[kSolvedKinds]) const {
    int pending[kInvariantLanes], pendingAt[kInvariantLanes];
    int count = 0;
    // Solves the queued rows as one batch, writes each result to the output position it was queued
    // from, then empties the queue.
    const auto solvePending = [&] {
        SolvedInvariants values[kInvariantLanes];
        solveRows(pending, count, values);
        for (int l = 0; l < count; ++l)
            for (int kind = 0; kind < kSolvedKinds; ++kind) out[kind][pendingAt[l]] = values[l][kind];
        count = 0;
    };
    for (int i = 0; i < n; ++i) {
        const InvariantPage& page = pageOf(rows[i]);
        const int at = rows[i] % InvariantPage::kRows;
        // Rows already solved are copied straight from their page; only the rest are queued.
        if (page.ready[at]) {
            for (int kind = 0; kind < kSolvedKinds; ++kind) out[kind][i] = page.values[kind][at];
            continue;
        }
        pending[count] = rows[i];
        pendingAt[count++] = i;
        // The queue holds at most kInvariantLanes rows, so a full queue is solved before any more
        // rows are queued.
        if (count == kInvariantLanes) solvePending();
    }
    // Solves the rows left over after the last full batch.
    if (count > 0) solvePending();
}

const float* BlockData::misesValues() const {
    // Mises is computed for every row of the block on the first call; later calls return the same
    // array without recomputing it.
    if (!misesReady) {
        const BlockArrays& a = loaded(kValues);
        const int rows = meta->info.length, width = meta->info.width;
        mises.resize(static_cast<size_t>(rows));  // every value is written below
        if (isDouble())
            misesOfRows(a.dataDouble.data(), rows, width, meta->columns, mises.data());
        else
            misesOfRows(a.data.data(), rows, width, meta->columns, mises.data());
        misesReady = true;
    }
    return mises.data();
}

const BlockData& emptyBlock() {
    // Built once, on the first call, and shared by every caller: its type and position are
    // undefined and its columns come from an empty list of labels.
    static const BlockData empty = [] {
        BlockData none;
        auto meta = std::make_shared<BlockMeta>();
        meta->info.type = odb_Enum::UNDEFINED_TYPE;
        meta->info.position = odb_Enum::UNDEFINED_POSITION;
        meta->columns = tensorColumns({});
        none.meta = std::move(meta);
        return none;
    }();
    return empty;
}

}  // namespace odb_detail

namespace {

const odb_detail::BlockInfo& infoOf(const std::shared_ptr<const odb_detail::BlockData>& block) {
    return odb_detail::blockOrEmpty(block).meta->info;
}

// Whether a block has labels of a kind comes from the structure; the array
// is read only for a block that has them, when first asked. A stored array
// without rows is still there: its pointer is not null, though no label is
// behind it.
const int* labels(const std::shared_ptr<const odb_detail::BlockData>& block, bool present,
                  odb_detail::ArrayKind kind,
                  const odb_detail::RawVector<int> odb_detail::BlockArrays::*array) {
    // Gives a non-null pointer for a stored array that has no rows.
    static const int noRows = 0;
    // A block without labels of this kind gives null, and no array is read.
    if (!present) return nullptr;
    const odb_detail::RawVector<int>& stored = odb_detail::blockOrEmpty(block).loaded(kind).*array;
    return stored.empty() ? &noRows : stored.data();
}

}  // namespace

odb_FieldBulkData::odb_FieldBulkData(std::shared_ptr<const odb_detail::BlockData> block)
    : block_(std::move(block)) {}

odb_Enum::odb_DataTypeEnum odb_FieldBulkData::type() const {
    return static_cast<odb_Enum::odb_DataTypeEnum>(infoOf(block_).type);
}

odb_Enum::odb_PrecisionEnum odb_FieldBulkData::precision() const {
    // Precision code 0 is single; any other code reads as double.
    return infoOf(block_).precision == 0 ? odb_Enum::SINGLE_PRECISION : odb_Enum::DOUBLE_PRECISION;
}

odb_Enum::odb_ResultPositionEnum odb_FieldBulkData::position() const {
    return static_cast<odb_Enum::odb_ResultPositionEnum>(infoOf(block_).position);
}

int odb_FieldBulkData::length() const { return infoOf(block_).length; }
int odb_FieldBulkData::width() const { return infoOf(block_).width; }
int odb_FieldBulkData::numberOfElements() const { return infoOf(block_).numberOfElements; }
odb_String odb_FieldBulkData::instanceName() const { return infoOf(block_).instance; }
odb_String odb_FieldBulkData::baseElementType() const { return infoOf(block_).baseElementType; }

odb_SequenceString odb_FieldBulkData::componentLabels() const {
    return odb_detail::blockOrEmpty(block_).meta->componentLabels;
}

const int* odb_FieldBulkData::elementLabels() const {
    return labels(block_, infoOf(block_).hasElementLabels, odb_detail::kElementLabels,
                  &odb_detail::BlockArrays::elementLabels);
}

bool odb_FieldBulkData::hasElementLabels() const { return infoOf(block_).hasElementLabels; }

const int* odb_FieldBulkData::nodeLabels() const {
    return labels(block_, infoOf(block_).hasNodeLabels, odb_detail::kNodeLabels,
                  &odb_detail::BlockArrays::nodeLabels);
}

const int* odb_FieldBulkData::integrationPoints() const {
    // Integration points are present exactly when element labels are, since element-based rows
    // carry one of each.
    return labels(block_, infoOf(block_).hasElementLabels, odb_detail::kIntegrationPoints,
                  &odb_detail::BlockArrays::integrationPoints);
}

const float* odb_FieldBulkData::data() const {
    const odb_detail::BlockData& block = odb_detail::blockOrEmpty(block_);
    // Asking for the single-precision array of a double-precision block raises instead of
    // returning an array.
    if (block.isDouble()) odb_detail::throwWrongPrecision(true);
    return block.loaded(odb_detail::kValues).data.data();
}

const double* odb_FieldBulkData::dataDouble() const {
    const odb_detail::BlockData& block = odb_detail::blockOrEmpty(block_);
    // Likewise, a single-precision block raises when its double-precision array is asked for.
    if (!block.isDouble()) odb_detail::throwWrongPrecision(false);
    return block.loaded(odb_detail::kValues).dataDouble.data();
}

const float* odb_FieldBulkData::mises() const {
    return odb_detail::blockOrEmpty(block_).misesValues();
}
