#include "whole_model.h"

#include "bulk_statistics.h"
#include "component_slots.h"
#include "config.h"
#include "field_types.h"
#include "release.h"
#include "result_lines.h"
#include "running_extremes.h"
#include "statistics_values.h"
#include "statistics_workers.h"

namespace {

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

/// Takes a block's results into the whole model.
void mergeBlock(FieldLines& whole, const BlockResults& block) {
    mergeGroup(whole.quantity, block.quantity);
    if (!extract_field_components) return;
    for (int c = 0; c < 3; ++c) mergeGroup(whole.vector[c], block.components.vector[c]);
    for (int s = 0; s < kSlotCount; ++s) mergeGroup(whole.tensor[s], block.components.tensor[s]);
}

}  // namespace

// The block statistics hand their results on through the process-wide values;
// they start afresh with each field output, and a block left out is not
// walked, so only the blocks that count reach the lines. The blocks' workers
// are the process's: their threads stay for the field outputs that follow
// and end before anything forks.
void odbE_printFieldBulkDataCon(const odb_SequenceFieldBulkData& blocks, std::ostream& out,
                                odb_String stepName, int incrementNumber, odb_String fieldName,
                                const odb_SequenceInvariant& validInvariants, bool /*isComplex*/) {
    const int count = blocks.size();
    if (count == 0) return;
    FieldLines whole;
    StatisticsWorkers& workers = sharedStatisticsWorkers();
    const bool withoutSprings = leavesOutSprings(blocks);
    if (extract_field_components) startComponentStatistics();
    odb_Enum::odb_DataTypeEnum linesType = odb_Enum::UNDEFINED_TYPE;
    for (int index = 0; index < count; ++index) {
        const odb_FieldBulkData& block = blocks[index];
        linesType = block.type();
        if (isTensorKind(linesType)) markPresentSlots(block.componentLabels(), whole.present);
        if (withoutSprings && isSpringElement(block.baseElementType())) continue;
        odbE_printBulkField(block, validInvariants, workers);
        mergeBlock(whole, publishedBlockResults());
    }

    whole.form = lineFormOf(linesType);
    writeFieldLines(out, fieldKeyPrefix(stepName, incrementNumber, odb_String(), fieldName), whole);
}
