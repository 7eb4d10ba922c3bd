#include "zero_keys.h"

#include <string>

#include "component_slots.h"
#include "config.h"
#include "field_types.h"
#include "invariants.h"
#include "result_lines.h"
#include "set_tags.h"

namespace {

/// The invariant groups a set pass of the stress field gets: every valid one,
/// in table order.
void writeZeroInvariantGroups(std::ostream& out, const std::string& prefix,
                              const odb_SequenceInvariant& valid) {
    for (const InvariantRow& row : kInvariantTable)
        if (valid.isMember(row.code)) writeZeroLineGroup(out, prefix, row.quantity);
}

}  // namespace

void writeZeroValuedKeys(odb_FieldOutput& field, std::ostream& out, odb_String stepName,
                         int incrementNumber, odb_String setTag, odb_String setSuffix) {
    odb_SequenceFieldBulkData blocks = field.bulkDataBlocks();
    if (blocks.size() == 0) return;
    // The first block stands for the field: later blocks never change its keys.
    odb_Enum::odb_DataTypeEnum type = blocks.constGet(0).type();
    bool setPass = !isWholeModelPass(setTag);
    odb_String fieldName = field.name();
    std::string prefix =
        fieldKeyPrefix(stepName, incrementNumber, setPass ? setSuffix : odb_String(), fieldName);
    if (setPass && tensor_invariants && isStressFieldName(fieldName))
        writeZeroInvariantGroups(out, prefix, field.validInvariants());
    bool present[kSlotCount] = {};
    if (extract_field_components && isTensorKind(type))
        markPresentSlots(field.componentLabels(), present);
    writeZeroFieldLines(out, prefix, lineFormOf(type), present);
}
