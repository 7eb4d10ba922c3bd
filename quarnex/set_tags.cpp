/*
 * Defines the three set tags and tests a tag for exact equality with the whole-model one.
 */
#include "set_tags.h"

const char* const kWholeModelSetTag = "ALL";
const char* const kElementSetTag = "ELEMENT_SET";
const char* const kNodeSetTag = "NODE_SET";

bool isWholeModelPass(const odb_String& setTag) { return setTag == odb_String(kWholeModelSetTag); }
