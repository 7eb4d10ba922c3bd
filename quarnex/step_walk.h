#ifndef QUARNEX_STEP_WALK_H
#define QUARNEX_STEP_WALK_H

#include <ostream>

#include "odb.h"

/// Every step of the database in repository order.
void odbE_printFullOdb(odb_Odb& odb, std::ostream& out);
/// One step: progress line, mass lines, history regions, frames.
void odbE_printStep(odb_Odb& odb, odb_Step& step, std::ostream& out);

#endif
