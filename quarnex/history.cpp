#include "history.h"

#include <iostream>
#include <sstream>
#include <string>

#include "config.h"
#include "release.h"
#include "result_lines.h"
#include "running_extremes.h"

namespace {

/// The label that ends a region's history keys: the last of the point's tests
/// that passes decides, so a finer location wins over a coarser one.
odb_String pointLabel(const odb_HistoryPoint& point) {
    odb_String label;
    if (point.node().label() >= 0) label = odb_String(point.node().label());
    if (point.element().label() >= 0) label = odb_String(point.element().label());
    if (point.ipNumber() != 0) label = odb_String(point.ipNumber());
    if (point.sectionPoint().number() > 0) label = odb_String(point.sectionPoint().number());
    if constexpr (kLabelsHistoryByRegionSet) {
        odb_String setName = point.region().name();
        if (setName.Length() > 0) label = setName;
    }
    return label;
}

/// Cleaned step, the line's kind ("__History__", ...), cleaned output name,
/// then "_" and the label as it is, when there is one.
std::string historyKey(const odb_String& stepName, const char* kind, const odb_String& outputName,
                       const odb_String& pointLabel) {
    std::string key = cleanName(stepName) + kind + cleanName(outputName);
    if (pointLabel.Length() > 0) key += std::string("_") + pointLabel.cStr();
    return key;
}

/// One value of the data line: the database's number, or 0 when values are off.
void writeHistoryValue(std::ostringstream& text, float value) {
    if (compute_values)
        text << static_cast<double>(value);
    else
        text << 0;
}

/// Every sample in brackets, the samples in brackets around them. Built whole
/// so that "params.txt" never holds half a data line.
std::string historyDataText(const odb_SequenceSequenceFloat& data) {
    std::ostringstream text;
    text << "(";
    for (int i = 0; i < data.size(); ++i) {
        const odb_SequenceFloat& sample = data.constGet(i);
        text << "(";
        for (int j = 0; j < sample.size(); ++j) {
            if (j > 0) text << ", ";
            writeHistoryValue(text, sample.constGet(j));
        }
        text << ")";
        if (i < data.size() - 1) text << ", ";
    }
    text << ")";
    return text.str();
}

/// Only the last value of each sample counts, in single precision.
Extremes<float> lastValueExtremes(const odb_SequenceSequenceFloat& data) {
    Extremes<float> extremes;
    for (int i = 0; i < data.size(); ++i) {
        const odb_SequenceFloat& sample = data.constGet(i);
        if (sample.size() > 0) extremes.enter(sample.constGet(sample.size() - 1));
    }
    return extremes;
}

/// An extreme line: the running value widened to double, or 0 when values are off.
void writeHistoryExtreme(std::ostream& out, const std::string& key, float value) {
    if (compute_values)
        writeResultLine(out, key, static_cast<double>(value));
    else
        writeResultLine(out, key, 0);
}

}  // namespace

void odbE_printHistoryRegion(odb_HistoryRegion& region, std::ostream& out, odb_String stepName) {
    std::cout << "Processing History Region: " << region.description() << std::endl;
    odb_String label = pointLabel(region.historyPoint());
    odb_HistoryOutputRepositoryIT it(region.historyOutputs());
    for (it.first(); !it.isDone(); it.next())
        odbE_printHistoryOutput(it.currentValue(), out, stepName, label);
}

void odbE_printHistoryOutput(const odb_HistoryOutput& output, std::ostream& out,
                             odb_String stepName, odb_String pointLabel) {
    odb_String outputName = output.name();
    std::string dataKey = historyKey(stepName, "__History__", outputName, pointLabel);
    odb_SequenceSequenceFloat data = output.data();
    if (data.size() == 0) {
        if (extract_history) writeResultLine(out, dataKey, std::string("None"));
        return;
    }
    if (extract_history) writeResultLine(out, dataKey, historyDataText(data));
    if (extract_minMax_history) {
        const Extremes<float> extremes = lastValueExtremes(data);
        writeHistoryExtreme(out, historyKey(stepName, "__History_Max__", outputName, pointLabel),
                            extremes.max);
        writeHistoryExtreme(out, historyKey(stepName, "__History_Min__", outputName, pointLabel),
                            extremes.min);
    }
}
