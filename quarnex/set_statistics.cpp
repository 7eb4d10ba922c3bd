#include "set_statistics.h"

#include <cstddef>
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

/// One set pass between its edges: the process-wide component values as it
/// found them, what the line writer gets, the components of the value last
/// extracted, and the working lists.
struct SetPass {
    ComponentStatistics carried;
    SetStatistics set;
    ValueComponents handBack;
    WorkingLists lists;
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

/// How many present slots, in slot order, a tensor row of `width` values
/// reaches: the k-th present slot takes data position k.
void slotsReached(const bool (&present)[kSlotCount], int width, bool (&reached)[kSlotCount]) {
    for (int s = 0, k = 0; s < kSlotCount; ++s) {
        reached[s] = present[s] && k < width;
        if (present[s]) ++k;
    }
}

/// Each list expects exactly the entries the runs will give it, so a long
/// list fills its histogram as it is filled. Lists take entries only where a
/// selection ranks them, with an engineering value asked for at a rank above
/// 0: at rank 0 any list ranks as the plain extremes, as an empty one does.
void expectEntries(SetPass& pass, const std::vector<odb_ValueRun>& runs, int n, int p) {
    WorkingLists& lists = pass.lists;
    if (!(engg_min || engg_max) || p == 0) return;
    lists.quantity.expect(n);
    if (!extract_field_components) return;
    int vectors = 0;
    int slots[kSlotCount] = {};
    for (const odb_ValueRun& run : runs) {
        if (run.type() == odb_Enum::VECTOR) vectors += run.size();
        if (!isTensorKind(run.type())) continue;
        bool reached[kSlotCount];
        slotsReached(pass.set.present, run.width(), reached);
        for (int s = 0; s < kSlotCount; ++s)
            if (reached[s]) slots[s] += run.size();
    }
    for (SetList& list : lists.vector) list.expect(vectors);
    for (int s = 0; s < kSlotCount; ++s)
        if (slots[s] > 0) lists.tensor[s].expect(slots[s]);
}

/// The characteristic quantity of each value of the run, as
/// odbE_printFieldValue gives it: a scalar's first datum, a vector's
/// magnitude, a tensor's Mises value, 0.0 for any other type. Reads only
/// what the type needs.
void runQuantities(const odb_ValueRun& run, std::vector<double>& quantities) {
    const int n = run.size();
    const int* rows = run.rows();
    const odb_Enum::odb_DataTypeEnum type = run.type();
    quantities.assign(static_cast<std::size_t>(n), 0.0);
    if (type == odb_Enum::SCALAR) {
        const int width = run.width();
        withData(run, [&](const auto* data) {
            for (int i = 0; i < n; ++i) quantities[i] = datumOrZero(rowOf(data, rows[i], width), 0);
        });
    } else if (type == odb_Enum::VECTOR) {
        std::vector<float> magnitudes(static_cast<std::size_t>(n));
        run.magnitudes(magnitudes.data());
        for (int i = 0; i < n; ++i) quantities[i] = magnitudes[i];
    } else if (isTensorKind(type)) {
        const float* mises = run.mises();
        for (int i = 0; i < n; ++i) quantities[i] = mises[rows[i]];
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

/// The run's quantities into the quantity list and extremes; `first` is the
/// sequence's index of the run's first value.
void enterQuantities(const odb_ValueRun& run, int first, SetPass& pass,
                     std::vector<double>& quantities) {
    runQuantities(run, quantities);
    for (int i = 0; i < run.size(); ++i) {
        pass.lists.quantity.add(quantities[i]);
        if (!leftOutOfExtremes(first + i, run)) pass.set.quantity.range.enter(quantities[i]);
    }
}

/// Takes the components that the last extraction handed back: a vector
/// value's three, a tensor value's first `slotsFilled` present slots.
void takeComponents(odb_Enum::odb_DataTypeEnum dataType, SetPass& pass) {
    SetStatistics& set = pass.set;
    const ValueComponents& handBack = pass.handBack;
    if (dataType == odb_Enum::VECTOR) {
        for (int c = 0; c < 3; ++c) {
            pass.lists.vector[c].add(handBack.vector[c]);
            set.vector[c].range.enter(handBack.vector[c]);
        }
        return;
    }
    for (int s = 0, filled = 0; s < kSlotCount && filled < handBack.slotsFilled; ++s) {
        if (!set.present[s]) continue;
        ++filled;
        pass.lists.tensor[s].add(handBack.tensor[s]);
        set.tensor[s].range.enter(handBack.tensor[s]);
    }
}

/// Each value's components, row by row from the run's arrays, handed back
/// and taken as odbE_printFieldValue and the value loop did.
void enterComponents(const odb_ValueRun& run, SetPass& pass) {
    const odb_Enum::odb_DataTypeEnum type = run.type();
    if (!handsBackComponents(type)) return;
    const int* rows = run.rows();
    const int width = run.width();
    withComponentData(run, [&](const auto* data) {
        for (int i = 0; i < run.size(); ++i) {
            const auto row = rowOf(data, rows[i], width);
            pass.handBack.slotsFilled = 0;
            if (type == odb_Enum::VECTOR)
                handBackVector(row, pass.handBack);
            else
                pass.handBack.slotsFilled = handBackTensor(row, pass.set.present, pass.handBack);
            takeComponents(type, pass);
        }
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
/// statistic of the set, the working lists living only as long as this call.
SetStatistics accumulate(const std::vector<odb_ValueRun>& runs, int n,
                         const odb_SequenceString& componentLabels) {
    SetPass pass;
    startPass(pass, componentLabels);
    const int p = percentileRank(per, n);
    expectEntries(pass, runs, n, p);
    std::vector<double> quantities;
    int first = 0;
    for (const odb_ValueRun& run : runs) {
        pass.set.dataType = run.type();
        enterQuantities(run, first, pass, quantities);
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
    odbE_printTensorInvariants(values, out, prefix, fieldName, validInvariants);
}
