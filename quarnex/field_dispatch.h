#ifndef QUARNEX_FIELD_DISPATCH_H
#define QUARNEX_FIELD_DISPATCH_H

#include <ostream>

#include "odb.h"

/// Whether the configuration selects a field output with this description.
bool fieldIsSelected(const odb_String& description);
/// Hands a field output (or a set's subset) to the writer that fits the pass
/// ("ALL" or a set tag) and the mode.
void odbE_printField(odb_FieldOutput& field, std::ostream& out, odb_String stepName,
                     int incrementNumber, odb_String setTag, odb_String setSuffix);

#endif
