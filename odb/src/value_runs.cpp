/*
 * Splits a sequence of field values into runs, each a block plus the indices of its rows that the
 * sequence holds, and answers reads on one run. odb_valueRuns takes every non-empty block whole
 * when the sequence covers the model, or else groups consecutive row refs of the same block. Each
 * odb_ValueRun holds its block through a shared pointer. invariants works through its rows in
 * chunks of kInvariantChunk, and reads a chunk's solved values, tensors and Mises values only when
 * some requested code needs them.
 */
#include "odb_ValueRuns.h"

#include <algorithm>

#include "detail.h"

namespace {

using namespace odb_detail;

// Indices 0 to length - 1; for example, a length of 3 gives {0, 1, 2}.
std::vector<int> everyRow(int length) {
    std::vector<int> rows(static_cast<size_t>(length));
    for (int r = 0; r < length; ++r) rows[static_cast<size_t>(r)] = r;
    return rows;
}

// A sequence over the whole model: every block with rows is one run.
std::vector<odb_ValueRun> blockRuns(const odb_detail::FieldContent& content) {
    std::vector<odb_ValueRun> runs;
    for (size_t b = 0; b < content.blocks.size(); ++b) {
        const int length = content.blocks[b].meta->info.length;
        // Blocks of length 0 are skipped, so no run from the whole model is empty.
        if (length > 0) runs.emplace_back(content.block(static_cast<int>(b)), everyRow(length));
    }
    return runs;
}

// A subset's rows are in block and row order, so each block's rows follow
// one another.
std::vector<odb_ValueRun> subsetRuns(const RowRefs& subset) {
    std::vector<odb_ValueRun> runs;
    const std::vector<odb_detail::RowRef>& refs = subset.rows;
    // `at` advances only in the inner loop, which always takes refs[at] itself, so each pass makes
    // one run. For example, refs in blocks 0, 0 and 1 give a run of two rows of block 0, then a
    // run of one row of block 1.
    for (size_t at = 0; at < refs.size();) {
        const size_t block = odb_detail::blockOfRef(refs[at]);
        std::vector<int> rows;
        for (; at < refs.size() && odb_detail::blockOfRef(refs[at]) == block; ++at)
            rows.push_back(odb_detail::rowOfRef(refs[at]));
        runs.emplace_back(subset.content->block(static_cast<int>(block)), std::move(rows));
    }
    return runs;
}

// These codes are read from the block's solved rows. TRESCA needs them too, because it is derived
// from the three principal values.
bool isSolved(odb_Enum::odb_InvariantEnum code) {
    return code == odb_Enum::MAX_PRINCIPAL || code == odb_Enum::MID_PRINCIPAL ||
           code == odb_Enum::MIN_PRINCIPAL || code == odb_Enum::INV3 ||
           code == odb_Enum::TRESCA;
}

// Whether invariant `code` is a few operations on the row's tensor rather
// than a value of the row cache.
bool fromTensor(odb_Enum::odb_InvariantEnum code) {
    return code == odb_Enum::PRESS || code == odb_Enum::MAX_INPLANE_PRINCIPAL ||
           code == odb_Enum::MIN_INPLANE_PRINCIPAL || code == odb_Enum::OUTOFPLANE_PRINCIPAL;
}

// Rows whose tensors and solved values a pass over the codes keeps at once.
constexpr int kInvariantChunk = 256;

// What the codes of one chunk of rows read: the block's Mises values, the
// rows' solved values and their tensors.
struct ChunkInputs {
    const float* mises = nullptr;
    const int* rows = nullptr;
    // Fixed to the chunk size, so one ChunkInputs holds kInvariantChunk tensors and serves every
    // chunk of a call.
    float solved[kSolvedKinds][kInvariantChunk];
    Tensor tensors[kInvariantChunk];
};

template <class Of>
void fill(float* out, int n, Of of) {
    for (int i = 0; i < n; ++i) out[i] = of(i);
}

// Invariant `code` of the chunk's n rows into out[0, n).
void invariantOfChunk(odb_Enum::odb_InvariantEnum code, const ChunkInputs& in, int n, float* out) {
    // Copies the chunk's first n values of one solved kind straight into out.
    const auto solved = [&](SolvedKind kind) { std::copy(in.solved[kind], in.solved[kind] + n, out); };
    const Tensor* s = in.tensors;
    switch (code) {
        case odb_Enum::MAX_PRINCIPAL: return solved(kMaxPrincipal);
        case odb_Enum::MID_PRINCIPAL: return solved(kMidPrincipal);
        case odb_Enum::MIN_PRINCIPAL: return solved(kMinPrincipal);
        case odb_Enum::INV3: return solved(kInv3);
        case odb_Enum::TRESCA:
            return fill(out, n, [&](int i) {
                return trescaOf({in.solved[kMaxPrincipal][i], in.solved[kMidPrincipal][i],
                                 in.solved[kMinPrincipal][i]});
            });
        case odb_Enum::PRESS: return fill(out, n, [&](int i) { return pressOf(s[i]); });
        case odb_Enum::MAX_INPLANE_PRINCIPAL:
            return fill(out, n, [&](int i) { return maxInPlaneOf(s[i]); });
        case odb_Enum::MIN_INPLANE_PRINCIPAL:
            return fill(out, n, [&](int i) { return minInPlaneOf(s[i]); });
        case odb_Enum::OUTOFPLANE_PRINCIPAL:
            return fill(out, n, [&](int i) { return outOfPlaneOf(s[i]); });
        // Indexed by the block row, not by the position in the chunk, since in.mises holds the
        // values of the whole block.
        case odb_Enum::MISES: return fill(out, n, [&](int i) { return in.mises[in.rows[i]]; });
        // Codes not handled here write zeros, so out[0, n) is always filled.
        default: return fill(out, n, [](int) { return 0.0f; });
    }
}

template <class T>
void invariantsOfRows(const BlockData& block, const T* data, const int* rows, int n,
                      const odb_Enum::odb_InvariantEnum* codes, int count, float* const* out) {
    const int width = block.meta->info.width;
    // Checked once over all codes, so that each chunk reads only the inputs some code uses.
    bool solves = false, gathers = false, mises = false;
    for (int c = 0; c < count; ++c) {
        solves = solves || isSolved(codes[c]);
        gathers = gathers || fromTensor(codes[c]);
        mises = mises || codes[c] == odb_Enum::MISES;
    }
    ChunkInputs in;
    if (mises) in.mises = block.misesValues();
    for (int begin = 0; begin < n; begin += kInvariantChunk) {
        // The last chunk takes the remainder; for example, n = 600 gives chunks of 256, 256 and
        // 88.
        const int m = std::min(kInvariantChunk, n - begin);
        in.rows = rows + begin;
        if (solves) {
            float* const solved[kSolvedKinds] = {in.solved[0], in.solved[1], in.solved[2],
                                                 in.solved[3]};
            block.solvedRows(in.rows, m, solved);
        }
        // Each tensor is built from the row's `width` values, which start at row × width in the
        // block's data.
        for (int i = 0; gathers && i < m; ++i)
            in.tensors[i] = tensorOf(data + static_cast<size_t>(in.rows[i]) * width, width,
                                     block.meta->columns);
        // Each code writes at the chunk's offset, so each out[c] must have room for n values.
        for (int c = 0; c < count; ++c) invariantOfChunk(codes[c], in, m, out[c] + begin);
    }
}

}  // namespace

