/*
 * Writes the result lines for statistics groups and field outputs, with keys built from the
 * cleaned step, frame, set and field names. A group walks the four statistics in enum order.
 * Engineering lines are dropped unless engg_max or engg_min is on, and under SkipStartValues so is
 * each line whose extreme never moved. The same templates run over GroupValues and over ZeroGroup,
 * so zero-valued output has exactly the key order of real output. Every line ends in std::endl,
 * whose flush hands that whole line to the stream's buffer.
 */
#include "result_lines.h"

#include <algorithm>

#include "config.h"
#include "field_types.h"

namespace {

// Statistic order inside a line group.
enum Statistic { kMax, kMin, kEnggMax, kEnggMin, kStatisticCount };

// Indexed by Statistic, so this order must match the enum's.
const char* const kStatisticNames[kStatisticCount] = {"max", "min", "enggmax", "enggmin"};
// The quantity names of the characteristic quantity of vectors and tensors,
// and of the vector components.
const char* const kMagnitudeName = "mag";
const char* const kMisesName = "mises";
const char* const kVectorComponentNames[3] = {"1", "2", "3"};

// Stands for a group whose every line shows the int 0.
struct ZeroGroup {};

std::string quantityKey(const std::string& prefix, const char* quantity) {
    // A null quantity leaves the prefix alone, as plain-form groups need; with "mag", a prefix
    // "Step_1__Frame_3__U" becomes "Step_1__Frame_3__U__mag".
    return quantity ? prefix + "__" + quantity : prefix;
}

// The engineering lines only exist when their keyword asked for them.
bool statisticWanted(Statistic statistic) {
    if (statistic == kEnggMax) return engg_max;
    if (statistic == kEnggMin) return engg_min;
    return true;
}

const Extremes<double>& pairOf(const GroupValues& values, Statistic statistic) {
    // Max and min read the value range; the engineering statistics read the separate engg pair.
    return statistic == kMax || statistic == kMin ? values.range : values.engg;
}

bool isMaximum(Statistic statistic) { return statistic == kMax || statistic == kEnggMax; }

double valueOf(const GroupValues& values, Statistic statistic) {
    const Extremes<double>& pair = pairOf(values, statistic);
    return isMaximum(statistic) ? pair.max : pair.min;
}

// Returns an int so that the int overload of writeResultLine prints the line.
int valueOf(ZeroGroup, Statistic) { return 0; }

bool holdsStartValue(const GroupValues& values, Statistic statistic) {
    const Extremes<double>& pair = pairOf(values, statistic);
    // A maximum still at the lowest finite double, or a minimum at the highest, means no value
    // reached it.
    return isMaximum(statistic) ? pair.maxAtStart() : pair.minAtStart();
}

// Zero-valued lines are never left out.
bool holdsStartValue(ZeroGroup, Statistic) { return false; }

template <class Value>
void writeStatisticLine(std::ostream& out, const std::string& quantityPrefix, Statistic statistic,
                        Value value) {
    if (statisticWanted(statistic))
        writeResultLine(out, quantityPrefix + "__" + kStatisticNames[statistic], value);
}

template <class Group>
void writeGroup(std::ostream& out, const std::string& prefix, const char* quantity,
                const Group& values, GroupFilter filter) {
    const std::string base = quantityKey(prefix, quantity);
    for (int index = 0; index < kStatisticCount; ++index) {
        const Statistic statistic = static_cast<Statistic>(index);
        // The filter is tested before statisticWanted, so a start-value line is dropped whether or
        // not its keyword asked for it.
        if (filter == GroupFilter::SkipStartValues && holdsStartValue(values, statistic)) continue;
        writeStatisticLine(out, base, statistic, valueOf(values, statistic));
    }
}

// The vector component order: max and min of each component, then the
// engineering lines of all three.
template <class Group>
void writeVectorComponents(std::ostream& out, const std::string& prefix,
                           const Group (&components)[3]) {
    // Each component gets its own key: prefix + "__1", "__2" or "__3", then the statistic.
    auto line = [&](Statistic statistic, int component) {
        writeStatisticLine(out, quantityKey(prefix, kVectorComponentNames[component]), statistic,
                           valueOf(components[component], statistic));
    };
    for (int component = 0; component < 3; ++component) {
        line(kMax, component);
        line(kMin, component);
    }
    // All six max/min lines come first, then "1", "2", "3" enggmax, then "1", "2", "3" enggmin.
    for (Statistic statistic : {kEnggMax, kEnggMin})
        for (int component = 0; component < 3; ++component) line(statistic, component);
}

const char* quantityName(LineForm form) {
    switch (form) {
    case LineForm::Vector: return kMagnitudeName;
    case LineForm::Tensor: return kMisesName;
    // Plain form has no quantity part, so its one group is keyed by the prefix alone.
    default: return nullptr;
    }
}

// The one order of a field output's lines, over groups of numbers or of zeros.
template <class Group>
void writeFieldLinesOf(std::ostream& out, const std::string& prefix, LineForm form,
                       const Group& quantity, GroupFilter quantityFilter,
                       const Group (&vector)[3], const bool (&present)[kSlotCount],
                       const Group (&tensor)[kSlotCount]) {
    writeGroup(out, prefix, quantityName(form), quantity, quantityFilter);
    // The quantity group is always written; component lines come only with
    // extract_field_components.
    if (!extract_field_components) return;
    if (form == LineForm::Vector) writeVectorComponents(out, prefix, vector);
    if (form != LineForm::Tensor) return;
    // Tensor slot groups are never filtered by start values, unlike the quantity group.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (present[slot])
            writeGroup(out, prefix, kSlotNames[slot], tensor[slot], GroupFilter::All);
}

template <class Value>
void writeLine(std::ostream& out, const std::string& key, Value value) {
    // The tab separates key from value; std::endl flushes, so each line leaves the stream whole.
    out << key << '\t' << value << std::endl;
}

}  // namespace

