#ifndef QUARNEX_SET_TAGS_H
#define QUARNEX_SET_TAGS_H

#include "odb.h"

/// The set tag of the whole-model pass; any other tag makes a set pass.
extern const char* const kWholeModelSetTag;  // "ALL"
/// The set tags of the set passes over element sets and node sets.
extern const char* const kElementSetTag;     // "ELEMENT_SET"
extern const char* const kNodeSetTag;        // "NODE_SET"

/// Whether `setTag` is exactly the whole-model tag.
bool isWholeModelPass(const odb_String& setTag);

#endif
