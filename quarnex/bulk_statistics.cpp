#include "bulk_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "component_slots.h"
#include "config.h"
#include "engineering.h"
#include "field_types.h"
#include "running_extremes.h"
#include "statistics_values.h"

namespace {

/// One list of a block, taken only when the block needs it: read where it
/// lies in the block's arrays, or kept for values the block doesn't hold. The
/// walk enters its entries in order, into the histogram of their keys and
/// their extremes: those are its engineering values at rank 0.
template <class T>
class WorkList {
public:
    /// The walk will enter the entries of `view`, in order.
    void read(const ListView<T>& view) {
        taken_ = true;
        view_ = view;
        if (ranksByHistogram(view.n)) histogram_.start();
    }
    /// The walk will enter `rows` values the list keeps.
    void keep(int rows) {
        read({nullptr, 1, rows});
        keeps_ = true;
        kept_.reserve(static_cast<std::size_t>(rows));
    }
    void add(T value) {
        if (!taken_) return;
        if (keeps_) kept_.push_back(value);
        if (histogram_.started()) histogram_.enter(value);
        range_.enter(value);
        ++entered_;
    }
    /// The engineering minimum, then the maximum, each only when its keyword
    /// asked for it; a list that received nothing sets neither.
    void select(Extremes<double>& engg) {
        if (entered_ == 0) return;
        ListView<T> list = view_;
        if (keeps_) list.first = kept_.data();
        list.n = entered_;
        const int rank = percentileRank(per, entered_);
        engineeringValues(list, histogram_, rank, {engg_min, engg_max, range_.min, range_.max},
                          engg.min, engg.max);
    }

private:
    bool taken_ = false;
    bool keeps_ = false;
    int entered_ = 0;
    ListView<T> view_;
    std::vector<T> kept_;
    KeyHistogram<T> histogram_;
    Extremes<T> range_;
};

/// What the walk over one block of precision T reads and builds.
template <class T>
struct BlockWalk {
    odb_Enum::odb_DataTypeEnum type = odb_Enum::UNDEFINED_TYPE;
    int width = 0;
    int rows = 0;                        // the rows the walk visits
    bool elementBased = false;
    bool tensor = false;                 // a tensor kind, either walk
    bool tensorElements = false;         // a tensor kind walked by element: by Mises
    bool misesOverride = false;          // the Mises extremes replace the block's
    const T* data = nullptr;
    const float* mises = nullptr;
    int column[kSlotCount] = {-1, -1, -1, -1, -1, -1};  // of each present tensor slot
    Extremes<T> characteristic;
    Extremes<float> misesRange;
    WorkList<T> rowList;
    WorkList<float> misesList;
    WorkList<T> componentLists[kSlotCount];  // vector components 1 to 3, or tensor slots
    BlockResults results;                    // the components start as carried in

    const T* row(int r) const { return data + static_cast<std::size_t>(r) * width; }
};

/// The component statistics a block starts afresh. Node-based single-precision
/// blocks let the vector extremes run on from earlier blocks and start the
/// vector engineering values; all other blocks do the reverse. Element-based
/// blocks and tensor blocks start the tensor extremes.
template <class T>
void resetComponentStatistics(BlockWalk<T>& walk) {
    if (!extract_field_components) return;
    ComponentStatistics& components = walk.results.components;
    const bool runsOn = !walk.elementBased && std::is_same<T, float>::value;
    for (GroupValues& component : components.vector) {
        if (runsOn)
            component.engg = Extremes<double>();
        else
            component.range = Extremes<double>();
    }
    if (walk.elementBased || walk.tensor)
        for (GroupValues& slot : components.tensor) slot.range = Extremes<double>();
}

/// The k-th present slot of the labels reads column k; a slot beyond the
/// block's width has no column.
void findSlotColumns(const odb_SequenceString& labels, int width, int (&column)[kSlotCount]) {
    bool present[kSlotCount] = {};
    markPresentSlots(labels, present);
    int next = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        column[s] = -1;
        if (!present[s]) continue;
        if (next < width) column[s] = next;
        ++next;
    }
}

