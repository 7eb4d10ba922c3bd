#ifndef ODB_FIELD_H
#define ODB_FIELD_H

#include <memory>

#include "odb_Enum.h"
#include "odb_Field_detail.h"
#include "odb_Model.h"
#include "odb_Sequence.h"
#include "odb_String.h"

namespace odb_detail {
struct FieldSource;  // a field output's metadata and its lazily read data
struct BlockData;    // one block's metadata and, once read, its arrays
struct RowRefs;      // the rows of a subset
struct ValueRuns;    // reads a sequence's rows for odb_ValueRuns.h
}  // namespace odb_detail

using odb_SequenceInvariant = odb_Sequence<odb_Enum::odb_InvariantEnum>;

/// One place where a field output has values.
class odb_FieldLocation {
public:
    explicit odb_FieldLocation(
        odb_Enum::odb_ResultPositionEnum position = odb_Enum::UNDEFINED_POSITION)
        : position_(position) {}
    odb_Enum::odb_ResultPositionEnum position() const { return position_; }
    bool operator==(const odb_FieldLocation& other) const { return position_ == other.position_; }

private:
    odb_Enum::odb_ResultPositionEnum position_;
};

using odb_SequenceFieldLocation = odb_Sequence<odb_FieldLocation>;

/// One row of a block: a cheap view that keeps the field output's data alive.
/// Type, precision and element type come from the block. The derived
/// quantities are computed in single precision from the components, absent
/// tensor components taken as 0. A default-constructed value has type
/// UNDEFINED_TYPE and no data.
class odb_FieldValue {
public:
    odb_FieldValue() = default;
    /// Row `row` of `block`, which `content` holds.
    odb_FieldValue(const odb_detail::BlockData* block, int row,
                   const odb_detail::HandleCount* content)
        : block_(block), row_(row), hold_(content) {}

    odb_Enum::odb_DataTypeEnum type() const;
    odb_Enum::odb_PrecisionEnum precision() const;
    /// The row's values; raises "Data is double precision.  Use dataDouble()"
    /// on double-precision data.
    odb_SequenceFloat data() const;
    /// The row's values; raises "Data is single precision.  Use data()" on
    /// single-precision data.
    odb_SequenceDouble dataDouble() const;

    float magnitude() const;
    float mises() const;
    float tresca() const;
    float press() const;
    float inv3() const;
    float maxPrincipal() const;
    float midPrincipal() const;
    float minPrincipal() const;
    float maxInPlanePrincipal() const;
    float minInPlanePrincipal() const;
    float outOfPlanePrincipal() const;

    odb_String baseElementType() const;
    odb_Enum::odb_ResultPositionEnum position() const;
    odb_String instanceName() const;
    /// -1 where the block has no element labels or no node labels.
    int elementLabel() const;
    int nodeLabel() const;
    int integrationPoint() const;

private:
    const odb_detail::BlockData* block_ = nullptr;
    int row_ = 0;
    odb_detail::CountedRef hold_;
};

/// The values of a field output or of a subset, one per row of its blocks.
class odb_SequenceFieldValue {
public:
    odb_SequenceFieldValue() = default;
    odb_SequenceFieldValue(std::shared_ptr<const odb_detail::FieldSource> source,
                           std::shared_ptr<const odb_detail::RowRefs> rows);
    int size() const;
    /// Value `index` (a view); raises odb_Exception outside 0 to size() - 1.
    odb_FieldValue constGet(int index) const;
    odb_FieldValue operator[](int index) const { return constGet(index); }

private:
    std::shared_ptr<const odb_detail::FieldSource> source_;
    std::shared_ptr<const odb_detail::RowRefs> rows_;
    odb_detail::CountedRef hold_;  // keeps the count of its values' content above 0
    friend struct odb_detail::ValueRuns;
};

/// One block of a field output: L rows of W values of one type, precision,
/// instance and element type. Metadata is known from the open; the arrays are
/// read when first asked for. Pointers stay valid while the block lives.
class odb_FieldBulkData {
public:
    odb_FieldBulkData() = default;
    explicit odb_FieldBulkData(std::shared_ptr<const odb_detail::BlockData> block);

    odb_Enum::odb_DataTypeEnum type() const;
    odb_Enum::odb_PrecisionEnum precision() const;
    odb_Enum::odb_ResultPositionEnum position() const;
    int length() const;
    int width() const;
    int numberOfElements() const;
    odb_String instanceName() const;
    odb_String baseElementType() const;
    odb_SequenceString componentLabels() const;
    /// L element labels, or null when the file stores none (nodal data); a
    /// stored array is never null, also when L is 0.
    const int* elementLabels() const;
    /// Whether the file stores element labels for the block (elementLabels()
    /// is not null), known from the structure: nothing is read.
    bool hasElementLabels() const;
    /// L node labels, or null when the block has none.
    const int* nodeLabels() const;
    /// L integration point numbers, or null when the block has no element labels.
    const int* integrationPoints() const;
    /// L × W values row after row; raises odb_Exception on double-precision data.
    const float* data() const;
    /// L × W values row after row; raises odb_Exception on single-precision data.
    const double* dataDouble() const;
    /// L Mises values, one per row, computed by the layer.
    const float* mises() const;
    /// The Mises values of rows [first, first + count) into `out`, bit for bit
    /// those of mises(), computed from the values without keeping them; raises
    /// odb_Exception for rows outside the block. Reads the values first when
    /// need be; once they are read, several threads may call it at once.
    void misesOfRows(int first, int count, float* out) const;

private:
    std::shared_ptr<const odb_detail::BlockData> block_;
};

using odb_SequenceFieldBulkData = odb_Sequence<odb_FieldBulkData>;

/// One result quantity of a frame, over the whole model or, from getSubset,
/// over one set.
class odb_FieldOutput {
public:
    odb_FieldOutput() = default;
    explicit odb_FieldOutput(std::shared_ptr<const odb_detail::FieldSource> source);

    odb_String name() const;
    odb_String description() const;
    odb_Enum::odb_DataTypeEnum type() const;
    odb_SequenceString componentLabels() const;
    odb_SequenceInvariant validInvariants() const;
    bool isComplex() const;
    odb_SequenceFieldLocation locations() const;
    /// One value per row of the blocks; no data is read until a value is used.
    odb_SequenceFieldValue values() const;
    /// The blocks; no array is read until one is asked for.
    odb_SequenceFieldBulkData bulkDataBlocks() const;
    /// The rows whose element (element set) or node (node set) is a member of
    /// `set` within the member's instance; a part's set matches every instance
    /// of that part. Blocks left without a row are dropped.
    odb_FieldOutput getSubset(const odb_Set& set) const;

private:
    std::shared_ptr<const odb_detail::FieldSource> source_;
};

using odb_FieldOutputRepository = odb_Repository<odb_FieldOutput>;
using odb_FieldOutputRepositoryIT = odb_RepositoryIterator<odb_FieldOutput>;

#endif
