#ifndef QUARNEX_WHOLE_MODEL_H
#define QUARNEX_WHOLE_MODEL_H

#include <ostream>

#include "odb.h"

/// The whole-model lines of one field output in one frame, from its blocks.
void odbE_printFieldBulkDataCon(const odb_SequenceFieldBulkData& blocks, std::ostream& out,
                                odb_String stepName, int incrementNumber, odb_String fieldName,
                                const odb_SequenceInvariant& validInvariants, bool isComplex);

#endif
