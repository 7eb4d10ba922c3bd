#ifndef TESTS_UNIT_FIELD_FIXTURE_H
#define TESTS_UNIT_FIELD_FIXTURE_H

// Field outputs for the statistics tests, opened through the API (see
// open_database.h) so the blocks are the ones the program sees.

#include "field_database.h"
#include "open_database.h"

/// A field output named "F" of `type` (see makeField).
odbw::FieldOutput makeField(int type, std::vector<odbw::Block> blocks);

/// Every configuration flag and statistics value back at its start-up value,
/// before and after each test, so that no other test sees what one set.
void resetProgramState();

#endif
