#ifndef QUARNEX_FRAME_WALK_H
#define QUARNEX_FRAME_WALK_H

#include <ostream>

#include "odb.h"

/// Progress line, then every field output over the whole model and its set passes.
void odbE_printFrame(odb_Odb& odb, odb_Frame& frame, std::ostream& out, odb_String stepName);

#endif
