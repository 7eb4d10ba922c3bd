/*
 * Filters each field output by the configuration and hands it to one of three writers.
 * odbE_printField first drops warning and information sets and outputs whose description selects
 * nothing. It then picks the writer: zero-valued keys when values are off, the per-value writer
 * for a set pass, and the bulk-data writer for the whole-model pass. fieldIsSelected matches parts
 * of the description against the extraction flags.
 */
#include "field_dispatch.h"

#include "config.h"
#include "set_statistics.h"
#include "set_tags.h"
#include "whole_model.h"
#include "zero_keys.h"

namespace {

bool contains(const odb_String& text, const char* part) {
    // Found exactly when the position Find gives lies inside the text.
    return text.Find(part) < text.Length();
}

/// Sets whose suffix names a warning or an information set carry no results.
bool isReportSet(const odb_String& setSuffix) {
    // Whole-model passes get an empty suffix, so this never drops them.
    return contains(setSuffix, "Warn") || contains(setSuffix, "Info");
}

}  // namespace

bool fieldIsSelected(const odb_String& description) {
    const bool stress = contains(description, "Stress");
    const bool spatial = contains(description, "Spatial");
    const bool element = contains(description, "Element");
    // With tensor_invariants on, every field passes, whatever its description says.
    return extract_all_field || (stress && extract_stress_field) ||
           (spatial && extract_spatial_field) || (element && extract_element_field) ||
           tensor_invariants;
}

void odbE_printField(odb_FieldOutput& field, std::ostream& out, odb_String stepName,
                     int incrementNumber, odb_String setTag, odb_String setSuffix) {
    const bool selected = fieldIsSelected(field.description());
    // The report-set test comes before the mode, so those sets write nothing even as zero keys.
    if (isReportSet(setSuffix) || !selected) return;
    if (!compute_values) {
        // With values off, only keys are written, whatever the pass.
        writeZeroValuedKeys(field, out, stepName, incrementNumber, setTag, setSuffix);
    } else if (!isWholeModelPass(setTag)) {
        odbE_printFieldValueCon(field.values(), out, stepName, incrementNumber, setTag, setSuffix,
                                field.name(), field.validInvariants(), field.componentLabels());
    } else {
        // The whole-model pass reads bulk blocks, not values one by one.
        odbE_printFieldBulkDataCon(field.bulkDataBlocks(), out, stepName, incrementNumber,
                                   field.name(), field.validInvariants(), field.isComplex());
    }
}
