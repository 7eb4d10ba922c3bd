/*
 * Reaches the first step, frame and field output of an opened database.
 */
#include "api_fixture.h"

odb_FieldOutput& firstField(odb_Odb& odb) {
    return odb.steps().at(0).second.frames()[0].fieldOutputs().at(0).second;
}
