/*
 * Reduces one field value to a single number: a scalar's datum, a vector's magnitude or a tensor's
 * Mises value. With extraction on, it also copies the value's components out. A second function
 * reads invariants by table index.
 */
#include "field_value.h"

#include <cfloat>

#include "config.h"
#include "field_types.h"
#include "invariants.h"

double odbE_printFieldValue(const odb_FieldValue& value, const bool (&present)[kSlotCount],
                            ValueComponents& components) {
    // The count is reset first, so scalars and vectors report 0 slots.
    components.slotsFilled = 0;
    const odb_Enum::odb_DataTypeEnum type = value.type();
    if (type == odb_Enum::SCALAR)
        return withData(value, [](const auto& data) { return datumOrZero(data, 0); });
    if (type == odb_Enum::VECTOR) {
        if (extract_field_components)
            withComponentData(value, [&](const auto& data) { handBackVector(data, components); });
        return value.magnitude();
    }
    if (isTensorKind(type)) {
        if (extract_field_components)
            components.slotsFilled = withComponentData(
                value, [&](const auto& data) { return handBackTensor(data, present, components); });
        return value.mises();
    }
    // Any other data type counts as 0.0.
    return 0.0;
}

double odbE_getTensorValue(const odb_FieldValue& value, int index) {
    // The unsigned cast also rejects negative indexes; -1 becomes huge.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kInvariantCount)) return -DBL_MAX;
    return (value.*kInvariantTable[index].accessor)();
}