namespace odb_detail {

// What odb_valueRuns reads of a sequence of values: its rows.
struct ValueRuns {
    // Returns the sequence's shared rows by reference, without copying the pointer.
    static const std::shared_ptr<const RowRefs>& rowsOf(const odb_SequenceFieldValue& values) {
        return values.rows_;
    }
};

}  // namespace odb_detail

odb_ValueRun::odb_ValueRun(std::shared_ptr<const BlockData> block, std::vector<int> rows)
    : block_(std::move(block)), rows_(std::move(rows)) {}

odb_Enum::odb_DataTypeEnum odb_ValueRun::type() const {
    return static_cast<odb_Enum::odb_DataTypeEnum>(block_->meta->info.type);
}

odb_Enum::odb_PrecisionEnum odb_ValueRun::precision() const {
    return block_->isDouble() ? odb_Enum::DOUBLE_PRECISION : odb_Enum::SINGLE_PRECISION;
}

int odb_ValueRun::width() const { return block_->meta->info.width; }

odb_String odb_ValueRun::baseElementType() const { return block_->meta->info.baseElementType; }

const float* odb_ValueRun::data() const {
    // The float view exists only for single-precision blocks; a double block goes to
    // throwWrongPrecision.
    if (block_->isDouble()) odb_detail::throwWrongPrecision(true);
    return block_->loaded(odb_detail::kValues).data.data();
}

const double* odb_ValueRun::dataDouble() const {
    if (!block_->isDouble()) odb_detail::throwWrongPrecision(false);
    return block_->loaded(odb_detail::kValues).dataDouble.data();
}

const float* odb_ValueRun::mises() const { return block_->misesValues(); }

void odb_ValueRun::magnitudes(float* out) const {
    // Writes one magnitude for each of the run's rows, in run order, so out must hold rows_.size()
    // values.
    for (size_t i = 0; i < rows_.size(); ++i) out[i] = block_->magnitude(rows_[i]);
}

void odb_ValueRun::invariants(const odb_Enum::odb_InvariantEnum* codes, int count, int begin,
                              int end, float* const* out) const {
    // begin and end index the run's rows, not block rows. For example, begin 10 and end 20 compute
    // rows_[10] to rows_[19] into out[c][0] to out[c][9].
    const odb_detail::BlockArrays& arrays = block_->loaded(odb_detail::kValues);
    const int* rows = rows_.data() + begin;
    if (block_->isDouble())
        invariantsOfRows(*block_, arrays.dataDouble.data(), rows, end - begin, codes, count, out);
    else
        invariantsOfRows(*block_, arrays.data.data(), rows, end - begin, codes, count, out);
}

std::vector<odb_ValueRun> odb_valueRuns(const odb_SequenceFieldValue& values) {
    const std::shared_ptr<const RowRefs>& rows = odb_detail::ValueRuns::rowsOf(values);
    // A sequence with no rows gives no runs.
    if (!rows) return {};
    return rows->all ? blockRuns(*rows->content) : subsetRuns(*rows);
}
