#ifndef QUARNEX_FIELD_VALUE_H
#define QUARNEX_FIELD_VALUE_H

#include "component_slots.h"
#include "odb.h"

/// The components one extraction hands back: a vector value's three (0.0
/// where its data ends first), a tensor value's present slots, the k-th present
/// slot in slot order from data position k. Slots the data does not reach keep
/// what they held.
struct ValueComponents {
    double vector[3];
    double tensor[kSlotCount];
    int slotsFilled;  // present slots, counted in slot order, the data reached
};

/// The characteristic quantity of a value; with component statistics on, its
/// components into `components` (slotsFilled 0 unless tensor components were
/// handed back).
double odbE_printFieldValue(const odb_FieldValue& value, const bool (&present)[kSlotCount],
                            ValueComponents& components);
/// Invariant `index` 0 to 8 of a value, -DBL_MAX for any other index.
double odbE_getTensorValue(const odb_FieldValue& value, int index);

#endif
