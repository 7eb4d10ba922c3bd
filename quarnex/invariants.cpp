#include "invariants.h"

#include <algorithm>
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

/// Values of a run whose invariants are computed in one go, all of them
/// before the next values.
constexpr int kTileValues = 512;

/// The invariants one set pass computes: those the field output offers, in
/// table order, with their statistics.
struct InvariantPass {
    int count = 0;
    int row[kInvariantCount];  // in kInvariantTable
    odb_Enum::odb_InvariantEnum codes[kInvariantCount];
    GroupValues statistics[kInvariantCount];
};

InvariantPass offeredInvariants(const odb_SequenceInvariant& validInvariants) {
    InvariantPass pass;
    for (int i = 0; i < kInvariantCount; ++i) {
        if (!validInvariants.isMember(kInvariantTable[i].code)) continue;
        pass.row[pass.count] = i;
        pass.codes[pass.count++] = kInvariantTable[i].code;
    }
    return pass;
}

/// One working list per invariant, kept from set to set with their memory.
SetList* workingLists() {
    static thread_local SetList lists[kInvariantCount];
    return lists;
}

/// Every invariant of the pass over the set's values, run by run and tile by
/// tile; the invariants are floats. Engineering values are ranked only where
/// a value counted, so nothing but real values ever reaches a line.
void accumulate(InvariantPass& pass, const std::vector<odb_ValueRun>& runs, int n, int p) {
    SetList* lists = workingLists();
    for (int k = 0; k < pass.count; ++k) {
        lists[k].clear();
        if ((engg_min || engg_max) && p > 0) lists[k].expect(n, true);
    }
    float tile[kInvariantCount][kTileValues];
    float* out[kInvariantCount];
    for (int k = 0; k < kInvariantCount; ++k) out[k] = tile[k];
    for (const odb_ValueRun& run : runs)
        for (int begin = 0; begin < run.size(); begin += kTileValues) {
            const int end = std::min(run.size(), begin + kTileValues);
            run.invariants(pass.codes, pass.count, begin, end, out);
            for (int k = 0; k < pass.count; ++k)
                enterTile(tile[k], end - begin, lists[k], pass.statistics[k].range);
        }
    for (int k = 0; k < pass.count; ++k) {
        GroupValues& statistics = pass.statistics[k];
        const Extremes<double>& range = statistics.range;
        const EngineeringRequest request = {engg_min && !range.minAtStart(),
                                            engg_max && !range.maxAtStart(), range.min, range.max};
        lists[k].select(p, request, statistics.engg.min, statistics.engg.max);
    }
}

}  // namespace

void odbE_printTensorInvariants(const std::vector<odb_ValueRun>& runs, int n, std::ostream& out,
                                const std::string& prefix, const odb_String& fieldName,
                                const odb_SequenceInvariant& validInvariants) {
    if (!tensor_invariants || !isStressFieldName(fieldName)) return;
    InvariantPass pass = offeredInvariants(validInvariants);
    accumulate(pass, runs, n, percentileRank(per, n));
    for (int k = 0; k < pass.count; ++k)
        writeLineGroup(out, prefix, kInvariantTable[pass.row[k]].quantity, pass.statistics[k],
                       GroupFilter::SkipStartValues);
}
