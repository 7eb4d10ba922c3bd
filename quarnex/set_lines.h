#ifndef QUARNEX_SET_LINES_H
#define QUARNEX_SET_LINES_H

#include <ostream>
#include <string>

#include "component_slots.h"
#include "result_lines.h"

/// What the accumulation of one set pass hands to its line writer. Values that
/// received nothing still hold their start values.
struct SetStatistics {
    /// The data type of the set's last value; 0 for an empty set.
    odb_Enum::odb_DataTypeEnum dataType = odb_Enum::UNDEFINED_TYPE;
    GroupValues quantity;            // the characteristic quantity
    GroupValues vector[3];           // vector components 1, 2, 3
    bool present[kSlotCount] = {};   // tensor slots the component labels carry
    GroupValues tensor[kSlotCount];  // tensor components by slot
};

/// The set's lines in the form of its data type: scalar, vector or tensor
/// (type 7 testing each Mises line on its own); no line for any other type, and
/// none for the other forms when no value counted towards the set maximum.
void writeSetLines(std::ostream& out, const std::string& prefix, const SetStatistics& set);

#endif
