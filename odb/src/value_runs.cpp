#include "odb_ValueRuns.h"

#include "detail.h"

namespace {

using odb_detail::BlockData;
using odb_detail::RowRefs;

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
        if (length > 0) runs.emplace_back(content.block(static_cast<int>(b)), everyRow(length));
    }
    return runs;
}

// A subset's rows are in block and row order, so each block's rows follow
// one another.
std::vector<odb_ValueRun> subsetRuns(const RowRefs& subset) {
    std::vector<odb_ValueRun> runs;
    const std::vector<odb_detail::RowRef>& refs = subset.rows;
    for (size_t at = 0; at < refs.size();) {
        const size_t block = odb_detail::blockOfRef(refs[at]);
        std::vector<int> rows;
        for (; at < refs.size() && odb_detail::blockOfRef(refs[at]) == block; ++at)
            rows.push_back(odb_detail::rowOfRef(refs[at]));
        runs.emplace_back(subset.content->block(static_cast<int>(block)), std::move(rows));
    }
    return runs;
}

// Invariant `code` of row `row` from its tensor `s`, solved values from the
// block's row cache.
float invariantOf(const BlockData& block, int row, const odb_detail::Tensor& s,
                  odb_Enum::odb_InvariantEnum code) {
    using namespace odb_detail;
    switch (code) {
        case odb_Enum::MAX_PRINCIPAL: return block.solved(row, kMaxPrincipal);
        case odb_Enum::MID_PRINCIPAL: return block.solved(row, kMidPrincipal);
        case odb_Enum::MIN_PRINCIPAL: return block.solved(row, kMinPrincipal);
        case odb_Enum::INV3: return block.solved(row, kInv3);
        case odb_Enum::TRESCA:
            return trescaOf({block.solved(row, kMaxPrincipal), block.solved(row, kMidPrincipal),
                             block.solved(row, kMinPrincipal)});
        case odb_Enum::PRESS: return pressOf(s);
        case odb_Enum::MAX_INPLANE_PRINCIPAL: return maxInPlaneOf(s);
        case odb_Enum::MIN_INPLANE_PRINCIPAL: return minInPlaneOf(s);
        case odb_Enum::OUTOFPLANE_PRINCIPAL: return outOfPlaneOf(s);
        default: return 0.0f;
    }
}

// Whether invariant `code` is a few operations on the row's tensor rather
// than a value of the row cache.
bool fromTensor(odb_Enum::odb_InvariantEnum code) {
    return code == odb_Enum::PRESS || code == odb_Enum::MAX_INPLANE_PRINCIPAL ||
           code == odb_Enum::MIN_INPLANE_PRINCIPAL || code == odb_Enum::OUTOFPLANE_PRINCIPAL;
}

template <class T>
void invariantsOfRows(const BlockData& block, const T* data, const std::vector<int>& rows,
                      odb_Enum::odb_InvariantEnum code, float* out) {
    const int width = block.meta->info.width;
    const bool gathers = fromTensor(code);
    for (size_t i = 0; i < rows.size(); ++i) {
        const T* row = data + static_cast<size_t>(rows[i]) * static_cast<size_t>(width);
        const odb_detail::Tensor s =
            gathers ? odb_detail::tensorOf(row, width, block.meta->columns) : odb_detail::Tensor{};
        out[i] = invariantOf(block, rows[i], s, code);
    }
}

}  // namespace

namespace odb_detail {

// What odb_valueRuns reads of a sequence of values: its rows.
struct ValueRuns {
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
    if (block_->isDouble()) odb_detail::throwWrongPrecision(true);
    return block_->loaded(odb_detail::kValues).data.data();
}

const double* odb_ValueRun::dataDouble() const {
    if (!block_->isDouble()) odb_detail::throwWrongPrecision(false);
    return block_->loaded(odb_detail::kValues).dataDouble.data();
}

const float* odb_ValueRun::mises() const { return block_->misesValues(); }

void odb_ValueRun::magnitudes(float* out) const {
    for (size_t i = 0; i < rows_.size(); ++i) out[i] = block_->magnitude(rows_[i]);
}

void odb_ValueRun::invariants(odb_Enum::odb_InvariantEnum code, float* out) const {
    if (code == odb_Enum::MISES) {
        const float* mises = block_->misesValues();
        for (size_t i = 0; i < rows_.size(); ++i) out[i] = mises[rows_[i]];
        return;
    }
    const odb_detail::BlockArrays& arrays = block_->loaded(odb_detail::kValues);
    if (block_->isDouble())
        invariantsOfRows(*block_, arrays.dataDouble.data(), rows_, code, out);
    else
        invariantsOfRows(*block_, arrays.data.data(), rows_, code, out);
}

std::vector<odb_ValueRun> odb_valueRuns(const odb_SequenceFieldValue& values) {
    const std::shared_ptr<const RowRefs>& rows = odb_detail::ValueRuns::rowsOf(values);
    if (!rows) return {};
    return rows->all ? blockRuns(*rows->content) : subsetRuns(*rows);
}
