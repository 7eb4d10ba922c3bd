#ifndef ODB_DETAIL_H
#define ODB_DETAIL_H

// The layer's own objects behind the public handles.
//
// Memory: a field output's arrays live in a FieldContent. The structure built
// at the open reaches a content only by a weak reference; the one strong
// reference the database keeps is FileLink::latest, the field output read
// last. Every handle the program holds (values, blocks, subsets) keeps the
// content it views alive by a shared_ptr, so reading field output B frees the
// arrays of A as soon as no handle of A is left.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "derived_quantities.h"
#include "odb_Field.h"
#include "odb_History.h"
#include "odb_Model.h"
#include "odb_Step.h"
#include "read_ahead.h"
#include "storage.h"

namespace odb_detail {

/// A set as subsets match it. Members name their instance; a member without
/// one stands for every instance in `partInstances` (a part's set).
struct SetData {
    std::string name;
    bool elementSet = true;  // else a node set
    std::vector<odbw::SetMember> members;
    std::vector<std::string> partInstances;
};

struct FieldContent;

/// The file behind an open database, shared with every object that reads
/// from it after the open.
struct FileLink {
    std::string path;
    std::unique_ptr<StorageFile> file;           // null once the database is closed
    std::shared_ptr<const FieldContent> latest;  // the field output read last
    ReadAhead readAhead;  // the one after it; ends, waiting for its read, before the file closes
};

/// Where an object's arrays lie in the file: field output `index` of frame
/// `owner`, or history output `index` of region `owner`, of step `step`.
struct FileAddress {
    std::weak_ptr<FileLink> link;
    int step = 0;
    int owner = 0;
    int index = 0;

    /// The open file; raises odb_Exception once its database is closed.
    std::shared_ptr<FileLink> reach() const;
};

/// What the open knows of a block: everything but its arrays.
struct BlockMeta {
    BlockInfo info;
    odb_SequenceString componentLabels;
    TensorColumns columns;
};

/// What the open knows of a field output.
struct FieldMeta {
    odb_String name;
    odb_String description;
    odb_Enum::odb_DataTypeEnum type = odb_Enum::UNDEFINED_TYPE;
    odb_SequenceString componentLabels;
    odb_SequenceInvariant validInvariants;
    bool isComplex = false;
    odb_SequenceFieldLocation locations;
    std::vector<std::shared_ptr<const BlockMeta>> blocks;
};

/// One block of a FieldContent: its metadata and, once read, its arrays.
struct BlockData {
    std::shared_ptr<const BlockMeta> meta;
    const FieldContent* owner = nullptr;  // reads the arrays when first asked
    mutable BlockArrays arrays;           // each kind read when first asked
    mutable RawVector<float> mises;       // computed when first asked
    mutable bool misesReady = false;
    /// The solved invariants of the rows asked for, computed per row when the
    /// first of them is asked, in pages of rows so that memory follows the rows
    /// the sets touch; every set that holds a row reads the same values. The
    /// other invariants take a few operations on the row's components, less
    /// than keeping them would cost in memory. Each kind has an array of its
    /// own: a set pass reads one kind over all its rows before the next.
    struct InvariantPage {
        static constexpr int kRows = 4096;
        float values[kSolvedKinds][kRows];
        bool ready[kRows] = {};
    };
    mutable std::vector<std::unique_ptr<InvariantPage>> invariantPages;

    bool isDouble() const { return meta->info.precision != 0; }
    /// The arrays, with those of `kinds` (ArrayKind bits) read from the file
    /// first when need be.
    const BlockArrays& loaded(unsigned kinds) const;
    /// Mises value of every row, computed once.
    const float* misesValues() const;
    /// The tensor and the magnitude of row `row`, from the loaded arrays.
    Tensor tensor(int row) const;
    float magnitude(int row) const;
    /// Solved invariant `kind` of row `row`, computed once per row.
    float solved(int row, SolvedKind kind) const {
        const size_t at = static_cast<size_t>(row) % InvariantPage::kRows;
        const size_t page = static_cast<size_t>(row) / InvariantPage::kRows;
        const InvariantPage* rows =
            page < invariantPages.size() ? invariantPages[page].get() : nullptr;
        if (!rows || !rows->ready[at]) rows = &computeInvariants(row);
        return rows->values[kind][at];
    }
    /// Computes the invariants of row `row` into its page; returns the page.
    const InvariantPage& computeInvariants(int row) const;
    /// Solved invariant kind k of each of rows[0..n) (distinct rows) into
    /// out[k][0..n), the same values `solved` gives; the rows not computed
    /// yet are solved kInvariantLanes at a time.
    void solvedRows(const int* rows, int n, float* const (&out)[kSolvedKinds]) const;

private:
    /// The page of row `row`, made when first asked.
    InvariantPage& pageOf(int row) const;
    /// Solves rows[0..count), count up to kInvariantLanes, into their pages
    /// and into values[0..count).
    void solveRows(const int* rows, int count, SolvedInvariants* values) const;
};

/// A row of a content: its block in the high 32 bits and its row within the
/// block in the low 32, so that references order by block, then by row, and
/// a value is found without a search.
using RowRef = std::uint64_t;
inline RowRef rowRef(size_t block, int row) {
    return (static_cast<RowRef>(block) << 32) | static_cast<std::uint32_t>(row);
}
inline size_t blockOfRef(RowRef ref) { return static_cast<size_t>(ref >> 32); }
inline int rowOfRef(RowRef ref) { return static_cast<int>(ref & 0xffffffffu); }

/// From (instance, label) to the rows that carry it, built once per content
/// and kind of label so that each subset costs its set's size.
struct RowIndex {
    /// Consecutive rows of one block that carry one label of one instance.
    struct Run {
        std::uint64_t key;  // (instance, label)
        RowRef first;
        std::int64_t count;
        bool operator<(const Run& other) const {
            return key != other.key ? key < other.key : first < other.first;
        }
    };
    std::unordered_map<std::string, int> instances;
    std::vector<Run> runs;  // sorted by key, then by row
};

/// A field output's blocks while anything holds them. Rows are numbered
/// through all blocks in block order (global rows).
struct FieldContent final : std::enable_shared_from_this<FieldContent>, HandleCount {
    FieldContent(std::shared_ptr<const FieldMeta> field,
                 const std::vector<std::shared_ptr<const BlockMeta>>& blockMetas,
                 FileAddress where);
    FieldContent(const FieldContent&) = delete;
    FieldContent& operator=(const FieldContent&) = delete;

