#include "config.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "file_checks.h"

bool extract_mass;
bool extract_history;
bool extract_field;
bool extract_minMax_history;
bool extract_all_field;
bool extract_stress_field;
bool extract_spatial_field;
bool extract_element_field;
bool extract_field_sets;
bool extract_field_components;
bool compute_values = true;
bool engg_min;
bool engg_max;
bool tensor_invariants;
double per;

namespace {

/// A keyword and the value it gives its flag; the flag starts at the other value.
struct Keyword {
    const char* text;
    bool* flag;
    bool value;
};

// In the order in which each line is searched; PERCENTAGE has its own rule.
const Keyword kKeywords[] = {
    {"EXTRACT_MASS", &extract_mass, true},
    {"EXTRACT_HISTORY", &extract_history, true},
    {"EXTRACT_FIELD", &extract_field, true},
    {"MINMAX_HISTORY", &extract_minMax_history, true},
    {"EXTRACT_ALL", &extract_all_field, true},
    {"EXTRACT_STRESS", &extract_stress_field, true},
    {"EXTRACT_SPATIAL", &extract_spatial_field, true},
    {"EXTRACT_ELEMENT", &extract_element_field, true},
    {"EXTRACT_FIELD_SETS", &extract_field_sets, true},
    {"EXTRACT_FIELD_COMPONENTS", &extract_field_components, true},
    {"DO_NOT_COMPUTE_VALUES", &compute_values, false},
    {"ENGINEERING_MIN", &engg_min, true},
    {"ENGINEERING_MAX", &engg_max, true},
    {"TENSOR_INVARIANTS", &tensor_invariants, true},
};

const char* const kSectionStart = "ODB EXTRACTIONS";
// Far beyond any real configuration; a file larger than this (or one that
// never ends) is not one.
const std::size_t kLargestConfiguration = 16u << 20;
const char* const kPercentageKeyword = "PERCENTAGE";

bool contains(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

// The value of a PERCENTAGE line is the text after the line's first "=",
// wherever the keyword stands. A line without "=" has no value and leaves
// `per` alone. The whole text is converted, however long.
void readPercentage(const std::string& line, std::string& valueText) {
    std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) return;
    valueText = line.substr(equals + 1);
    per = std::atof(valueText.c_str());
}

void applyKeywords(const std::string& line, std::string& percentageText) {
    for (const Keyword& keyword : kKeywords)
        if (contains(line, keyword.text)) *keyword.flag = keyword.value;
    if (contains(line, kPercentageKeyword)) readPercentage(line, percentageText);
}

// The value as the user typed it, without the blanks and the carriage return
// around it that would garble the message.
std::string trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n\v\f";
    std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A percentage the statistics can't rank by is a user error: stop before the
// database is touched rather than write meaningless engineering values.
void rejectPercentage(const std::string& valueText) {
    std::cerr << "**ERROR** PERCENTAGE value \"" << trimmed(valueText)
              << "\" is not a number from 0 to 100" << std::endl;
    std::exit(1);
}

// A run without its configuration would walk the database with nothing
// selected and look complete: stop before anything is upgraded or opened.
[[noreturn]] void rejectConfiguration(ReadOutcome outcome, const odb_String& path) {
    if (outcome == ReadOutcome::TooLarge)
        std::cerr << "**ERROR** configuration file " << path << " is larger than "
                  << (kLargestConfiguration >> 20) << " MiB" << std::endl;
    else
        std::cerr << "Unable to open file" << std::endl;
    std::exit(1);
}

std::string readWholeFile(const odb_String& path) {
    std::string text;
    const ReadOutcome outcome = readRegularFile(path.CStr(), kLargestConfiguration, text);
    if (outcome != ReadOutcome::Read) rejectConfiguration(outcome, path);
    return text;
}

}  // namespace

void readConfiguration(const odb_String& path) {
    std::istringstream in(readWholeFile(path));
    bool inSection = false;
    std::string line;
    std::string percentageText;
    while (std::getline(in, line)) {
        inSection = inSection || contains(line, kSectionStart);
        if (inSection) applyKeywords(line, percentageText);
    }
    if (!percentageIsValid(per)) rejectPercentage(percentageText);
}

bool percentageIsValid(double percentage) {
    return std::isfinite(percentage) && percentage >= 0.0 && percentage <= 100.0;
}

void resetConfiguration() {
    for (const Keyword& keyword : kKeywords) *keyword.flag = !keyword.value;
    per = 0.0;
}
