#ifndef ODB_STORAGE_LAYOUT_H
#define ODB_STORAGE_LAYOUT_H

// The names of the database file's groups, datasets and attributes, and the
// paths that messages give for its members. The reader, the writer and the
// checks all take them from here, so the file has one layout.

#include <string>

namespace odb_detail {
namespace layout {

// Root.
constexpr const char* kFormatVersion = "formatVersion";
constexpr const char* kName = "name";
constexpr const char* kAssembly = "assembly";
constexpr const char* kParts = "parts";
constexpr const char* kSteps = "steps";

// Assembly, instances, parts and sets.
constexpr const char* kInstances = "instances";
constexpr const char* kPart = "part";
constexpr const char* kElementSets = "elementSets";
constexpr const char* kNodeSets = "nodeSets";
constexpr const char* kMemberInstances = "instances";
constexpr const char* kOffsets = "offsets";
constexpr const char* kLabels = "labels";

// Steps and history.
constexpr const char* kMass = "mass";
constexpr const char* kMassCenter = "massCenter";
constexpr const char* kInertiaAboutCenter = "inertiaAboutCenter";
constexpr const char* kInertiaAboutOrigin = "inertiaAboutOrigin";
constexpr const char* kHistoryRegions = "historyRegions";
constexpr const char* kDescription = "description";
constexpr const char* kPoint = "point";
constexpr const char* kNode = "node";
constexpr const char* kElement = "element";
constexpr const char* kIpNumber = "ipNumber";
constexpr const char* kSectionPoint = "sectionPoint";
constexpr const char* kRegionSet = "regionSet";
constexpr const char* kHistoryOutputs = "historyOutputs";
constexpr const char* kValues = "values";
constexpr const char* kSamples = "samples";  // format version 1 only

// Frames, field outputs and blocks.
constexpr const char* kFrames = "frames";
constexpr const char* kIncrementNumber = "incrementNumber";
constexpr const char* kFieldOutputs = "fieldOutputs";
constexpr const char* kType = "type";
constexpr const char* kComponentLabels = "componentLabels";
constexpr const char* kValidInvariants = "validInvariants";
constexpr const char* kIsComplex = "isComplex";
constexpr const char* kLocations = "locations";
constexpr const char* kBlocks = "blocks";
constexpr const char* kPosition = "position";
constexpr const char* kInstance = "instance";
constexpr const char* kBaseElementType = "baseElementType";
constexpr const char* kPrecision = "precision";
constexpr const char* kLength = "length";
constexpr const char* kWidth = "width";
constexpr const char* kNumberOfElements = "numberOfElements";
constexpr const char* kData = "data";
constexpr const char* kElementLabels = "elementLabels";
constexpr const char* kIntegrationPoints = "integrationPoints";
constexpr const char* kNodeLabels = "nodeLabels";

/// The path of member `name` (group or dataset) of the group at `parent`.
std::string member(const std::string& parent, const std::string& name);
/// The path of the `index`th member of the repository group at `parent`:
/// repositories name their members "0", "1", ... in order.
std::string member(const std::string& parent, int index);
/// Whether `name` is one of the names member(parent, index) gives the
/// members of a repository of `size`: "0" to size - 1, without leading zeros.
bool isRepositoryMember(const std::string& name, int size);
/// How messages name attribute `name` of the object at `path`: "path@name".
std::string attribute(const std::string& path, const std::string& name);

/// Paths of the members that arrays are read from on demand.
std::string stepPath(int step);
std::string regionPath(int step, int region);
std::string historyOutputPath(int step, int region, int output);
std::string framePath(int step, int frame);
std::string fieldOutputPath(int step, int frame, int field);
std::string blockPath(int step, int frame, int field, int block);

}  // namespace layout
}  // namespace odb_detail

#endif
