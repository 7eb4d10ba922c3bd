#include "invariants.h"

#include <cstddef>
#include <vector>

#include "config.h"
#include "engineering.h"
#include "odb_ValueRuns.h"
#include "result_lines.h"
#include "running_extremes.h"
#include "set_list.h"

const InvariantRow kInvariantTable[kInvariantCount] = {
    {odb_Enum::TRESCA, "tresca", &odb_FieldValue::tresca},
    {odb_Enum::PRESS, "press", &odb_FieldValue::press},
    {odb_Enum::INV3, "inv3", &odb_FieldValue::inv3},
    {odb_Enum::MAX_PRINCIPAL, "maxprincipal", &odb_FieldValue::maxPrincipal},
    {odb_Enum::MID_PRINCIPAL, "midprincipal", &odb_FieldValue::midPrincipal},
    {odb_Enum::MIN_PRINCIPAL, "minprincipal", &odb_FieldValue::minPrincipal},
    {odb_Enum::MAX_INPLANE_PRINCIPAL, "maxinplaneprincipal", &odb_FieldValue::maxInPlanePrincipal},
    {odb_Enum::MIN_INPLANE_PRINCIPAL, "mininplane_principal", &odb_FieldValue::minInPlanePrincipal},
    {odb_Enum::OUTOFPLANE_PRINCIPAL, "outofplane_principal", &odb_FieldValue::outOfPlanePrincipal},
};

bool isStressFieldName(const odb_String& fieldName) { return cleanName(fieldName) == "S"; }

namespace {

/// The statistics of invariant `index` over the set's values, run by run;
/// the invariants are floats. Engineering values are ranked only where a
/// value counted, so nothing but real values ever reaches a line.
GroupValues invariantStatistics(const std::vector<odb_ValueRun>& runs, int n, int index, int p) {
    GroupValues statistics;
    Extremes<double>& range = statistics.range;
    SetList list;
    if ((engg_min || engg_max) && p > 0) list.expect(n, true);
    std::vector<float> values;
    for (const odb_ValueRun& run : runs) {
        values.resize(static_cast<std::size_t>(run.size()));
        run.invariants(kInvariantTable[index].code, values.data());
        for (const float v : values) {
            range.enter(v);
            list.add(v);
        }
    }
    const EngineeringRequest request = {engg_min && !range.minAtStart(),
                                        engg_max && !range.maxAtStart(), range.min, range.max};
    list.select(p, request, statistics.engg.min, statistics.engg.max);
    return statistics;
}

}  // namespace

void odbE_printTensorInvariants(const odb_SequenceFieldValue& values, std::ostream& out,
                                const std::string& prefix, const odb_String& fieldName,
                                const odb_SequenceInvariant& validInvariants) {
    if (!tensor_invariants || !isStressFieldName(fieldName)) return;
    const int n = values.size();
    const int p = percentileRank(per, n);
    bool valid[kInvariantCount];
    for (int i = 0; i < kInvariantCount; ++i)
        valid[i] = validInvariants.isMember(kInvariantTable[i].code);
    const std::vector<odb_ValueRun> runs = odb_valueRuns(values);
    for (int i = 0; i < kInvariantCount; ++i) {
        if (!valid[i]) continue;
        const GroupValues statistics = invariantStatistics(runs, n, i, p);
        writeLineGroup(out, prefix, kInvariantTable[i].quantity, statistics,
                       GroupFilter::SkipStartValues);
    }
}
