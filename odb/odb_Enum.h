#ifndef ODB_ENUM_H
#define ODB_ENUM_H

/// The codes the database stores; the numbers are part of the file format.
namespace odb_Enum {

/// What one field value holds.
enum odb_DataTypeEnum {
    UNDEFINED_TYPE = 0,
    BOOLEAN = 1,
    SCALAR = 2,
    VECTOR = 3,
    QUATERNION = 4,
    TENSOR_FULL_3D = 5,
    TENSOR_PLANAR_3D = 6,
    TENSOR_SURFACE_3D = 7,
    TENSOR_PLANAR_2D = 8,
    TENSOR_SURFACE_2D = 9
};

/// Storage precision of field data: 0 single, anything else double.
enum odb_PrecisionEnum { SINGLE_PRECISION = 0, DOUBLE_PRECISION = 1 };

/// Where in the model a field value stands.
enum odb_ResultPositionEnum {
    UNDEFINED_POSITION = 0,
    NODAL = 1,
    ELEMENT_NODAL = 2,
    INTEGRATION_POINT = 3,
    CENTROID = 4,
    ELEMENT_FACE = 5,
    WHOLE_ELEMENT = 6
};

/// Derived quantities a field output may offer.
enum odb_InvariantEnum {
    MAGNITUDE = 0,
    MAX_PRINCIPAL = 1,
    MID_PRINCIPAL = 2,
    MIN_PRINCIPAL = 3,
    MISES = 4,
    TRESCA = 5,
    PRESS = 6,
    INV3 = 7,
    MAX_INPLANE_PRINCIPAL = 9,
    MIN_INPLANE_PRINCIPAL = 10,
    OUTOFPLANE_PRINCIPAL = 11
};

}  // namespace odb_Enum

#endif
