#include "bulk_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "component_slots.h"
#include "config.h"
#include "engineering.h"
#include "field_types.h"
#include "running_extremes.h"
#include "statistics_values.h"
#include "statistics_workers.h"

namespace {

/// The magnitude of a row of `width` values, in the data's precision: the
/// walk and every later read of a vector block's list compute it alike.
template <class T>
T magnitudeOf(const T* values, int width) {
    T sum = 0;
    for (int c = 0; c < width; ++c) sum += values[c] * values[c];
    return std::sqrt(sum);
}

/// Rows the walk takes in one go: their values and the parts of each list's
/// histogram they touch stay in cache while the lists take the rows in turn.
/// Each list and each pair of extremes still takes its values in row order.
constexpr int kTileRows = 2048;

/// The Mises values of rows [first, first + n) of a tensor block, computed
/// by the layer from the rows; only single-precision lists hold them.
inline void misesOf(const odb_FieldBulkData& block, int first, int n, float* out) {
    block.misesOfRows(first, n, out);
}
inline void misesOf(const odb_FieldBulkData&, int, int, double*) {}

/// Where one list of a block comes from: a column of the block's rows, read
/// where it lies, or values the block doesn't hold, computed again whenever
/// the list is read: the magnitudes of a vector block's rows, or the Mises
/// values of a tensor block's rows.
template <class T>
struct ListSource {
    ListView<T> column;
    const T* rows = nullptr;  // a vector block's rows, for its magnitudes
    int width = 0;
    const odb_FieldBulkData* misesBlock = nullptr;  // a tensor block, for its Mises values

    /// Calls visit(part) with entries [begin, end) in order, in parts of
    /// consecutive values: a column of the rows is gathered a tile at a time.
    template <class Visit>
    void forEachPart(int begin, int end, Visit visit) const {
        if (!rows && !misesBlock && column.stride == 1) {
            visit(ListView<T>{column.first + begin, 1, end - begin});
            return;
        }
        T values[kTileRows];
        for (int first = begin; first < end; first += kTileRows) {
            const int n = std::min(end - first, kTileRows);
            if (rows)
                for (int i = 0; i < n; ++i)
                    values[i] =
                        magnitudeOf(rows + static_cast<std::ptrdiff_t>(first + i) * width, width);
            else if (misesBlock)
                misesOf(*misesBlock, first, n, values);
            else
                for (int i = 0; i < n; ++i) values[i] = column[first + i];
            visit(ListView<T>{values, 1, n});
        }
    }
};

/// Extremes of values of T entered in double, back in T: exact for values of
/// T, and a pair that saw nothing narrows to one that takes nothing in a merge.
template <class T>
Extremes<T> narrowed(const Extremes<double>& extremes) {
    return {static_cast<T>(extremes.max), static_cast<T>(extremes.min)};
}

/// What the walk gathers of one list over some of its rows: their extremes
/// and the histogram of their keys, which give its engineering values.
template <class T>
struct ListTally {
    bool taken = false;
    int entered = 0;
    KeyHistogram<T> histogram;
    Extremes<T> range;

    void add(T value) {
        if (!taken) return;
        if (histogram.started()) histogram.enter(value);
        range.enter(value);
        ++entered;
    }
    /// Whether the list's entries go into its histogram.
    bool counts() const { return taken && histogram.started(); }
    /// Takes `count` entries that follow the list's, whose keys the caller
    /// entered into the histogram and whose extremes, entered in double, are
    /// `extremes`: a tile's extremes kept apart, then merged, are what the
    /// entries give one by one, and keep the count and the pair in registers.
    void addEntered(int count, const Extremes<double>& extremes) {
        if (!taken) return;
        range.merge(narrowed<T>(extremes));
        entered += count;
    }
    /// Takes the tally of the rows that follow this one's.
    void merge(const ListTally& later) {
        histogram.add(later.histogram);
        range.merge(later.range);
        entered += later.entered;
    }
};

/// Everything the walk gathers over a range of rows. A range's tally starts
/// as a copy of the block's start; merged in row order, the tallies of
/// consecutive ranges give what one walk over all of them gives, since each
/// pair of extremes keeps the first of equal values and no not-a-number.
template <class T>
struct RowTally {
    Extremes<T> characteristic;
    Extremes<float> misesRange;
    Extremes<double> vector[3];  // the component extremes, from their start
    Extremes<double> tensor[kSlotCount];
    ListTally<T> rowList;
    ListTally<float> misesList;
    ListTally<T> componentLists[kSlotCount];  // vector components 1 to 3, or tensor slots

