#include "set_statistics.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "config.h"
#include "engineering.h"
#include "field_types.h"
#include "field_value.h"
#include "invariants.h"
#include "odb_ValueRuns.h"
#include "release.h"
#include "running_extremes.h"
#include "set_lines.h"
#include "set_list.h"
#include "statistics_values.h"

namespace {

/// The working lists of one set pass. Each receives only the entries that a
/// value actually wrote, so a selection never ranks an entry nothing filled (a
/// value of another data type, a tensor value shorter than its labels).
struct WorkingLists {
    SetList quantity;
    SetList vector[3];
    SetList tensor[kSlotCount];
};

/// The working lists of every set pass, kept from set to set with their
/// memory; each pass starts them cleared.
WorkingLists& workingLists() {
    static thread_local WorkingLists lists;
    lists.quantity.clear();
    for (SetList& list : lists.vector) list.clear();
    for (SetList& list : lists.tensor) list.clear();
    return lists;
}

/// One set pass between its edges: the process-wide component values as it
/// found them, what the line writer gets, the components of the value last
/// extracted, and the working lists.
struct SetPass {
    ComponentStatistics carried;
    SetStatistics set;
    ValueComponents handBack;
    WorkingLists& lists = workingLists();
};

/// Every statistic at its start value, the present slots from the labels. The
/// pass carries on what the process-wide values hold: the components last
/// handed back (through tensorCompPtr, pointed at S11Max ... S23Max) and the
/// slots' engineering values, which only a tensor set's selection replaces.
void startPass(SetPass& pass, const odb_SequenceString& componentLabels) {
    for (int s = 0; s < kSlotCount; ++s) tensorCompPtr[s] = tensorMax[s];
    pass.carried = carriedComponentStatistics();
    const ComponentStatistics& carried = pass.carried;
    for (int c = 0; c < 3; ++c) pass.handBack.vector[c] = carried.vector[c].range.max;
    for (int s = 0; s < kSlotCount; ++s) {
        pass.set.tensor[s].engg = carried.tensor[s].engg;
        pass.handBack.tensor[s] = carried.tensor[s].range.max;
    }
    pass.handBack.slotsFilled = 0;
    markPresentSlots(componentLabels, pass.set.present);
}

/// What the pass leaves in the process-wide values: the components of its last
/// extraction in vecXMax ... and S11Max ..., the slots' engineering values in
/// S11EnggMax ... S23EnggMin.
void publishPass(const SetPass& pass) {
    ComponentStatistics published = pass.carried;
    for (int c = 0; c < 3; ++c) published.vector[c].range.max = pass.handBack.vector[c];
    for (int s = 0; s < kSlotCount; ++s) {
        published.tensor[s].range.max = pass.handBack.tensor[s];
        published.tensor[s].engg = pass.set.tensor[s].engg;
    }
    publishComponentStatistics(published);
}

/// Whether the pass hands back the components of a value of this type.
bool handsBackComponents(odb_Enum::odb_DataTypeEnum type) {
    return extract_field_components && (type == odb_Enum::VECTOR || isTensorKind(type));
}

/// The data position of each present slot in a tensor row of `width` values,
/// -1 where the row does not reach it: the k-th present slot in slot order
/// takes position k.
void slotPositions(const bool (&present)[kSlotCount], int width, int (&position)[kSlotCount]) {
    for (int s = 0, k = 0; s < kSlotCount; ++s) {
        position[s] = present[s] && k < width ? k : -1;
        if (present[s]) ++k;
    }
}

bool isDouble(const odb_ValueRun& run) { return run.precision() != odb_Enum::SINGLE_PRECISION; }

/// Whether the run's components reach the lists as doubles that are no
/// widened floats; older releases read every component as a float.
bool componentsInDouble(const odb_ValueRun& run) {
    return kReadsComponentsInTheirPrecision && isDouble(run);
}

/// How many entries each list will receive from the runs, and whether every
/// one of them is a float widened.
struct ListPlan {
    int count = 0;
    bool singles = true;

