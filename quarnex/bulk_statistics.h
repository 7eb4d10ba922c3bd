#ifndef QUARNEX_BULK_STATISTICS_H
#define QUARNEX_BULK_STATISTICS_H

#include <ostream>

#include "odb.h"

/// Statistics of one bulk-data block into bulkmax ... and the component
/// statistics; writes nothing.
void odbE_printBulkField(const odb_FieldBulkData& block, std::ostream& out, odb_String stepName,
                         int incrementNumber, odb_String fieldName,
                         const odb_SequenceInvariant& validInvariants, bool isComplex);

#endif
