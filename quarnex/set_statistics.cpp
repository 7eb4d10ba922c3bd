#include "set_statistics.h"

#include <vector>

#include "config.h"
#include "engineering.h"
#include "field_types.h"
#include "field_value.h"
#include "invariants.h"
#include "release.h"
#include "running_extremes.h"
#include "set_lines.h"
#include "statistics_values.h"

namespace {

/// The working lists of one set pass. Each holds only the entries that a value
/// actually wrote, so a selection never ranks an entry nothing filled (a value
/// of another data type, a tensor value shorter than its labels).
struct WorkingLists {
    std::vector<double> quantity;
    std::vector<double> vector[3];
    std::vector<double> tensor[kSlotCount];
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

/// Every list is taken once, at its full length, so the value loop never allocates.
void reserveLists(WorkingLists& lists, int n, const bool (&present)[kSlotCount]) {
    lists.quantity.reserve(n);
    if (!extract_field_components) return;
    for (std::vector<double>& list : lists.vector) list.reserve(n);
    for (int s = 0; s < kSlotCount; ++s)
        if (present[s]) lists.tensor[s].reserve(n);
}

/// Value 0 on a spring element stays out of the set's extremes; it is still
/// ranked for the engineering values.
bool leftOutOfExtremes(int k, const odb_FieldValue& value) {
    if constexpr (kHasSpringRule)
        return k == 0 && isSpringElement(value.baseElementType());
    else
        return false;
}

/// Takes the components that the last extraction handed back: a vector
/// value's three, a tensor value's first `slotsFilled` present slots.
void takeComponents(odb_Enum::odb_DataTypeEnum dataType, SetPass& pass) {
    SetStatistics& set = pass.set;
    const ValueComponents& handBack = pass.handBack;
    if (dataType == odb_Enum::VECTOR) {
        for (int c = 0; c < 3; ++c) {
            pass.lists.vector[c].push_back(handBack.vector[c]);
            set.vector[c].range.enter(handBack.vector[c]);
        }
        return;
    }
    for (int s = 0, filled = 0; s < kSlotCount && filled < handBack.slotsFilled; ++s) {
        if (!set.present[s]) continue;
        ++filled;
        pass.lists.tensor[s].push_back(handBack.tensor[s]);
        set.tensor[s].range.enter(handBack.tensor[s]);
    }
}

/// The engineering values the flags ask for, ranked over the list's entries;
/// with rank 0 they are the plain extremes.
void selectEngineering(std::vector<double>& list, int p, GroupValues& group) {
    const int count = static_cast<int>(list.size());
    engineeringValues(list.data(), count, p, {engg_min, engg_max, group.range.min, group.range.max},
                      group.engg.min, group.engg.max);
}

void selectAllEngineering(SetStatistics& set, WorkingLists& lists, int p) {
    selectEngineering(lists.quantity, p, set.quantity);
    if (!extract_field_components) return;
    for (int c = 0; c < 3; ++c) selectEngineering(lists.vector[c], p, set.vector[c]);
    if (!isTensorKind(set.dataType)) return;
    for (int s = 0; s < kSlotCount; ++s)
        if (set.present[s]) selectEngineering(lists.tensor[s], p, set.tensor[s]);
}

/// One pass over the set's values: every statistic of the set, the working
/// lists living only as long as this call.
SetStatistics accumulate(const odb_SequenceFieldValue& values,
                         const odb_SequenceString& componentLabels) {
    SetPass pass;
    startPass(pass, componentLabels);
    SetStatistics& set = pass.set;
    const int n = values.size();
    reserveLists(pass.lists, n, set.present);
    for (int k = 0; k < n; ++k) {
        const odb_FieldValue value = values.constGet(k);
        set.dataType = value.type();
        const double q = odbE_printFieldValue(value, set.present, pass.handBack);
        pass.lists.quantity.push_back(q);
        if (!leftOutOfExtremes(k, value)) set.quantity.range.enter(q);
        if (extract_field_components) takeComponents(set.dataType, pass);
    }
    selectAllEngineering(set, pass.lists, percentileRank(per, n));
    publishPass(pass);
    return set;
}

}  // namespace

void odbE_printFieldValueCon(const odb_SequenceFieldValue& values, std::ostream& out,
                             odb_String stepName, int incrementNumber,
                             [[maybe_unused]] odb_String setTag, odb_String setSuffix,
                             odb_String fieldName, const odb_SequenceInvariant& validInvariants,
                             const odb_SequenceString& componentLabels) {
    const SetStatistics set = accumulate(values, componentLabels);
    const std::string prefix = fieldKeyPrefix(stepName, incrementNumber, setSuffix, fieldName);
    writeSetLines(out, prefix, set);
    odbE_printTensorInvariants(values, out, prefix, fieldName, validInvariants);
}
