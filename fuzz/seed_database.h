#ifndef FUZZ_SEED_DATABASE_H
#define FUZZ_SEED_DATABASE_H

// The small database the fuzz targets start from: the seed corpus of the
// database reader is written from it, and the command-line target runs the
// program on it.

#include "odb_Writer.h"

/// A few rows of every kind the walk reads: sets of all three owners (the
/// assembly's element set is "TOP"), a step with mass properties, a history
/// region, and a frame with a single-precision tensor, a nodal vector and a
/// double-precision scalar.
odbw::Database seedDatabase();

#endif
