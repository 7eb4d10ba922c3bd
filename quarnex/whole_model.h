#ifndef QUARNEX_WHOLE_MODEL_H
#define QUARNEX_WHOLE_MODEL_H

#include <ostream>

#include "odb.h"

/// The whole-model lines of one field output in one frame, from its blocks.
/// Every line, the characteristic quantity's and each component's, holds the
/// largest maximum and engineering maximum and the smallest minimum and
/// engineering minimum of the blocks that count: all of them, but for the
/// spring blocks when the first block holds springs. The components start
/// afresh with each field output.
void odbE_printFieldBulkDataCon(const odb_SequenceFieldBulkData& blocks, std::ostream& out,
                                odb_String stepName, int incrementNumber, odb_String fieldName,
                                const odb_SequenceInvariant& validInvariants, bool isComplex);

#endif
