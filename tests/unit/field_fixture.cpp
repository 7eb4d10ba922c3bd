/*
 * Test helpers: a field-output builder that gives a default name, and a reset that restores
 * configuration and zeroes every statistics extreme the tests share.
 */
#include "field_fixture.h"

#include "config.h"
#include "statistics_values.h"

odbw::FieldOutput makeField(int type, std::vector<odbw::Block> blocks) {
    return makeField("F", type, std::move(blocks));
}

void resetProgramState() {
    resetConfiguration();
    for (double* value : {&bulkmax, &bulkmin, &bulkEnggMax, &bulkEnggMin, &vecXMax, &vecXMin,
                          &vecXEnggMax, &vecXEnggMin, &vecYMax, &vecYMin, &vecYEnggMax,
                          &vecYEnggMin, &vecZMax, &vecZMin, &vecZEnggMax, &vecZEnggMin})
        *value = 0.0;
    // Each of the six tensor slots is zeroed through its four pointers.
    for (int slot = 0; slot < 6; ++slot)
        *tensorMax[slot] = *tensorMin[slot] = *tensorEnggMax[slot] = *tensorEnggMin[slot] = 0.0;
}
