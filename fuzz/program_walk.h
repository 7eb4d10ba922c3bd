#ifndef FUZZ_PROGRAM_WALK_H
#define FUZZ_PROGRAM_WALK_H

// The program's own walk over an open database, as the database targets run
// it: every result line is formatted and thrown away.

#include "odb.h"

/// Runs the step walk over `odb` with the configuration flags as they are,
/// into a stream that discards what it gets.
void walkWithProgram(odb_Odb& odb);

#endif
