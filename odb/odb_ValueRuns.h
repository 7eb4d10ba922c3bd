#ifndef ODB_VALUE_RUNS_H
#define ODB_VALUE_RUNS_H

#include <memory>
#include <vector>

#include "odb_Field.h"

/// Consecutive values of a sequence that lie in one block: the block's arrays
/// and the block's row of each value, so a pass over many values reads them
/// from the arrays instead of value by value. Keeps the block's data alive.
class odb_ValueRun {
public:
    odb_ValueRun(std::shared_ptr<const odb_detail::BlockData> block, std::vector<int> rows);

    /// What every value of the run has, from its block.
    odb_Enum::odb_DataTypeEnum type() const;
    odb_Enum::odb_PrecisionEnum precision() const;
    int width() const;
    odb_String baseElementType() const;
    /// How many values the run holds, at least 1.
    int size() const { return static_cast<int>(rows_.size()); }
    /// The block's row of each value, ascending: value i is row rows()[i].
    const int* rows() const { return rows_.data(); }
    /// The whole block's values, width() per row, row after row, read when
    /// first asked; raises as odb_FieldValue::data does on double precision.
    const float* data() const;
    /// The same; raises as odb_FieldValue::dataDouble does on single precision.
    const double* dataDouble() const;
    /// The Mises value of every row of the block, as odb_FieldValue::mises
    /// gives it, computed once per block.
    const float* mises() const;
    /// The magnitude of each value of the run into out[0, size()), as
    /// odb_FieldValue::magnitude gives it.
    void magnitudes(float* out) const;
    /// Invariants codes[0..count) of the run's values [begin, end) into
    /// out[c][0..end - begin), code by code, as each value's accessor of that
    /// invariant gives it (MISES as mises()): a row's tensor is gathered once
    /// for all of them, and the solved ones come from the block's row cache,
    /// so every set reads the same values. A code the layer derives nothing
    /// for gives 0.
    void invariants(const odb_Enum::odb_InvariantEnum* codes, int count, int begin, int end,
                    float* const* out) const;

private:
    std::shared_ptr<const odb_detail::BlockData> block_;
    std::vector<int> rows_;
};

/// A sequence of values as its runs, in the sequence's order: value k of the
/// sequence is the k-th value counted through the runs. Reads no array.
std::vector<odb_ValueRun> odb_valueRuns(const odb_SequenceFieldValue& values);

#endif
