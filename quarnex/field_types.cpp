/*
 * Classifies a data type by code range and an element type by substring.
 */
#include "field_types.h"

bool isTensorKind(odb_Enum::odb_DataTypeEnum dataType) {
    // This relies on the tensor codes forming one unbroken range.
    return dataType >= odb_Enum::TENSOR_FULL_3D && dataType <= odb_Enum::TENSOR_SURFACE_2D;
}

bool isSpringElement(const odb_String& baseElementType) {
    return baseElementType.Find("SPRING") < baseElementType.Length();
}