    /// Whether some list is counted in a histogram.
    bool countsAny() const {
        for (const ListTally<T>& list : componentLists)
            if (list.counts()) return true;
        return rowList.counts() || misesList.counts();
    }

    void merge(const RowTally& later) {
        characteristic.merge(later.characteristic);
        misesRange.merge(later.misesRange);
        for (int c = 0; c < 3; ++c) vector[c].merge(later.vector[c]);
        for (int s = 0; s < kSlotCount; ++s) {
            tensor[s].merge(later.tensor[s]);
            componentLists[s].merge(later.componentLists[s]);
        }
        rowList.merge(later.rowList);
        misesList.merge(later.misesList);
    }
};

/// What the walk over one block of precision T reads and builds.
template <class T>
struct BlockWalk {
    odb_Enum::odb_DataTypeEnum type = odb_Enum::UNDEFINED_TYPE;
    int width = 0;
    int rows = 0;  // the rows the walk visits
    bool elementBased = false;
    bool tensor = false;          // a tensor kind, either walk
    bool tensorElements = false;  // a tensor kind walked by element: by Mises
    bool misesOverride = false;   // the Mises extremes replace the block's
    /// The block, for the Mises values of its rows.
    const odb_FieldBulkData* block = nullptr;
    const T* data = nullptr;
    int column[kSlotCount] = {-1, -1, -1, -1, -1, -1};  // of each present tensor slot
    ListSource<T> rowSource;
    ListSource<float> misesSource;
    ListSource<T> componentSources[kSlotCount];
    RowTally<T> tally;     // the start, then the whole block's
    BlockResults results;  // the components start as carried in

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

/// Takes a list whose entries come from `source`: the walk will enter each
/// of the visited rows' entries.
template <class L>
void takeList(ListSource<L>& into, ListTally<L>& tally, const ListSource<L>& source, int rows) {
    into = source;
    tally.taken = true;
    if (ranksByHistogram(rows)) tally.histogram.start();
}

/// Lists the block's walk fills: the Mises list or the row list for the
/// engineering values, and one list per component that has a column. The
/// lists read the block's columns where they lie, and a vector block's
/// magnitudes are computed again where they are read. A walk without rows
/// takes none.
template <class T>
void takeLists(BlockWalk<T>& walk) {
    const int rows = walk.rows;
    const std::ptrdiff_t width = walk.width;
    if (rows == 0) return;
    RowTally<T>& tally = walk.tally;
    if (engg_max || engg_min) {
        if (walk.tensorElements)
            takeList(walk.misesSource, tally.misesList, {{}, nullptr, 0, walk.block}, rows);
        else if (walk.type == odb_Enum::VECTOR)
            takeList(walk.rowSource, tally.rowList, {{}, walk.data, walk.width}, rows);
        else if (width > 0)
            takeList(walk.rowSource, tally.rowList, {{walk.data + (width - 1), width, rows}}, rows);
    }
    if (!extract_field_components) return;
    for (int s = 0; s < kSlotCount; ++s) {
        const int column = walk.type == odb_Enum::VECTOR ? (s < std::min(walk.width, 3) ? s : -1)
                                                         : (walk.tensor ? walk.column[s] : -1);
        if (column >= 0)
            takeList(walk.componentSources[s], tally.componentLists[s],
                     {{walk.data + column, width, rows}}, rows);
    }
}

/// The component extremes the walk starts from: those the block carries on,
/// or starts afresh.
template <class T>
void startTally(BlockWalk<T>& walk) {
    const ComponentStatistics& components = walk.results.components;
    for (int c = 0; c < 3; ++c) walk.tally.vector[c] = components.vector[c].range;
    for (int s = 0; s < kSlotCount; ++s) walk.tally.tensor[s] = components.tensor[s].range;
}

/// Calls visit(begin, end) for rows [first, last), one tile after another.
template <class Visit>
void forEachTile(int first, int last, Visit visit) {
    for (int begin = first; begin < last; begin += kTileRows)
        visit(begin, std::min(last, begin + kTileRows));
}

/// The values of rows [begin, end) in one column, into a component's extremes
/// and list.
template <class T>
void enterColumn(const BlockWalk<T>& walk, int column, int begin, int end, Extremes<double>& range,
                 ListTally<T>& list) {
    Extremes<double> values;
    const bool counts = list.counts();
    for (int r = begin; r < end; ++r) {
        const T value = walk.row(r)[column];
        values.enter(value);
        if (counts) list.histogram.enter(value);
    }
    range.merge(values);
    list.addEntered(end - begin, values);
}

/// The values of rows [begin, end) of a tensor block in the present slots'
/// columns, into the slots' extremes and lists.
template <class T>
void enterSlots(const BlockWalk<T>& walk, RowTally<T>& tally, int begin, int end) {
    for (int s = 0; s < kSlotCount; ++s)
        if (walk.column[s] >= 0)
            enterColumn(walk, walk.column[s], begin, end, tally.tensor[s], tally.componentLists[s]);
}

/// Element-based tensor block: each row counts by its Mises value, computed
/// a tile at a time while the tile's rows are in cache.
template <class T>
void walkTensorElements(const BlockWalk<T>& walk, RowTally<T>& tally, int first, int last) {
    forEachTile(first, last, [&walk, &tally](int begin, int end) {
        float mises[kTileRows];
        walk.block->misesOfRows(begin, end - begin, mises);
        Extremes<double> values;
        const bool counts = tally.misesList.counts();
        for (int i = 0; i < end - begin; ++i) {
            values.enter(mises[i]);
            if (counts) tally.misesList.histogram.enter(mises[i]);
        }
        tally.characteristic.merge(narrowed<T>(values));
        tally.misesRange.merge(narrowed<float>(values));
        tally.misesList.addEntered(end - begin, values);
        if (extract_field_components) enterSlots(walk, tally, begin, end);
    });
}

/// Vector block: each row counts by its magnitude, in the data's precision.
template <class T>
void walkVector(const BlockWalk<T>& walk, RowTally<T>& tally, int first, int last) {
    const int componentColumns = std::min(walk.width, 3);
    forEachTile(first, last, [&walk, &tally, componentColumns](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const T magnitude = magnitudeOf(walk.row(r), walk.width);
            tally.characteristic.enter(magnitude);
            tally.rowList.add(magnitude);
        }
        if (!extract_field_components) return;
        for (int c = 0; c < componentColumns; ++c)
            enterColumn(walk, c, begin, end, tally.vector[c], tally.componentLists[c]);
    });
}

/// Any other block (a node-based tensor block among them): every value counts,
/// and the row's last value stands for it in the row list. A node-based tensor
/// block gives its present slots their values as well.
template <class T>
void walkOther(const BlockWalk<T>& walk, RowTally<T>& tally, int first, int last) {
    if (walk.width <= 0) return;
    const bool slots = walk.tensor && extract_field_components;
    forEachTile(first, last, [&walk, &tally, slots](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const T* values = walk.row(r);
            for (int c = 0; c < walk.width; ++c) tally.characteristic.enter(values[c]);
            tally.rowList.add(values[walk.width - 1]);
        }
        if (slots) enterSlots(walk, tally, begin, end);
    });
}