/// Lists the block's walk fills: the Mises list or the row list for the
/// engineering values, and one list per component that has a column. The
/// lists read the block's columns where they lie; only the magnitudes of a
/// vector block, which the block doesn't hold, are kept. A walk without rows
/// takes none.
template <class T>
void takeLists(BlockWalk<T>& walk) {
    const int rows = walk.rows;
    const std::ptrdiff_t width = walk.width;
    if (rows == 0) return;
    if (engg_max || engg_min) {
        if (walk.tensorElements)
            walk.misesList.read({walk.mises, 1, rows});
        else if (walk.type == odb_Enum::VECTOR)
            walk.rowList.keep(rows);
        else if (width > 0)
            walk.rowList.read({walk.data + (width - 1), width, rows});
    }
    if (!extract_field_components) return;
    for (int s = 0; s < kSlotCount; ++s) {
        const int column = walk.type == odb_Enum::VECTOR
                               ? (s < std::min(walk.width, 3) ? s : -1)
                               : (walk.tensor ? walk.column[s] : -1);
        if (column >= 0) walk.componentLists[s].read({walk.data + column, width, rows});
    }
}

/// Rows the walk takes in one go: their values and the parts of each list's
/// histogram they touch stay in cache while the lists take the rows in turn.
/// Each list and each pair of extremes still takes its values in row order.
constexpr int kTileRows = 2048;

/// Calls visit(begin, end) for the walk's rows, one tile after another.
template <class T, class Visit>
void forEachTile(const BlockWalk<T>& walk, Visit visit) {
    for (int begin = 0; begin < walk.rows; begin += kTileRows)
        visit(begin, std::min(walk.rows, begin + kTileRows));
}

/// The values of rows [begin, end) in one column, into a component's extremes
/// and list.
template <class T>
void enterColumn(const BlockWalk<T>& walk, int column, int begin, int end,
                 Extremes<double>& range, WorkList<T>& list) {
    for (int r = begin; r < end; ++r) {
        const T value = walk.row(r)[column];
        range.enter(value);
        list.add(value);
    }
}

/// The values of rows [begin, end) of a tensor block in the present slots'
/// columns, into the slots' extremes and lists.
template <class T>
void enterSlots(BlockWalk<T>& walk, int begin, int end) {
    for (int s = 0; s < kSlotCount; ++s)
        if (walk.column[s] >= 0)
            enterColumn(walk, walk.column[s], begin, end, walk.results.components.tensor[s].range,
                        walk.componentLists[s]);
}

/// Element-based tensor block: each row counts by its Mises value.
template <class T>
void walkTensorElements(BlockWalk<T>& walk) {
    forEachTile(walk, [&walk](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const float mises = walk.mises[r];
            walk.characteristic.enter(static_cast<T>(mises));
            walk.misesRange.enter(mises);
            walk.misesList.add(mises);
        }
        if (extract_field_components) enterSlots(walk, begin, end);
    });
}

/// Vector block: each row counts by its magnitude, in the data's precision.
template <class T>
void walkVector(BlockWalk<T>& walk) {
    const int componentColumns = std::min(walk.width, 3);
    forEachTile(walk, [&walk, componentColumns](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const T* values = walk.row(r);
            T sum = 0;
            for (int c = 0; c < walk.width; ++c) sum += values[c] * values[c];
            const T magnitude = std::sqrt(sum);
            walk.characteristic.enter(magnitude);
            walk.rowList.add(magnitude);
        }
        if (!extract_field_components) return;
        for (int c = 0; c < componentColumns; ++c)
            enterColumn(walk, c, begin, end, walk.results.components.vector[c].range,
                        walk.componentLists[c]);
    });
}

/// Any other block (a node-based tensor block among them): every value counts,
/// and the row's last value stands for it in the row list. A node-based tensor
/// block gives its present slots their values as well.
template <class T>
void walkOther(BlockWalk<T>& walk) {
    if (walk.width <= 0) return;
    const bool slots = walk.tensor && extract_field_components;
    forEachTile(walk, [&walk, slots](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const T* values = walk.row(r);
            for (int c = 0; c < walk.width; ++c) walk.characteristic.enter(values[c]);
            walk.rowList.add(values[walk.width - 1]);
        }
        if (slots) enterSlots(walk, begin, end);
    });
}

/// The Mises extremes of the visited rows, for a block whose own walk doesn't
/// go by Mises values.
template <class T>
void walkMises(BlockWalk<T>& walk) {
    for (int r = 0; r < walk.rows; ++r) walk.misesRange.enter(walk.mises[r]);
}

