#ifndef QUARNEX_RESULT_LINES_H
#define QUARNEX_RESULT_LINES_H

#include <ostream>
#include <string>

#include "odb.h"

/// A copy of `name` with every "-" and every blank turned into "_".
std::string cleanName(const odb_String& name);

/// The part every field key of one field output over one pass shares:
/// cleaned step, "__Frame_", the increment number, the cleaned set suffix
/// (empty for the whole model), "__", the cleaned field name.
std::string fieldKeyPrefix(const odb_String& stepName, int incrementNumber,
                           const odb_String& setSuffix, const odb_String& fieldName);

/// Key, tab, value, end of line (which flushes). The value is printed with the
/// stream's defaults.
void writeResultLine(std::ostream& out, const std::string& key, double value);
void writeResultLine(std::ostream& out, const std::string& key, int value);
void writeResultLine(std::ostream& out, const std::string& key, const std::string& text);

/// The four statistics of one quantity.
struct GroupValues {
    double max;
    double min;
    double enggMax;
    double enggMin;
};

/// Which lines of a group are written besides the gates on engg_max/engg_min.
enum class GroupFilter {
    All,              // every line
    SkipStartValues,  // a line whose value still holds its start (-DBL_MAX for
                      // max and enggmax, DBL_MAX for min and enggmin) is left out
};

/// A line group: prefix + "__" + quantity (none when `quantity` is null) +
/// "__max", "__min", then "__enggmax" when engg_max, "__enggmin" when engg_min.
void writeLineGroup(std::ostream& out, const std::string& prefix, const char* quantity,
                    const GroupValues& values, GroupFilter filter = GroupFilter::All);
/// The same keys, each with the value 0.
void writeZeroLineGroup(std::ostream& out, const std::string& prefix, const char* quantity);

/// The vector component lines: "1" max, "1" min, "2" max, "2" min, "3" max,
/// "3" min, then the three "enggmax" (engg_max), then the three "enggmin"
/// (engg_min); `components` are components 1, 2 and 3.
void writeVectorComponentLines(std::ostream& out, const std::string& prefix,
                               const GroupValues (&components)[3]);
/// The same keys, each with the value 0.
void writeZeroVectorComponentLines(std::ostream& out, const std::string& prefix);

#endif
