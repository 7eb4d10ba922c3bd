#ifndef QUARNEX_HISTORY_H
#define QUARNEX_HISTORY_H

#include <ostream>

#include "odb.h"

/// Progress line, point label, then every history output of the region.
void odbE_printHistoryRegion(odb_HistoryRegion& region, std::ostream& out, odb_String stepName);
/// The data line and the extreme lines of one history output.
void odbE_printHistoryOutput(const odb_HistoryOutput& output, std::ostream& out,
                             odb_String stepName, odb_String pointLabel);

#endif
