#ifndef QUARNEX_SET_STATISTICS_H
#define QUARNEX_SET_STATISTICS_H

#include <ostream>

#include "odb.h"

/// The lines of one field output over one set: accumulation, the lines by data
/// type, then the stress invariants.
void odbE_printFieldValueCon(const odb_SequenceFieldValue& values, std::ostream& out,
                             odb_String stepName, int incrementNumber, odb_String setTag,
                             odb_String setSuffix, odb_String fieldName,
                             const odb_SequenceInvariant& validInvariants,
                             const odb_SequenceString& componentLabels);

#endif
