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

/// What the whole model holds for one field output: its characteristic
/// quantity and each component, merged over the blocks that count.
struct WholeModel {
    GroupValues quantity = kGroupStart;
    GroupValues vector[3] = {kGroupStart, kGroupStart, kGroupStart};
    GroupValues tensor[kSlotCount] = {kGroupStart, kGroupStart, kGroupStart,
                                      kGroupStart, kGroupStart, kGroupStart};
    bool present[kSlotCount] = {};  // tensor slots that some block's labels name
};

/// Whether the blocks of spring elements stay out of the whole model: when
/// the first block holds springs and some block holds other elements. A field
/// output of springs alone counts them all.
bool leavesOutSprings(const odb_SequenceFieldBulkData& blocks) {
    if constexpr (!kHasSpringRule) return false;
    if (!isSpringElement(blocks[0].baseElementType())) return false;
    for (int index = 1; index < blocks.size(); ++index)
        if (!isSpringElement(blocks[index].baseElementType())) return true;
    return false;
}

/// Takes the results the block statistics left into the whole model.
void mergeBlock(WholeModel& whole) {
    mergeGroup(whole.quantity, {bulkmax, bulkmin, bulkEnggMax, bulkEnggMin});
    if (!extract_field_components) return;
    for (int c = 0; c < 3; ++c)
        mergeGroup(whole.vector[c],
                   {*vectorMax[c], *vectorMin[c], *vectorEnggMax[c], *vectorEnggMin[c]});
    for (int s = 0; s < kSlotCount; ++s)
        mergeGroup(whole.tensor[s],
                   {*tensorMax[s], *tensorMin[s], *tensorEnggMax[s], *tensorEnggMin[s]});
}

void writeTensorLines(std::ostream& out, const std::string& prefix, const WholeModel& whole) {
    writeLineGroup(out, prefix, kMisesName, whole.quantity);
    if (!extract_field_components) return;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (whole.present[slot]) writeLineGroup(out, prefix, kSlotNames[slot], whole.tensor[slot]);
}

void writeVectorLines(std::ostream& out, const std::string& prefix, const WholeModel& whole) {
    writeLineGroup(out, prefix, kMagnitudeName, whole.quantity);
    if (extract_field_components) writeVectorComponentLines(out, prefix, whole.vector);
}

}  // namespace

// The block statistics hand their results on through the process-wide values;
// they start afresh with each field output, and a block left out is not
// walked, so only the blocks that count reach the lines.
void odbE_printFieldBulkDataCon(const odb_SequenceFieldBulkData& blocks, std::ostream& out,
                                odb_String stepName, int incrementNumber, odb_String fieldName,
                                const odb_SequenceInvariant& validInvariants, bool isComplex) {
    const int count = blocks.size();
    if (count == 0) return;
    WholeModel whole;
    const bool withoutSprings = leavesOutSprings(blocks);
    if (extract_field_components) startComponentStatistics();
    odb_Enum::odb_DataTypeEnum linesType = odb_Enum::UNDEFINED_TYPE;
    for (int index = 0; index < count; ++index) {
        const odb_FieldBulkData& block = blocks[index];
        linesType = block.type();
        if (isTensorKind(linesType)) markPresentSlots(block.componentLabels(), whole.present);
        if (withoutSprings && isSpringElement(block.baseElementType())) continue;
        odbE_printBulkField(block, out, stepName, incrementNumber, fieldName, validInvariants,
                            isComplex);
        mergeBlock(whole);
    }

    const std::string prefix = fieldKeyPrefix(stepName, incrementNumber, odb_String(), fieldName);
    if (isTensorKind(linesType))
        writeTensorLines(out, prefix, whole);
    else if (linesType == odb_Enum::VECTOR)
        writeVectorLines(out, prefix, whole);
    else
        writeLineGroup(out, prefix, nullptr, whole.quantity);
}
