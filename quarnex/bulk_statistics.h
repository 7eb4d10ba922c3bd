#ifndef QUARNEX_BULK_STATISTICS_H
#define QUARNEX_BULK_STATISTICS_H

#include <ostream>

#include "odb.h"

/// Statistics of one bulk-data block into bulkmax ... and the component
/// statistics; writes nothing. A tensor block, by element or by node, gives
/// its present slots the statistics of their columns. A component statistic
/// the block has no value for is either started or carried on from before
/// the call, by the block's walk and precision. Runs on workers of its own,
/// joined before it returns.
void odbE_printBulkField(const odb_FieldBulkData& block, std::ostream& out, odb_String stepName,
                         int incrementNumber, odb_String fieldName,
                         const odb_SequenceInvariant& validInvariants, bool isComplex);

class StatisticsWorkers;

/// The same, the block's rows shared out among `workers` in consecutive
/// ranges, each walked and ranked apart and merged in row order: every
/// result is the same, bit for bit, for any number of workers. The carried
/// statistics are read and the results published on the calling thread.
void odbE_printBulkField(const odb_FieldBulkData& block,
                         const odb_SequenceInvariant& validInvariants, StatisticsWorkers& workers);

#endif
