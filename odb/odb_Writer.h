#ifndef ODB_WRITER_H
#define ODB_WRITER_H

// Writes databases: the tests, the example and the benchmark build their
// databases with it. The program itself never writes one.

#include <string>
#include <vector>

namespace odbw {

/// The format version this layer reads, and the older one that needs an upgrade.
constexpr int kCurrentVersion = 2;
constexpr int kOlderVersion = 1;

/// Labels of one instance that belong to a set. The instance is one of the
/// assembly's in an assembly's set, "" or the owner in an instance's set, and
/// "" (every instance of the part) in a part's set.
struct SetMember {
    std::string instance;
    std::vector<int> labels;
};

struct Set {
    std::string name;
    std::vector<SetMember> members;
};

struct Part {
    std::string name;
    std::vector<Set> elementSets;
    std::vector<Set> nodeSets;
};

struct Instance {
    std::string name;
    std::string part;
    std::vector<Set> elementSets;
    std::vector<Set> nodeSets;
};

struct Assembly {
    std::string name = "ASSEMBLY";
    std::vector<Instance> instances;
    std::vector<Set> elementSets;
    std::vector<Set> nodeSets;
};

/// Where a block sits and how many values it holds: `length` rows of `width`
/// values. The reader knows this much of a block before it reads its arrays.
struct BlockLayout {
    int position = 3;  // result position code
    std::string instance;
    std::string baseElementType;
    int precision = 0;  // 0 single, 1 double
    int length = 0;
    int width = 0;
    int numberOfElements = 0;
};

/// A block's arrays. Exactly one of `data` (single precision) and
/// `dataDouble` (double) holds length × width values. Element-based data has
/// one element label and one integration point per row; nodal data one node
/// label per row (element-nodal data may have both); a kind of label a block
/// lacks has no values.
struct BlockArrays {
    std::vector<float> data;
    std::vector<double> dataDouble;
    std::vector<int> elementLabels;
    std::vector<int> integrationPoints;
    std::vector<int> nodeLabels;
};

/// One block: its layout, its arrays, and its own type and component labels
/// where they differ from the field output's.
struct Block : BlockLayout, BlockArrays {
    int type = -1;                    // data type code; -1: the field output's
    bool ownComponentLabels = false;  // false: the field output's labels
    std::vector<std::string> componentLabels;
};

struct FieldOutput {
    std::string name;
    std::string description;
    int type = 2;
    std::vector<std::string> componentLabels;
    std::vector<int> validInvariants;
    bool isComplex = false;
    std::vector<int> locations;  // result position codes
    std::vector<Block> blocks;
};

struct Frame {
    std::string description;
    int incrementNumber = 0;
    std::vector<FieldOutput> fieldOutputs;
};

/// A point without a node or an element has a negative label there, and 0 for
/// the numbers it lacks.
struct HistoryPoint {
    int node = -1;
    int element = -1;
    int ipNumber = 0;
    int sectionPoint = 0;
    std::string regionSet;
};

struct HistoryOutput {
    std::string name;
    std::vector<std::vector<float>> samples;
};

struct HistoryRegion {
    std::string name;  // the key in the step's repository
    std::string description;
    HistoryPoint point;
    std::vector<HistoryOutput> outputs;
};

struct Step {
    std::string name;
    double mass = -1.0;
    std::vector<double> massCenter;
    std::vector<double> inertiaAboutCenter;
    std::vector<double> inertiaAboutOrigin;
    std::vector<HistoryRegion> historyRegions;
    std::vector<Frame> frames;
};

struct Database {
    std::string name;
    Assembly assembly;
    std::vector<Part> parts;
    std::vector<Step> steps;
};

/// Writes `database` to `path` in format `version`, replacing any file there.
/// Raises odb_Exception for a database the reader would reject (sizes that
/// disagree, names that are not UTF-8 or break a line, duplicate names) or a
/// file that can't be written.
void writeOdb(const std::string& path, const Database& database, int version = kCurrentVersion);

}  // namespace odbw

#endif
