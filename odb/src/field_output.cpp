
/*
 * Gives a field output's metadata, its values and its bulk data blocks, all read from one shared
 * FieldSource. A source with a set works out its subset rows and subset content once and keeps
 * them in the source. A whole field output shares one FieldContent through a weak reference, so
 * every handle made while another is alive sees the same arrays. A null source behaves as an empty
 * one through sourceOrEmpty.
 */
#include "detail.h"

namespace odb_detail {

namespace {

// The content of a whole field output: the one a handle still holds, or a new
// one whose arrays are read when first used.
std::shared_ptr<const FieldContent> wholeContent(const FieldSource& source) {
    // While a sequence or block from an earlier call still holds the content, this call shares it,
    // so arrays it has already read are not read again; once every holder is gone, a new content
    // is made.
    std::shared_ptr<const FieldContent> content = source.content.lock();
    if (!content) {
        content =
            std::make_shared<const FieldContent>(source.meta, source.meta->blocks, source.address);
        // The cache is assigned through a const source, so `content` must be a mutable member.
        source.content = content;
    }
    return content;
}

}  // namespace

std::shared_ptr<const RowRefs> FieldSource::rows() const {
    if (set) {
        // Computed from `within` and `set` on first use only; later calls return the kept rows.
        if (!subsetRows) subsetRows = subsetRowsOf(*within, *set);
        return subsetRows;
    }
    // Each call makes a new RowRefs that carries the shared whole content.
    auto all = std::make_shared<RowRefs>();
    all->content = wholeContent(*this);
    return all;
}

std::shared_ptr<const FieldContent> FieldSource::blockContent() const {
    if (!set) return wholeContent(*this);
    // Built from the subset's rows, which rows() first computes if they are not there yet.
    if (!subsetBlocks) subsetBlocks = subsetContent(*rows());
    return subsetBlocks;
}

const FieldSource& sourceOrEmpty(const std::shared_ptr<const FieldSource>& source) {
    // Made once, on first use: a null handle reads the metadata of a default FieldMeta rather than
    // dereferencing null.
    static const FieldSource empty = [] {
        FieldSource none;
        none.meta = std::make_shared<const FieldMeta>();
        return none;
    }();
    return source ? *source : empty;
}

}  // namespace odb_detail

using odb_detail::sourceOrEmpty;

odb_FieldOutput::odb_FieldOutput(std::shared_ptr<const odb_detail::FieldSource> source)
    : source_(std::move(source)) {}

odb_String odb_FieldOutput::name() const { return sourceOrEmpty(source_).meta->name; }
odb_String odb_FieldOutput::description() const { return sourceOrEmpty(source_).meta->description; }
odb_Enum::odb_DataTypeEnum odb_FieldOutput::type() const {
    return sourceOrEmpty(source_).meta->type;
}
odb_SequenceString odb_FieldOutput::componentLabels() const {
    return sourceOrEmpty(source_).meta->componentLabels;
}
odb_SequenceInvariant odb_FieldOutput::validInvariants() const {
    return sourceOrEmpty(source_).meta->validInvariants;
}
bool odb_FieldOutput::isComplex() const { return sourceOrEmpty(source_).meta->isComplex; }
odb_SequenceFieldLocation odb_FieldOutput::locations() const {
    return sourceOrEmpty(source_).meta->locations;
}

odb_SequenceFieldValue odb_FieldOutput::values() const {
    return odb_SequenceFieldValue(source_, sourceOrEmpty(source_).rows());
}

odb_SequenceFieldBulkData odb_FieldOutput::bulkDataBlocks() const {
    const std::shared_ptr<const odb_detail::FieldContent> content =
        sourceOrEmpty(source_).blockContent();
    // block() hands out an aliasing pointer, so each bulk block keeps the whole content alive
    // while it refers to just one of its blocks.
    std::vector<odb_FieldBulkData> blocks;
    blocks.reserve(content->blocks.size());
    for (size_t b = 0; b < content->blocks.size(); ++b)
        blocks.emplace_back(content->block(static_cast<int>(b)));
    return odb_SequenceFieldBulkData(std::move(blocks));
}

odb_SequenceFieldValue::odb_SequenceFieldValue(
    std::shared_ptr<const odb_detail::FieldSource> source,
    std::shared_ptr<const odb_detail::RowRefs> rows)
    : source_(std::move(source)),
      rows_(std::move(rows)),
      hold_(rows_ ? rows_->content.get() : nullptr) {}

// A sequence made without rows has size 0, so constGet throws for any index.
int odb_SequenceFieldValue::size() const { return rows_ ? static_cast<int>(rows_->size()) : 0; }

odb_FieldValue odb_SequenceFieldValue::constGet(int index) const {
    // With 3 rows, an index of 3 or of -1 throws "Index 3 is out of range: there are 3 items" (or
    // "Index -1 ...").
    if (index < 0 || index >= size()) odb_detail::throwIndexOutOfRange(index, size());
    const odb_detail::FieldContent& content = *rows_->content;
    // The RowRef encodes a block and a row inside that block; the value gets both, together with
    // the content they live in.
    const odb_detail::RowRef at = rows_->at(index);
    return odb_FieldValue(&content.blocks[odb_detail::blockOfRef(at)], odb_detail::rowOfRef(at),
                          &content);
}