/// The fused walk over rows [first, last) into `tally`: the block's own walk,
/// and the Mises extremes for a block whose own walk doesn't go by them.
template <class T>
void walkRange(const BlockWalk<T>& walk, RowTally<T>& tally, int first, int last) {
    if (walk.tensorElements)
        walkTensorElements(walk, tally, first, last);
    else if (walk.type == odb_Enum::VECTOR)
        walkVector(walk, tally, first, last);
    else
        walkOther(walk, tally, first, last);
    if (walk.misesOverride && !walk.tensorElements)
        forEachTile(first, last, [&walk, &tally](int begin, int end) {
            float mises[kTileRows];
            walk.block->misesOfRows(begin, end - begin, mises);
            for (int i = 0; i < end - begin; ++i) tally.misesRange.enter(mises[i]);
        });
}

/// Below this many rows a share of a block costs a worker more than it saves;
/// it is also the length from which lists are ranked by their histograms.
constexpr int kRowsPerShare = 1 << 14;

/// Consecutive ranges of a block's visited rows, one per worker that takes a
/// share; a block too short to share is one range.
struct RowShares {
    int rows;
    int count;

    /// `bucketsPerList` is the size of the lists' histograms (those of Mises
    /// values have the same), 0 without any. A share whose lists are counted
    /// starts a histogram per list and the merge reads it again: it pays for
    /// that only with at least as many rows as a histogram has buckets, each
    /// of its lists taking one entry per row.
    RowShares(int rows, const StatisticsWorkers& workers, int bucketsPerList)
        : rows(rows),
          count(std::max(1, std::min({workers.size(), rows / kRowsPerShare,
                                      rows / std::max(1, bucketsPerList)}))) {}
    int begin(int share) const {
        return static_cast<int>(static_cast<std::int64_t>(rows) * share / count);
    }
    int end(int share) const { return begin(share + 1); }
};