    std::shared_ptr<const FieldMeta> meta;
    FileAddress address;
    std::vector<BlockData> blocks;
    std::vector<std::int64_t> firstRow;  // per block, then the total
    mutable unsigned loadedKinds = 0;    // ArrayKind bits read so far, or that no block stores
    mutable std::unique_ptr<RowIndex> elementIndex;
    mutable std::unique_ptr<RowIndex> nodeIndex;

    /// Reads the arrays of `kinds` (ArrayKind bits) that are not read yet, of
    /// every block in one call, and makes this the latest.
    void load(unsigned kinds) const;
    std::int64_t rowCount() const { return firstRow.back(); }
    /// Block `index` as a handle that keeps this content alive.
    std::shared_ptr<const BlockData> block(int index) const;
    /// The reference of global row `row`.
    RowRef refOf(std::int64_t row) const;
    /// The index of element labels (`byElement`) or node labels, built once;
    /// reads every array first, for the subset's values that follow.
    const RowIndex& index(bool byElement) const;

private:
    /// While value handles count on this content, it holds itself.
    mutable std::shared_ptr<const FieldContent> heldByValues;
    void firstTaken() const override { heldByValues = shared_from_this(); }
    void lastDropped() const override {
        std::shared_ptr<const FieldContent> last = std::move(heldByValues);
    }
};

/// The rows a sequence of values shows: every row of the content, or a
/// subset's rows in block and row order.
struct RowRefs {
    std::shared_ptr<const FieldContent> content;
    bool all = true;
    std::vector<RowRef> rows;

    std::int64_t size() const {
        return all ? content->rowCount() : static_cast<std::int64_t>(rows.size());
    }
    RowRef at(std::int64_t index) const { return all ? content->refOf(index) : rows[index]; }
};

/// A field output over the whole model (no `set`) or a subset: the rows of
/// `set` within the field output or subset `within`, found when first asked.
struct FieldSource {
    std::shared_ptr<const FieldMeta> meta;
    FileAddress address;
    mutable std::weak_ptr<const FieldContent> content;
    std::shared_ptr<const FieldSource> within;
    std::shared_ptr<const SetData> set;
    mutable std::shared_ptr<const RowRefs> subsetRows;         // found when first asked
    mutable std::shared_ptr<const FieldContent> subsetBlocks;  // built when first asked

    /// The rows of the values: over the whole model without reading any
    /// array; of a subset, found from the labels.
    std::shared_ptr<const RowRefs> rows() const;
    /// The blocks: the field output's own, or the subset's restricted copies.
    std::shared_ptr<const FieldContent> blockContent() const;
};

/// The source or block of a handle; a default-constructed handle stands for
/// one without values, blocks or data, of type UNDEFINED_TYPE.
const FieldSource& sourceOrEmpty(const std::shared_ptr<const FieldSource>& source);
const BlockData& emptyBlock();
/// Inline: every accessor of a value asks it.
inline const BlockData& blockOrEmpty(const BlockData* block) {
    return block ? *block : emptyBlock();
}
inline const BlockData& blockOrEmpty(const std::shared_ptr<const BlockData>& block) {
    return blockOrEmpty(block.get());
}

/// The rows of `set` within `within`, in block and row order, each once.
std::shared_ptr<const RowRefs> subsetRowsOf(const FieldSource& within, const SetData& set);
/// The restricted copies of the rows of a subset, block by block; blocks left
/// without a row are dropped.
std::shared_ptr<const FieldContent> subsetContent(const RowRefs& rows);

struct FrameData {
    odb_String description;
    int incrementNumber = 0;
    odb_FieldOutputRepository fieldOutputs;
};

struct StepData {
    odb_String name;
    double mass = -1.0;
    odb_SequenceDouble massCenter;
    odb_SequenceDouble inertiaAboutCenter;
    odb_SequenceDouble inertiaAboutOrigin;
    odb_HistoryRegionRepository historyRegions;
    odb_SequenceFrame frames;
};

struct HistoryOutputSource {
    odb_String name;
    FileAddress address;
};

struct OdbData {
    odb_String name;
    std::shared_ptr<FileLink> link;
    odb_Assembly assembly;
    odb_PartRepository parts;
    odb_StepRepository steps;
};

/// Raises "Data is double precision.  Use dataDouble()" (`isDouble`) or
/// "Data is single precision.  Use data()".
[[noreturn]] void throwWrongPrecision(bool isDouble);

}  // namespace odb_detail

#endif
