#ifndef QUARNEX_CONFIG_H
#define QUARNEX_CONFIG_H

#include "odb.h"

// The configuration flags: set only by readConfiguration before the walk, only
// read afterwards. compute_values is the only one that starts true.
extern bool extract_mass;
extern bool extract_history;
extern bool extract_field;
extern bool extract_minMax_history;
extern bool extract_all_field;
extern bool extract_stress_field;
extern bool extract_spatial_field;
extern bool extract_element_field;
extern bool extract_field_sets;
extern bool extract_field_components;
extern bool compute_values;
extern bool engg_min;
extern bool engg_max;
extern bool tensor_invariants;
/// The engineering percentage, 0.0 unless the file sets it.
extern double per;

/// Reads the keyword section of the file at `path` into the flags. A file that
/// can't be read (no permission, not a regular file) or is larger than 16 MiB
/// ends the process with status 1 and a message on standard error, and so does
/// a PERCENTAGE that leaves `per` unusable.
void readConfiguration(const odb_String& path);

/// Puts every flag and `per` back to its start value (tests read several files
/// in one process).
void resetConfiguration();

/// Whether `per` can be used: a finite number from 0 to 100.
bool percentageIsValid(double percentage);

#endif