/// The engineering values, after the last row; the block's own pair holds
/// its start on entry.
template <class T>
void selectEngineering(BlockWalk<T>& walk) {
    GroupValues& quantity = walk.results.quantity;
    if (walk.tensorElements)
        walk.misesList.select(quantity.engg);
    else
        walk.rowList.select(quantity.engg);
    if (!extract_field_components) return;
    ComponentStatistics& components = walk.results.components;
    if (walk.type == odb_Enum::VECTOR)
        for (int c = 0; c < 3; ++c) walk.componentLists[c].select(components.vector[c].engg);
    if (!walk.tensor) return;
    for (int s = 0; s < kSlotCount; ++s) {
        components.tensor[s].engg = Extremes<double>();
        walk.componentLists[s].select(components.tensor[s].engg);
    }
}

/// The rows an element-based walk visits: whole elements only, so rows past
/// NE × (L / NE) of a block whose length is no multiple of NE stay out.
int elementRows(int length, int elements) {
    return elements > 0 ? elements * (length / elements) : 0;
}

template <class T>
const T* blockValues(const odb_FieldBulkData& block);

template <>
const float* blockValues<float>(const odb_FieldBulkData& block) {
    return block.data();
}

template <>
const double* blockValues<double>(const odb_FieldBulkData& block) {
    return block.dataDouble();
}

/// How a block is walked: element-based when it has elements and element
/// labels, node-based otherwise.
template <class T>
void describeWalk(BlockWalk<T>& walk, const odb_FieldBulkData& block,
                  const odb_SequenceInvariant& validInvariants) {
    const int length = std::max(block.length(), 0);
    const int elements = block.numberOfElements();
    walk.type = block.type();
    walk.width = std::max(block.width(), 0);
    walk.elementBased = elements != 0 && block.elementLabels() != nullptr;
    walk.rows = walk.elementBased ? elementRows(length, elements) : length;
    walk.tensor = isTensorKind(walk.type);
    walk.tensorElements = walk.elementBased && walk.tensor;
    walk.misesOverride = walk.elementBased && validInvariants.isMember(odb_Enum::MISES);
    if (walk.tensor && extract_field_components)
        findSlotColumns(block.componentLabels(), walk.width, walk.column);
}

/// The block's arrays the walk reads, taken once; none for a walk without rows.
template <class T>
void takeArrays(BlockWalk<T>& walk, const odb_FieldBulkData& block) {
    if (walk.rows == 0) return;
    walk.data = blockValues<T>(block);
    if (walk.tensorElements || walk.misesOverride) walk.mises = block.mises();
}

/// The one pass over the visited rows.
template <class T>
void walkRows(BlockWalk<T>& walk) {
    if (walk.rows == 0) return;
    if (walk.tensorElements)
        walkTensorElements(walk);
    else if (walk.type == odb_Enum::VECTOR)
        walkVector(walk);
    else
        walkOther(walk);
    if (walk.misesOverride && !walk.tensorElements) walkMises(walk);
}

/// The statistics of one block, the component statistics carried in from
/// before it where the block does not start them afresh.
template <class T>
BlockResults blockStatistics(const odb_FieldBulkData& block,
                             const odb_SequenceInvariant& validInvariants,
                             const ComponentStatistics& carried) {
    BlockWalk<T> walk;
    walk.results.components = carried;
    describeWalk(walk, block, validInvariants);
    resetComponentStatistics(walk);
    takeArrays(walk, block);
    takeLists(walk);
    walkRows(walk);

    // Mises values are single precision, so their engineering values start
    // from the single-precision sentinels whatever the block's precision.
    GroupValues& quantity = walk.results.quantity;
    quantity.engg = walk.tensorElements ? widened(Extremes<float>()) : widened(Extremes<T>());
    selectEngineering(walk);
    quantity.range = walk.misesOverride ? widened(walk.misesRange) : widened(walk.characteristic);
    return walk.results;
}

}  // namespace

// The carried component statistics are read once before the block and every
// result is published once after it.
void odbE_printBulkField(const odb_FieldBulkData& block, std::ostream& /*out*/,
                         odb_String /*stepName*/, int /*incrementNumber*/,
                         odb_String /*fieldName*/, const odb_SequenceInvariant& validInvariants,
                         bool /*isComplex*/) {
    const ComponentStatistics carried = carriedComponentStatistics();
    if (block.precision() == odb_Enum::SINGLE_PRECISION)
        publishBlockResults(blockStatistics<float>(block, validInvariants, carried));
    else
        publishBlockResults(blockStatistics<double>(block, validInvariants, carried));
}
