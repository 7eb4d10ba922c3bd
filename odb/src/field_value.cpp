/*
 * Answers questions about one row of a block. Type, position, instance and element type come from
 * the block's metadata. Values, labels and invariants come from the block's arrays, which are read
 * on demand through loaded(kind). A value with no block falls back to blockOrEmpty, or to 0 for
 * the solved invariants. data() and dataDouble() check precision first, then return a view of
 * `width` numbers starting at row*width, and that view keeps the block's content alive.
 */
#include "detail.h"

namespace {

using odb_detail::BlockData;

// A null block is replaced by blockOrEmpty, so the accessors below need no null check of their
// own.
const BlockData& blockOf(const BlockData* block) { return odb_detail::blockOrEmpty(block); }

// What keeps the data of a row's view alive: the content of its block.
std::shared_ptr<const void> keepOf(const BlockData& block) {
    // A block with no owning content gives a view that keeps nothing alive.
    if (!block.owner) return nullptr;
    // The view shares ownership of the whole FieldContent, so its array outlives this value.
    return block.owner->shared_from_this();
}

// A label of the row, or -1 where the block has none of that kind.
int labelOf(const BlockData& block, int row, bool present, odb_detail::ArrayKind kind,
            const odb_detail::RawVector<int> odb_detail::BlockArrays::*array) {
    // loaded(kind) is called only when the block has that kind; a block without node labels, for
    // example, gives -1 from nodeLabel and reads nothing.
    return present ? (block.loaded(kind).*array)[row] : -1;
}

// A default-constructed value has no row; its solved invariants are 0, those
// of the zero tensor.
float solvedOf(const BlockData* block, int row, odb_detail::SolvedKind kind) {
    return block ? block->solved(row, kind) : 0.0f;
}

}  // namespace

odb_Enum::odb_DataTypeEnum odb_FieldValue::type() const {
    return static_cast<odb_Enum::odb_DataTypeEnum>(blockOf(block_).meta->info.type);
}

odb_Enum::odb_PrecisionEnum odb_FieldValue::precision() const {
    // Precision is the block's own flag; data() and dataDouble() each throw when the other one
    // applies.
    return blockOf(block_).isDouble() ? odb_Enum::DOUBLE_PRECISION : odb_Enum::SINGLE_PRECISION;
}

odb_SequenceFloat odb_FieldValue::data() const {
    const BlockData& block = blockOf(block_);
    // Passing true puts dataDouble() in the message, naming the accessor the caller should use
    // instead.
    if (block.isDouble()) odb_detail::throwWrongPrecision(true);
    const int width = block.meta->info.width;
    return odb_SequenceFloat(
        keepOf(block),
        block.loaded(odb_detail::kValues).data.data() + static_cast<size_t>(row_) * width, width);
}

odb_SequenceDouble odb_FieldValue::dataDouble() const {
    const BlockData& block = blockOf(block_);
    if (!block.isDouble()) odb_detail::throwWrongPrecision(false);
    const int width = block.meta->info.width;
    return odb_SequenceDouble(
        keepOf(block),
        block.loaded(odb_detail::kValues).dataDouble.data() + static_cast<size_t>(row_) * width,
        width);
}

float odb_FieldValue::magnitude() const { return blockOf(block_).magnitude(row_); }
// This reads the row from the block's array of Mises values; a null block gives 0.
float odb_FieldValue::mises() const { return block_ ? block_->misesValues()[row_] : 0.0f; }
float odb_FieldValue::tresca() const {
    // Works from the three solved principals, so a default value gets trescaOf of three zeros.
    return odb_detail::trescaOf({maxPrincipal(), midPrincipal(), minPrincipal()});
}
// Worked out from the row's tensor on each call; the in-plane and out-of-plane principals below do
// the same.
float odb_FieldValue::press() const { return odb_detail::pressOf(blockOf(block_).tensor(row_)); }
float odb_FieldValue::inv3() const { return solvedOf(block_, row_, odb_detail::kInv3); }
float odb_FieldValue::maxPrincipal() const {
    return solvedOf(block_, row_, odb_detail::kMaxPrincipal);
}
float odb_FieldValue::midPrincipal() const {
    return solvedOf(block_, row_, odb_detail::kMidPrincipal);
}
float odb_FieldValue::minPrincipal() const {
    return solvedOf(block_, row_, odb_detail::kMinPrincipal);
}
float odb_FieldValue::maxInPlanePrincipal() const {
    return odb_detail::maxInPlaneOf(blockOf(block_).tensor(row_));
}
float odb_FieldValue::minInPlanePrincipal() const {
    return odb_detail::minInPlaneOf(blockOf(block_).tensor(row_));
}
float odb_FieldValue::outOfPlanePrincipal() const {
    return odb_detail::outOfPlaneOf(blockOf(block_).tensor(row_));
}

odb_String odb_FieldValue::baseElementType() const {
    return blockOf(block_).meta->info.baseElementType;
}

odb_Enum::odb_ResultPositionEnum odb_FieldValue::position() const {
    return static_cast<odb_Enum::odb_ResultPositionEnum>(blockOf(block_).meta->info.position);
}

odb_String odb_FieldValue::instanceName() const { return blockOf(block_).meta->info.instance; }

int odb_FieldValue::elementLabel() const {
    const BlockData& block = blockOf(block_);
    return labelOf(block, row_, block.meta->info.hasElementLabels, odb_detail::kElementLabels,
                   &odb_detail::BlockArrays::elementLabels);
}

int odb_FieldValue::nodeLabel() const {
    const BlockData& block = blockOf(block_);
    return labelOf(block, row_, block.meta->info.hasNodeLabels, odb_detail::kNodeLabels,
                   &odb_detail::BlockArrays::nodeLabels);
}

int odb_FieldValue::integrationPoint() const {
    const BlockData& block = blockOf(block_);
    // Integration points exist only where element labels do, as both hang on hasElementLabels.
    return labelOf(block, row_, block.meta->info.hasElementLabels, odb_detail::kIntegrationPoints,
                   &odb_detail::BlockArrays::integrationPoints);
}
