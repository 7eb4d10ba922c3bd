/*
 * Builds the slash-separated paths and "path@name" attribute names that messages and group lookups
 * share, and recognises the index names of repository members. Each nested path helper extends the
 * one above it.
 */
#include "storage_layout.h"

namespace odb_detail {
namespace layout {

std::string member(const std::string& parent, const std::string& name) {
    // The root is special so that its children get "/steps" and not "//steps".
    return parent == "/" ? "/" + name : parent + "/" + name;
}

std::string member(const std::string& parent, int index) {
    return member(parent, std::to_string(index));
}

bool isRepositoryMember(const std::string& name, int size) {
    if (size <= 0) return false;
    const std::string largest = std::to_string(size - 1);
    if (name.empty() || name.size() > largest.size() || (name[0] == '0' && name.size() > 1))
        return false;
    if (name.find_first_not_of("0123456789") != std::string::npos) return false;
    // Digit strings of equal length compare numerically. With size 12 the largest is "11": "7"
    // passes for being shorter, "12" fails since "12" > "11", "05" fails for its leading zero, and
    // "0" passes.
    return name.size() < largest.size() || name <= largest;
}

std::string attribute(const std::string& path, const std::string& name) {
    return path + "@" + name;
}

std::string stepPath(int step) { return member(member("/", kSteps), step); }

std::string regionPath(int step, int region) {
    return member(member(stepPath(step), kHistoryRegions), region);
}

std::string historyOutputPath(int step, int region, int output) {
    return member(member(regionPath(step, region), kHistoryOutputs), output);
}

std::string framePath(int step, int frame) {
    return member(member(stepPath(step), kFrames), frame);
}

std::string fieldOutputPath(int step, int frame, int field) {
    return member(member(framePath(step, frame), kFieldOutputs), field);
}

std::string blockPath(int step, int frame, int field, int block) {
    return member(member(fieldOutputPath(step, frame, field), kBlocks), block);
}

}  // namespace layout
}  // namespace odb_detail