/// The walk over every visited row, its shares on the workers, the tallies
/// merged in row order into the block's.
template <class T>
void walkRows(BlockWalk<T>& walk, const RowShares& shares, StatisticsWorkers& workers) {
    if (walk.rows == 0) return;
    std::vector<RowTally<T>> later(static_cast<std::size_t>(shares.count - 1), walk.tally);
    workers.run(shares.count, [&walk, &shares, &later](int share) {
        RowTally<T>& tally = share == 0 ? walk.tally : later[static_cast<std::size_t>(share - 1)];
        walkRange(walk, tally, shares.begin(share), shares.end(share));
    });
    for (const RowTally<T>& tally : later) walk.tally.merge(tally);
}

/// One list's engineering values in the making: where the buckets of its
/// histogram rank it, the keys of the two buckets, collected share by share.
template <class L>
struct ListRanking {
    const ListSource<L>* source;
    const ListTally<L>* list;
    Extremes<double>* engg;
    int p;
    EngineeringRequest request;
    std::vector<BucketSelection<L>> shares;  // empty where the buckets don't rank the list

    /// Collects the keys of entries [begin, end) of the list, in share `share`.
    void collect(int share, int begin, int end) {
        if (shares.empty()) return;
        BucketSelection<L>& into = shares[static_cast<std::size_t>(share)];
        source->forEachPart(begin, end, [&into](const ListView<L>& part) { into.collect(part); });
    }
};

/// The rankings of the lists of one block, of its precision and of Mises.
template <class T>
struct BlockRankings {
    std::vector<ListRanking<T>> lists;
    std::vector<ListRanking<float>> mises;

    bool collects() const {
        const auto byBuckets = [](const auto& r) { return !r.shares.empty(); };
        return std::any_of(lists.begin(), lists.end(), byBuckets) ||
               std::any_of(mises.begin(), mises.end(), byBuckets);
    }
};

/// Ranks a list that received entries into `engg` (its minimum, then its
/// maximum, each only when its keyword asked for it); a list that received
/// nothing sets neither. The buckets rank it when they can (not at rank 0,
/// which is the extreme).
template <class L>
void rankList(std::vector<ListRanking<L>>& into, const ListSource<L>& source,
              const ListTally<L>& list, const RowShares& shares, Extremes<double>& engg) {
    if (!list.taken || list.entered == 0) return;
    const int p = percentileRank(per, list.entered);
    ListRanking<L> ranking{
        &source, &list, &engg, p, {engg_min, engg_max, list.range.min, list.range.max}, {}};
    if (list.histogram.started() && p > 0 && (engg_min || engg_max)) {
        BucketSelection<L> selection(list.histogram, p, ranking.request);
        if (selection.usable()) {
            ranking.shares.assign(static_cast<std::size_t>(shares.count), selection);
            ranking.shares.front().reserve(list.histogram);
        }
    }
    into.push_back(std::move(ranking));
}

/// The values of a ranking: the keys of its shares appended in row order
/// decide where they can; else the two selections run on a copy of the list
/// in its order (none is needed at rank 0).
template <class L>
void finishRanking(ListRanking<L>& ranking) {
    Extremes<double>& engg = *ranking.engg;
    if (!ranking.shares.empty()) {
        BucketSelection<L>& selection = ranking.shares.front();
        for (std::size_t s = 1; s < ranking.shares.size(); ++s) selection.append(ranking.shares[s]);
        if (selection.resolve(engg.min, engg.max)) return;
    }
    const int n = ranking.list->entered;
    std::vector<L> copy;
    if (ranking.p > 0) {
        copy.reserve(static_cast<std::size_t>(n));
        ranking.source->forEachPart(0, n, [&copy](const ListView<L>& part) {
            for (int i = 0; i < part.n; ++i) copy.push_back(part[i]);
        });
    }
    selectEngineeringValues(copy.data(), n, ranking.p, ranking.request, engg.min, engg.max);
}