std::string cleanName(const odb_String& name) {
    std::string cleaned = name.CStr();
    // For example, "Step-1 load" becomes "Step_1_load".
    std::replace(cleaned.begin(), cleaned.end(), '-', '_');
    std::replace(cleaned.begin(), cleaned.end(), ' ', '_');
    return cleaned;
}

std::string fieldKeyPrefix(const odb_String& stepName, int incrementNumber,
                           const odb_String& setSuffix, const odb_String& fieldName) {
    // Step "Step-1", increment 3, empty suffix and field "S" give "Step_1__Frame_3__S".
    return cleanName(stepName) + "__Frame_" + std::to_string(incrementNumber) +
           cleanName(setSuffix) + "__" + cleanName(fieldName);
}

void writeResultLine(std::ostream& out, const std::string& key, double value) {
    writeLine(out, key, value);
}

void writeResultLine(std::ostream& out, const std::string& key, int value) {
    writeLine(out, key, value);
}

void writeResultLine(std::ostream& out, const std::string& key, const std::string& text) {
    writeLine(out, key, text);
}

void writeLineGroup(std::ostream& out, const std::string& prefix, const char* quantity,
                    const GroupValues& values, GroupFilter filter) {
    writeGroup(out, prefix, quantity, values, filter);
}

void writeZeroLineGroup(std::ostream& out, const std::string& prefix, const char* quantity) {
    writeGroup(out, prefix, quantity, ZeroGroup(), GroupFilter::All);
}

LineForm lineFormOf(odb_Enum::odb_DataTypeEnum dataType) {
    // Tensor kinds are tested first; vectors come next, and every other type is plain.
    if (isTensorKind(dataType)) return LineForm::Tensor;
    if (dataType == odb_Enum::VECTOR) return LineForm::Vector;
    return LineForm::Plain;
}

void writeFieldLines(std::ostream& out, const std::string& prefix, const FieldLines& lines) {
    writeFieldLinesOf(out, prefix, lines.form, lines.quantity, lines.quantityFilter, lines.vector,
                      lines.present, lines.tensor);
}

void writeZeroFieldLines(std::ostream& out, const std::string& prefix, LineForm form,
                         const bool (&present)[kSlotCount]) {
    const ZeroGroup vector[3] = {};
    const ZeroGroup tensor[kSlotCount] = {};
    // A ZeroGroup never holds a start value, so every key is written.
    writeFieldLinesOf(out, prefix, form, ZeroGroup(), GroupFilter::All, vector, present, tensor);
}