    void take(const odb_ValueRun& run, bool inDouble) {
        count += run.size();
        singles = singles && !inDouble;
    }
};

/// Each list expects exactly the entries the runs will give it, so a long
/// list fills its histogram as it is filled. Lists take entries only where a
/// selection ranks them, with an engineering value asked for at a rank above
/// 0: at rank 0 any list ranks as the plain extremes, as an empty one does.
void expectEntries(SetPass& pass, const std::vector<odb_ValueRun>& runs, int p) {
    if (!(engg_min || engg_max) || p == 0) return;
    ListPlan quantity, vector, slots[kSlotCount];
    for (const odb_ValueRun& run : runs) {
        const odb_Enum::odb_DataTypeEnum type = run.type();
        // Magnitudes and Mises values are floats, other types give 0.0.
        quantity.take(run, type == odb_Enum::SCALAR && isDouble(run));
        if (type == odb_Enum::VECTOR) vector.take(run, componentsInDouble(run));
        if (!isTensorKind(type)) continue;
        int position[kSlotCount];
        slotPositions(pass.set.present, run.width(), position);
        for (int s = 0; s < kSlotCount; ++s)
            if (position[s] >= 0) slots[s].take(run, componentsInDouble(run));
    }
    WorkingLists& lists = pass.lists;
    lists.quantity.expect(quantity.count, quantity.singles);
    if (!extract_field_components) return;
    for (SetList& list : lists.vector) list.expect(vector.count, vector.singles);
    for (int s = 0; s < kSlotCount; ++s)
        if (slots[s].count > 0) lists.tensor[s].expect(slots[s].count, slots[s].singles);
}

/// Hands enter(i, q) the characteristic quantity q of each value i of the
/// run, in order, as odbE_printFieldValue gives it: a scalar's first datum, a
/// vector's magnitude, a tensor's Mises value, 0.0 for any other type. Reads
/// only what the type needs.
template <class Enter>
void forEachQuantity(const odb_ValueRun& run, Enter enter) {
    const int n = run.size();
    const int* rows = run.rows();
    const odb_Enum::odb_DataTypeEnum type = run.type();
    if (type == odb_Enum::SCALAR) {
        const int width = run.width();
        withData(run, [&](const auto* data) {
            for (int i = 0; i < n; ++i) enter(i, datumOrZero(rowOf(data, rows[i], width), 0));
        });
    } else if (type == odb_Enum::VECTOR) {
        std::vector<float> magnitudes(static_cast<std::size_t>(n));
        run.magnitudes(magnitudes.data());
        for (int i = 0; i < n; ++i) enter(i, magnitudes[i]);
    } else if (isTensorKind(type)) {
        const float* mises = run.mises();
        for (int i = 0; i < n; ++i) enter(i, mises[rows[i]]);
    } else {
        for (int i = 0; i < n; ++i) enter(i, 0.0);
    }
}

/// Value 0 on a spring element stays out of the set's extremes; it is still
/// ranked for the engineering values.
bool leftOutOfExtremes(int k, const odb_ValueRun& run) {
    if constexpr (kHasSpringRule)
        return k == 0 && isSpringElement(run.baseElementType());
    else
        return false;
}

/// Values of a run a set pass takes in one go: a tile of each list's entries
/// stays in cache while its list and extremes take it.
constexpr int kTileValues = 512;

/// The run's quantities into the quantity list and extremes; `first` is the
/// sequence's index of the run's first value.
void enterQuantities(const odb_ValueRun& run, int first, SetPass& pass) {
    const bool firstLeftOut = leftOutOfExtremes(first, run);
    double tile[kTileValues];
    int filled = 0;
    forEachQuantity(run, [&](int i, double q) {
        tile[filled++] = q;
        if (i != 0 || !firstLeftOut) pass.set.quantity.range.enter(q);
        if (filled < kTileValues) return;
        pass.lists.quantity.add(tile, filled);
        filled = 0;
    });
    pass.lists.quantity.add(tile, filled);
}

/// Data positions[0..count) of the run's values [begin, end) into
/// tile[j][0, end - begin), in the data's precision (each widens exactly
/// where it enters): each row is read once for all its positions.
template <class T>
void gatherPositions(const odb_ValueRun& run, const T* data, const int* positions, int count,
                     int begin, int end, T (*tile)[kTileValues]) {
    const int* rows = run.rows();
    const int width = run.width();
    for (int i = begin; i < end; ++i) {
        const auto row = rowOf(data, rows[i], width);
        for (int j = 0; j < count; ++j)
            tile[j][i - begin] = static_cast<T>(datumOrZero(row, positions[j]));
    }
}

/// The components a run's values give, each with its list and extremes: a
/// vector value's three, a tensor value's present slots the row reaches.
struct ComponentTargets {
    int count = 0;
    int positions[kSlotCount];
    SetList* lists[kSlotCount];
    Extremes<double>* ranges[kSlotCount];

