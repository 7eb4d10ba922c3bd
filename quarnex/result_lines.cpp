#include "result_lines.h"

#include <algorithm>
#include <cfloat>

#include "config.h"

namespace {

// Statistic order inside a line group.
enum Statistic { kMax, kMin, kEnggMax, kEnggMin, kStatisticCount };

const char* const kStatisticNames[kStatisticCount] = {"max", "min", "enggmax", "enggmin"};
const char* const kVectorComponentNames[3] = {"1", "2", "3"};

std::string quantityKey(const std::string& prefix, const char* quantity) {
    return quantity ? prefix + "__" + quantity : prefix;
}

// The engineering lines only exist when their keyword asked for them.
bool statisticWanted(Statistic statistic) {
    if (statistic == kEnggMax) return engg_max;
    if (statistic == kEnggMin) return engg_min;
    return true;
}

double valueOf(const GroupValues& values, Statistic statistic) {
    switch (statistic) {
    case kMax: return values.max;
    case kMin: return values.min;
    case kEnggMax: return values.enggMax;
    default: return values.enggMin;
    }
}

// Maxima start at the lowest finite double, minima at the highest.
bool holdsStartValue(Statistic statistic, double value) {
    bool isMaximum = statistic == kMax || statistic == kEnggMax;
    return value == (isMaximum ? -DBL_MAX : DBL_MAX);
}

template <class Value>
void writeStatisticLine(std::ostream& out, const std::string& quantityPrefix, Statistic statistic,
                        Value value) {
    if (statisticWanted(statistic))
        writeResultLine(out, quantityPrefix + "__" + kStatisticNames[statistic], value);
}

// The vector component order: max and min of each component, then the
// engineering lines of all three; `value(statistic, component)` gives each value.
template <class ValueOf>
void writeComponentLines(std::ostream& out, const std::string& prefix, ValueOf value) {
    auto line = [&](Statistic statistic, int component) {
        writeStatisticLine(out, quantityKey(prefix, kVectorComponentNames[component]), statistic,
                           value(statistic, component));
    };
    for (int component = 0; component < 3; ++component) {
        line(kMax, component);
        line(kMin, component);
    }
    for (Statistic statistic : {kEnggMax, kEnggMin})
        for (int component = 0; component < 3; ++component) line(statistic, component);
}

template <class Value>
void writeLine(std::ostream& out, const std::string& key, Value value) {
    out << key << '\t' << value << std::endl;
}

}  // namespace

std::string cleanName(const odb_String& name) {
    std::string cleaned = name.CStr();
    std::replace(cleaned.begin(), cleaned.end(), '-', '_');
    std::replace(cleaned.begin(), cleaned.end(), ' ', '_');
    return cleaned;
}

std::string fieldKeyPrefix(const odb_String& stepName, int incrementNumber,
                           const odb_String& setSuffix, const odb_String& fieldName) {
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
    const std::string base = quantityKey(prefix, quantity);
    for (int index = 0; index < kStatisticCount; ++index) {
        Statistic statistic = static_cast<Statistic>(index);
        double value = valueOf(values, statistic);
        if (filter == GroupFilter::SkipStartValues && holdsStartValue(statistic, value)) continue;
        writeStatisticLine(out, base, statistic, value);
    }
}

void writeZeroLineGroup(std::ostream& out, const std::string& prefix, const char* quantity) {
    const std::string base = quantityKey(prefix, quantity);
    for (int index = 0; index < kStatisticCount; ++index)
        writeStatisticLine(out, base, static_cast<Statistic>(index), 0);
}

void writeVectorComponentLines(std::ostream& out, const std::string& prefix,
                               const GroupValues (&components)[3]) {
    writeComponentLines(out, prefix, [&](Statistic statistic, int component) {
        return valueOf(components[component], statistic);
    });
}

void writeZeroVectorComponentLines(std::ostream& out, const std::string& prefix) {
    writeComponentLines(out, prefix, [](Statistic, int) { return 0; });
}
