#include "storage_layout.h"

namespace odb_detail {
namespace layout {

std::string member(const std::string& parent, const std::string& name) {
    return parent == "/" ? "/" + name : parent + "/" + name;
}

std::string member(const std::string& parent, int index) {
    return member(parent, std::to_string(index));
}

std::string attribute(const std::string& path, const std::string& name) {
    return path + "@" + name;
}

std::string stepPath(int step) {
    return member(member("/", kSteps), step);
}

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
