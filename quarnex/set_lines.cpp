#include "set_lines.h"

#include <cfloat>

#include "config.h"
#include "field_value.h"
#include "release.h"
#include "statistics_values.h"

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

void writeTensorLines(std::ostream& out, const std::string& prefix, const SetStatistics& set,
                      GroupFilter misesFilter) {
    writeLineGroup(out, prefix, kMisesName, set.quantity, misesFilter);
    if (!extract_field_components) return;
    for (int s = 0; s < kSlotCount; ++s) {
        if (!set.present[s]) continue;
        const GroupValues component = {set.tensorMaxima[s], set.tensorMinima[s], *tensorEnggMax[s],
                                       *tensorEnggMin[s]};
        writeLineGroup(out, prefix, kSlotNames[s], component);
    }
}

}  // namespace

void writeSetLines(std::ostream& out, const std::string& prefix, const SetStatistics& set) {
    if (testsEachMisesLine(set.dataType)) {
        writeTensorLines(out, prefix, set, GroupFilter::SkipStartValues);
        return;
    }
    if (set.quantity.max == -DBL_MAX) return;
    if (set.dataType == odb_Enum::SCALAR) {
        writeLineGroup(out, prefix, nullptr, set.quantity);
    } else if (set.dataType == odb_Enum::VECTOR) {
        writeLineGroup(out, prefix, kMagnitudeName, set.quantity);
        if (extract_field_components) writeVectorComponentLines(out, prefix, set.vector);
    } else if (isTensorKind(set.dataType)) {
        writeTensorLines(out, prefix, set, GroupFilter::All);
    }
}
