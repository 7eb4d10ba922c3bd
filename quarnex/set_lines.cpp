#include "set_lines.h"

#include "field_types.h"
#include "release.h"

namespace {

/// Surface tensors of a 3-D model leave out each Mises line that holds its
/// start value, instead of one guard over the whole set; older releases guard
/// them like the other tensor kinds.
bool testsEachMisesLine(int dataType) {
    if constexpr (kTestsEachSurfaceTensorLine)
        return dataType == odb_Enum::TENSOR_SURFACE_3D;
    else
        return false;
}

/// The data types with set lines of their own.
bool hasSetLines(odb_Enum::odb_DataTypeEnum dataType) {
    return dataType == odb_Enum::SCALAR || dataType == odb_Enum::VECTOR || isTensorKind(dataType);
}

FieldLines linesOf(const SetStatistics& set, GroupFilter quantityFilter) {
    FieldLines lines;
    lines.form = lineFormOf(set.dataType);
    lines.quantity = set.quantity;
    lines.quantityFilter = quantityFilter;
    for (int c = 0; c < 3; ++c) lines.vector[c] = set.vector[c];
    for (int s = 0; s < kSlotCount; ++s) {
        lines.present[s] = set.present[s];
        lines.tensor[s] = set.tensor[s];
    }
    return lines;
}

}  // namespace

void writeSetLines(std::ostream& out, const std::string& prefix, const SetStatistics& set) {
    if (testsEachMisesLine(set.dataType)) {
        writeFieldLines(out, prefix, linesOf(set, GroupFilter::SkipStartValues));
        return;
    }
    if (set.quantity.range.maxAtStart() || !hasSetLines(set.dataType)) return;
    writeFieldLines(out, prefix, linesOf(set, GroupFilter::All));
}