/// The lists the block ranks, each into its engineering values; the block's
/// own pair holds its start on entry, and a tensor slot's starts afresh.
template <class T>
BlockRankings<T> rankLists(BlockWalk<T>& walk, const RowShares& shares) {
    BlockRankings<T> rankings;
    GroupValues& quantity = walk.results.quantity;
    const RowTally<T>& tally = walk.tally;
    if (walk.tensorElements)
        rankList(rankings.mises, walk.misesSource, tally.misesList, shares, quantity.engg);
    else
        rankList(rankings.lists, walk.rowSource, tally.rowList, shares, quantity.engg);
    if (!extract_field_components) return rankings;
    ComponentStatistics& components = walk.results.components;
    if (walk.type == odb_Enum::VECTOR)
        for (int c = 0; c < 3; ++c)
            rankList(rankings.lists, walk.componentSources[c], tally.componentLists[c], shares,
                     components.vector[c].engg);
    if (!walk.tensor) return rankings;
    for (int s = 0; s < kSlotCount; ++s) {
        components.tensor[s].engg = Extremes<double>();
        rankList(rankings.lists, walk.componentSources[s], tally.componentLists[s], shares,
                 components.tensor[s].engg);
    }
    return rankings;
}

/// The engineering values, after the last row: one more pass over the rows,
/// tile by tile, collects the keys of every list's two buckets, each share
/// on a worker, so that a tile's rows stay in cache while the lists take them.
template <class T>
void selectEngineering(BlockWalk<T>& walk, const RowShares& shares, StatisticsWorkers& workers) {
    BlockRankings<T> rankings = rankLists(walk, shares);
    if (rankings.collects())
        workers.run(shares.count, [&rankings, &shares](int share) {
            forEachTile(shares.begin(share), shares.end(share), [&rankings, share](int b, int e) {
                for (ListRanking<T>& ranking : rankings.lists) ranking.collect(share, b, e);
                for (ListRanking<float>& ranking : rankings.mises) ranking.collect(share, b, e);
            });
        });
    for (ListRanking<T>& ranking : rankings.lists) finishRanking(ranking);
    for (ListRanking<float>& ranking : rankings.mises) finishRanking(ranking);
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
    walk.elementBased = elements != 0 && block.hasElementLabels();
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
    walk.block = &block;
    walk.data = blockValues<T>(block);
}

/// The statistics of one block, the component statistics carried in from
/// before it where the block does not start them afresh.
template <class T>
BlockResults blockStatistics(const odb_FieldBulkData& block,
                             const odb_SequenceInvariant& validInvariants,
                             const ComponentStatistics& carried, StatisticsWorkers& workers) {
    BlockWalk<T> walk;
    walk.results.components = carried;
    describeWalk(walk, block, validInvariants);
    resetComponentStatistics(walk);
    takeArrays(walk, block);
    startTally(walk);
    takeLists(walk);
    const int buckets = walk.tally.countsAny() ? 1 << KeyHistogram<T>::kBits : 0;
    const RowShares shares(walk.rows, workers, buckets);
    walkRows(walk, shares, workers);

    // Mises values are single precision, so their engineering values start
    // from the single-precision sentinels whatever the block's precision.
    GroupValues& quantity = walk.results.quantity;
    quantity.engg = walk.tensorElements ? widened(Extremes<float>()) : widened(Extremes<T>());
    selectEngineering(walk, shares, workers);
    quantity.range =
        walk.misesOverride ? widened(walk.tally.misesRange) : widened(walk.tally.characteristic);
    ComponentStatistics& components = walk.results.components;
    for (int c = 0; c < 3; ++c) components.vector[c].range = walk.tally.vector[c];
    for (int s = 0; s < kSlotCount; ++s) components.tensor[s].range = walk.tally.tensor[s];
    return walk.results;
}

}  // namespace

void odbE_printBulkField(const odb_FieldBulkData& block,
                         const odb_SequenceInvariant& validInvariants, StatisticsWorkers& workers) {
    const ComponentStatistics carried = carriedComponentStatistics();
    if (block.precision() == odb_Enum::SINGLE_PRECISION)
        publishBlockResults(blockStatistics<float>(block, validInvariants, carried, workers));
    else
        publishBlockResults(blockStatistics<double>(block, validInvariants, carried, workers));
}

// The carried component statistics are read once before the block and every
// result is published once after it, on the calling thread.
void odbE_printBulkField(const odb_FieldBulkData& block, std::ostream& /*out*/,
                         odb_String /*stepName*/, int /*incrementNumber*/, odb_String /*fieldName*/,
                         const odb_SequenceInvariant& validInvariants, bool /*isComplex*/) {
    StatisticsWorkers workers;
    odbE_printBulkField(block, validInvariants, workers);
}
