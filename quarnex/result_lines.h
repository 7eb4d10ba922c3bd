#ifndef QUARNEX_RESULT_LINES_H
#define QUARNEX_RESULT_LINES_H

#include <ostream>
#include <string>

#include "component_slots.h"
#include "odb.h"
#include "running_extremes.h"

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

/// Which lines of a group are written besides the gates on engg_max/engg_min.
enum class GroupFilter {
    All,              // every line
    SkipStartValues,  // a line whose value still holds its start is left out
};

/// A line group: prefix + "__" + quantity (none when `quantity` is null) +
/// "__max", "__min", then "__enggmax" when engg_max, "__enggmin" when engg_min.
void writeLineGroup(std::ostream& out, const std::string& prefix, const char* quantity,
                    const GroupValues& values, GroupFilter filter = GroupFilter::All);
/// The same keys, each with the value 0.
void writeZeroLineGroup(std::ostream& out, const std::string& prefix, const char* quantity);

/// The form of a field output's lines, by its data type.
enum class LineForm {
    Plain,   // the value itself: one group without a quantity part
    Vector,  // "mag", then the vector component lines
    Tensor,  // "mises", then a group per present slot
};

/// The form whole-model and zero-valued lines take for a data type: tensor
/// kinds and vectors have their own, every other type the plain one.
LineForm lineFormOf(odb_Enum::odb_DataTypeEnum dataType);

/// What one pass shows for a field output: its characteristic quantity and,
/// for the component lines, every vector component and tensor slot.
/// Every statistic starts at its start value, no slot present.
struct FieldLines {
    LineForm form = LineForm::Plain;
    GroupValues quantity;
    GroupFilter quantityFilter = GroupFilter::All;  // for the quantity's group alone
    GroupValues vector[3];                          // components 1, 2, 3
    bool present[kSlotCount] = {};                  // tensor slots that get a group
    GroupValues tensor[kSlotCount];
};

/// A field output's lines, in the one order every pass shares: the group of
/// the characteristic quantity, then with extract_field_components the vector
/// component lines ("1" max, "1" min, "2" max, "2" min, "3" max, "3" min, then
/// the three "enggmax", then the three "enggmin") or the group of each present
/// tensor slot in slot order.
void writeFieldLines(std::ostream& out, const std::string& prefix, const FieldLines& lines);
/// The same keys for `form` and the present slots, each with the value 0.
void writeZeroFieldLines(std::ostream& out, const std::string& prefix, LineForm form,
                         const bool (&present)[kSlotCount]);

#endif
