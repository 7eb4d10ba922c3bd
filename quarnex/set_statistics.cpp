#include "set_statistics.h"

#include <vector>

#include "config.h"
#include "engineering.h"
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

/// Every statistic at its start value, the present slots from the labels.
SetStatistics startingStatistics(const odb_SequenceString& componentLabels) {
    SetStatistics set;
    set.dataType = odb_Enum::UNDEFINED_TYPE;
    set.quantity = kGroupStart;
    for (GroupValues& component : set.vector) component = kGroupStart;
    for (int s = 0; s < kSlotCount; ++s) {
        set.present[s] = false;
        set.tensorMaxima[s] = kGroupStart.max;
        set.tensorMinima[s] = kGroupStart.min;
    }
    markPresentSlots(componentLabels, set.present);
    return set;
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
void takeComponents(odb_Enum::odb_DataTypeEnum dataType, int slotsFilled, SetStatistics& set,
                    WorkingLists& lists) {
    if (dataType == odb_Enum::VECTOR) {
        const double components[3] = {vecXMax, vecYMax, vecZMax};
        for (int c = 0; c < 3; ++c) {
            lists.vector[c].push_back(components[c]);
            takeExtremes(components[c], set.vector[c].max, set.vector[c].min);
        }
        return;
    }
    for (int s = 0, filled = 0; s < kSlotCount && filled < slotsFilled; ++s) {
        if (!set.present[s]) continue;
        ++filled;
        const double component = *tensorCompPtr[s];
        lists.tensor[s].push_back(component);
        takeExtremes(component, set.tensorMaxima[s], set.tensorMinima[s]);
    }
}

/// The engineering values the flags ask for, ranked over the list's entries;
/// with rank 0 they are the plain extremes.
void selectEngineering(std::vector<double>& list, int p, double max, double min, double& enggMax,
                       double& enggMin) {
    const int count = static_cast<int>(list.size());
    engineeringValues(list.data(), count, p, {engg_min, engg_max, min, max}, enggMin, enggMax);
}

void selectAllEngineering(SetStatistics& set, WorkingLists& lists, int p) {
    GroupValues& quantity = set.quantity;
    selectEngineering(lists.quantity, p, quantity.max, quantity.min, quantity.enggMax,
                      quantity.enggMin);
    if (!extract_field_components) return;
    for (int c = 0; c < 3; ++c) {
        GroupValues& component = set.vector[c];
        selectEngineering(lists.vector[c], p, component.max, component.min, component.enggMax,
                          component.enggMin);
    }
    if (!isTensorKind(set.dataType)) return;
    for (int s = 0; s < kSlotCount; ++s)
        if (set.present[s])
            selectEngineering(lists.tensor[s], p, set.tensorMaxima[s], set.tensorMinima[s],
                              *tensorEnggMax[s], *tensorEnggMin[s]);
}

/// One pass over the set's values: every statistic of the set, the working
/// lists living only as long as this call.
SetStatistics accumulate(const odb_SequenceFieldValue& values,
                         const odb_SequenceString& componentLabels) {
    SetStatistics set = startingStatistics(componentLabels);
    for (int s = 0; s < kSlotCount; ++s) tensorCompPtr[s] = tensorMax[s];
    const int n = values.size();
    WorkingLists lists;
    reserveLists(lists, n, set.present);
    for (int k = 0; k < n; ++k) {
        const odb_FieldValue value = values.constGet(k);
        set.dataType = value.type();
        int slotsFilled = 0;
        const double q = odbE_printFieldValue(value, set.present, slotsFilled);
        lists.quantity.push_back(q);
        if (!leftOutOfExtremes(k, value)) takeExtremes(q, set.quantity.max, set.quantity.min);
        if (extract_field_components) takeComponents(set.dataType, slotsFilled, set, lists);
    }
    selectAllEngineering(set, lists, percentileRank(per, n));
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
