#ifndef QUARNEX_FIELD_TYPES_H
#define QUARNEX_FIELD_TYPES_H

#include "odb.h"

// What the program asks of the data type of a field's values and of the
// element type they lie on.

/// Whether a data type is one of the tensor kinds, codes 5 to 9.
bool isTensorKind(odb_Enum::odb_DataTypeEnum dataType);

/// Whether an element type is a spring: "SPRING" anywhere, case-sensitive.
bool isSpringElement(const odb_String& baseElementType);

#endif
