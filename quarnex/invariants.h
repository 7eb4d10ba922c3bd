#ifndef QUARNEX_INVARIANTS_H
#define QUARNEX_INVARIANTS_H

#include <ostream>
#include <string>
#include <vector>

#include "odb.h"
#include "odb_ValueRuns.h"

/// The stress invariants in their order of output: the API code that makes one
/// valid, the quantity name in its keys and the value's accessor.
struct InvariantRow {
    odb_Enum::odb_InvariantEnum code;
    const char* quantity;
    float (odb_FieldValue::*accessor)() const;
};
constexpr int kInvariantCount = 9;
extern const InvariantRow kInvariantTable[kInvariantCount];

/// Whether a field output's name gets invariant lines: cleaned, exactly "S".
bool isStressFieldName(const odb_String& fieldName);

/// With tensor_invariants on and a field output named "S": for every invariant
/// the field output offers, in table order, its line group over the set's n
/// values, given as their runs, each line left out while it holds its start
/// value. `prefix` is the set's field key prefix.
void odbE_printTensorInvariants(const std::vector<odb_ValueRun>& runs, int n, std::ostream& out,
                                const std::string& prefix, const odb_String& fieldName,
                                const odb_SequenceInvariant& validInvariants);

#endif