    void add(int position, SetList& list, Extremes<double>& range) {
        positions[count] = position;
        lists[count] = &list;
        ranges[count++] = &range;
    }
};

ComponentTargets componentTargets(const odb_ValueRun& run, SetPass& pass) {
    ComponentTargets targets;
    SetStatistics& set = pass.set;
    if (run.type() == odb_Enum::VECTOR) {
        for (int c = 0; c < 3; ++c) targets.add(c, pass.lists.vector[c], set.vector[c].range);
        return targets;
    }
    int position[kSlotCount];
    slotPositions(set.present, run.width(), position);
    for (int s = 0; s < kSlotCount; ++s)
        if (position[s] >= 0) targets.add(position[s], pass.lists.tensor[s], set.tensor[s].range);
    return targets;
}

/// The components of the run's values, list by list from the run's arrays,
/// a tile of values at a time. The last value's components are handed back,
/// as each extraction does.
void enterComponents(const odb_ValueRun& run, SetPass& pass) {
    const odb_Enum::odb_DataTypeEnum type = run.type();
    if (!handsBackComponents(type)) return;
    const ComponentTargets targets = componentTargets(run, pass);
    withComponentData(run, [&](const auto* data) {
        std::remove_const_t<std::remove_pointer_t<decltype(data)>> tile[kSlotCount][kTileValues];
        for (int begin = 0; begin < run.size(); begin += kTileValues) {
            const int end = std::min(run.size(), begin + kTileValues);
            gatherPositions(run, data, targets.positions, targets.count, begin, end, tile);
            for (int j = 0; j < targets.count; ++j)
                enterTile(tile[j], end - begin, *targets.lists[j], *targets.ranges[j]);
        }
        const auto last = rowOf(data, run.rows()[run.size() - 1], run.width());
        if (type == odb_Enum::VECTOR)
            handBackVector(last, pass.handBack);
        else
            handBackTensor(last, pass.set.present, pass.handBack);
    });
}

/// The engineering values the flags ask for, ranked over the list's entries;
/// with rank 0 they are the plain extremes.
void selectEngineering(const SetList& list, int p, GroupValues& group) {
    list.select(p, {engg_min, engg_max, group.range.min, group.range.max}, group.engg.min,
                group.engg.max);
}

void selectAllEngineering(SetStatistics& set, const WorkingLists& lists, int p) {
    selectEngineering(lists.quantity, p, set.quantity);
    if (!extract_field_components) return;
    for (int c = 0; c < 3; ++c) selectEngineering(lists.vector[c], p, set.vector[c]);
    if (!isTensorKind(set.dataType)) return;
    for (int s = 0; s < kSlotCount; ++s)
        if (set.present[s]) selectEngineering(lists.tensor[s], p, set.tensor[s]);
}

/// One pass over the set's values, run by run from the blocks' arrays: every
/// statistic of the set.
SetStatistics accumulate(const std::vector<odb_ValueRun>& runs, int n,
                         const odb_SequenceString& componentLabels) {
    SetPass pass;
    startPass(pass, componentLabels);
    const int p = percentileRank(per, n);
    expectEntries(pass, runs, p);
    int first = 0;
    for (const odb_ValueRun& run : runs) {
        pass.set.dataType = run.type();
        enterQuantities(run, first, pass);
        enterComponents(run, pass);
        first += run.size();
    }
    selectAllEngineering(pass.set, pass.lists, p);
    publishPass(pass);
    return pass.set;
}

}  // namespace

void odbE_printFieldValueCon(const odb_SequenceFieldValue& values, std::ostream& out,
                             odb_String stepName, int incrementNumber,
                             [[maybe_unused]] odb_String setTag, odb_String setSuffix,
                             odb_String fieldName, const odb_SequenceInvariant& validInvariants,
                             const odb_SequenceString& componentLabels) {
    const std::vector<odb_ValueRun> runs = odb_valueRuns(values);
    const SetStatistics set = accumulate(runs, values.size(), componentLabels);
    const std::string prefix = fieldKeyPrefix(stepName, incrementNumber, setSuffix, fieldName);
    writeSetLines(out, prefix, set);
    odbE_printTensorInvariants(runs, values.size(), out, prefix, fieldName, validInvariants);
}
