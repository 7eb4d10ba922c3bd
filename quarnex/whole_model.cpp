#include "whole_model.h"

#include <string>

#include "bulk_statistics.h"
#include "component_slots.h"
#include "config.h"
#include "field_value.h"
#include "release.h"
#include "result_lines.h"
#include "running_extremes.h"
#include "statistics_values.h"

namespace {

/// Whether every block starts the whole-model values afresh, so that the
/// last block alone counts: fields whose first block holds spring elements.
bool restartsAtEachBlock(const odb_FieldBulkData& first) {
    if constexpr (kHasSpringRule)
        return isSpringElement(first.baseElementType());
    else
        return false;
}

/// Takes one block's results into the whole-model values; strict tests, so a
/// result that is not a number changes nothing.
void mergeBlockResults(GroupValues& whole) {
    if (bulkmax > whole.max) whole.max = bulkmax;
    if (bulkmin < whole.min) whole.min = bulkmin;
    if (bulkEnggMax > whole.enggMax) whole.enggMax = bulkEnggMax;
    if (bulkEnggMin < whole.enggMin) whole.enggMin = bulkEnggMin;
}

/// The component statistics as the blocks left them, in slot order.
GroupValues slotValues(int slot) {
    return {*tensorMax[slot], *tensorMin[slot], *tensorEnggMax[slot], *tensorEnggMin[slot]};
}

void writeTensorLines(std::ostream& out, const std::string& prefix, const GroupValues& whole,
                      const bool (&present)[kSlotCount]) {
    writeLineGroup(out, prefix, kMisesName, whole);
    if (!extract_field_components) return;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (present[slot]) writeLineGroup(out, prefix, kSlotNames[slot], slotValues(slot));
}

void writeVectorLines(std::ostream& out, const std::string& prefix, const GroupValues& whole) {
    writeLineGroup(out, prefix, kMagnitudeName, whole);
    if (!extract_field_components) return;
    const GroupValues components[3] = {{vecXMax, vecXMin, vecXEnggMax, vecXEnggMin},
                                       {vecYMax, vecYMin, vecYEnggMax, vecYEnggMin},
                                       {vecZMax, vecZMin, vecZEnggMax, vecZEnggMin}};
    writeVectorComponentLines(out, prefix, components);
}

}  // namespace

void odbE_printFieldBulkDataCon(const odb_SequenceFieldBulkData& blocks, std::ostream& out,
                                odb_String stepName, int incrementNumber, odb_String fieldName,
                                const odb_SequenceInvariant& validInvariants, bool isComplex) {
    const int count = blocks.size();
    if (count == 0) return;
    GroupValues whole = kGroupStart;
    bool present[kSlotCount] = {};
    const bool restarts = restartsAtEachBlock(blocks[0]);
    if (extract_field_components) resetVectorExtremes();
    odb_Enum::odb_DataTypeEnum linesType = odb_Enum::UNDEFINED_TYPE;
    for (int index = 0; index < count; ++index) {
        const odb_FieldBulkData& block = blocks[index];
        if (restarts) whole = kGroupStart;
        linesType = block.type();
        odbE_printBulkField(block, out, stepName, incrementNumber, fieldName, validInvariants,
                            isComplex);
        mergeBlockResults(whole);
        if (isTensorKind(linesType)) markPresentSlots(block.componentLabels(), present);
    }

    const std::string prefix = fieldKeyPrefix(stepName, incrementNumber, odb_String(), fieldName);
    if (isTensorKind(linesType))
        writeTensorLines(out, prefix, whole, present);
    else if (linesType == odb_Enum::VECTOR)
        writeVectorLines(out, prefix, whole);
    else
        writeLineGroup(out, prefix, nullptr, whole);
}
