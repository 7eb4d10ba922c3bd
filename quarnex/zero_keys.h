#ifndef QUARNEX_ZERO_KEYS_H
#define QUARNEX_ZERO_KEYS_H

#include <ostream>

#include "odb.h"

/// The keys of a field output's statistics, each with the value 0, from its
/// metadata alone.
void writeZeroValuedKeys(odb_FieldOutput& field, std::ostream& out, odb_String stepName,
                         int incrementNumber, odb_String setTag, odb_String setSuffix);

#endif
