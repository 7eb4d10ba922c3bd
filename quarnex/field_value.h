#ifndef QUARNEX_FIELD_VALUE_H
#define QUARNEX_FIELD_VALUE_H

#include "component_slots.h"
#include "odb.h"

/// The characteristic quantity of a value; with component statistics on, its
/// components into vecXMax.. or through tensorCompPtr.
double odbE_printFieldValue(const odb_FieldValue& value, const bool (&present)[kSlotCount]);
/// The same; `slotsFilled` tells how many present slots, counted in slot order,
/// the value's data reached (0 unless tensor components were handed back).
/// A vector component that the data lacks is handed back as 0.0.
double odbE_printFieldValue(const odb_FieldValue& value, const bool (&present)[kSlotCount],
                            int& slotsFilled);
/// Invariant `index` 0 to 8 of a value, -DBL_MAX for any other index.
double odbE_getTensorValue(const odb_FieldValue& value, int index);

/// Whether a data type is one of the tensor kinds, codes 5 to 9.
bool isTensorKind(odb_Enum::odb_DataTypeEnum dataType);

#endif
