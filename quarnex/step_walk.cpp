/*
 * Walks an output database step by step, writing each step's mass properties, history regions and
 * field frames to the result stream as the configuration flags allow, while progress lines go to
 * standard output. odbE_printFullOdb visits the steps in repository order and hands each to
 * odbE_printStep, which runs its passes in a fixed order: mass, then history, then frames. Mass
 * keys are the step name with "-" turned into "_", so "Step-1" gives "Step_1__Mass".
 */
#include "step_walk.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "config.h"
#include "frame_walk.h"
#include "history.h"
#include "result_lines.h"

namespace {

// Mass keys replace only "-": blanks stay, unlike every other key.
std::string massKey(const odb_String& stepName) {
    std::string key = stepName.CStr();
    std::replace(key.begin(), key.end(), '-', '_');
    return key;
}

// A number from the database, or 0 when values are switched off.
double shownValue(double value) {
    // With compute_values off, the keys are still written and only their numbers become 0, so the
    // set of lines stays the same.
    return compute_values ? value : 0.0;
}

// "(" then the numbers separated by ", " then ")".
std::string bracketText(const odb_SequenceDouble& numbers) {
    std::ostringstream text;
    text << "(";
    // A sequence of three numbers gives "(1, 2, 3)"; an empty one gives "()".
    for (int index = 0; index < numbers.size(); ++index) {
        if (index > 0) text << ", ";
        text << shownValue(numbers.constGet(index));
    }
    text << ")";
    return text.str();
}

void writeSequenceLine(std::ostream& out, const std::string& key,
                       const odb_SequenceDouble& numbers) {
    // An empty sequence writes no line at all, so a step can have a __Mass line without a
    // __MassCenter line.
    if (numbers.size() > 0) writeResultLine(out, key, bracketText(numbers));
}

void printMassProperties(const odb_Step& step, std::ostream& out) {
    std::cout << "Extracting mass properties" << std::endl;
    // -1.0 is how a step says it has no mass properties; anything else,
    // NaN included, is written.
    if (step.mass() == -1.0) return;
    const std::string key = massKey(step.name());
    writeResultLine(out, key + "__Mass", shownValue(step.mass()));
    writeSequenceLine(out, key + "__MassCenter", step.massCenter());
    writeSequenceLine(out, key + "__InertiaCenter", step.inertiaAboutCenter());
    writeSequenceLine(out, key + "__InertiaOrigin", step.inertiaAboutOrigin());
}

void printHistoryRegions(const odb_Step& step, std::ostream& out) {
    odb_HistoryRegionRepository& regions = step.historyRegions();
    odb_HistoryRegionRepositoryIT it(regions);
    for (it.first(); !it.isDone(); it.next())
        odbE_printHistoryRegion(regions[it.currentKey()], out, step.name());
}

void printFrames(odb_Odb& odb, const odb_Step& step, std::ostream& out) {
    const odb_SequenceFrame& frames = step.frames();
    for (int index = 0; index < frames.size(); ++index) {
        odb_Frame frame = frames.constGet(index);
        odbE_printFrame(odb, frame, out, step.name());
    }
}

}  // namespace

void odbE_printFullOdb(odb_Odb& odb, std::ostream& out) {
    odb_StepRepository& steps = odb.steps();
    odb_StepRepositoryIT it(steps);
    for (it.first(); !it.isDone(); it.next()) odbE_printStep(odb, steps[it.currentKey()], out);
}

void odbE_printStep(odb_Odb& odb, odb_Step& step, std::ostream& out) {
    std::cout << "Processing Step: " << step.name() << std::endl;
    if (extract_mass) printMassProperties(step, out);
    // Either history flag leads to the same walk over the regions; odbE_printHistoryRegion decides
    // which lines come out.
    if (extract_history || extract_minMax_history) printHistoryRegions(step, out);
    if (extract_field) printFrames(odb, step, out);
}
