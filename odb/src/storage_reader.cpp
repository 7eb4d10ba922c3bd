#include "storage_reader.h"

#include <sys/stat.h>

#include <utility>

#include "guarded_check.h"
#include "hdf5_read.h"
#include "metadata_walk.h"
#include "odb_Exception.h"
#include "storage_checks.h"
#include "storage_layout.h"

namespace odb_detail {

namespace {

using layout::attribute;
using layout::member;

/// The members of repository group `name` of `owner`, each read by `read`, in
/// order; a check of the open beats for each (see guarded_check.h).
template <typename Read>
auto readRepository(const GroupReader& owner, const char* name, Read read)
    -> std::vector<decltype(read(owner))> {
    const GroupReader group = owner.group(name);
    const int size = group.repositorySize();
    std::vector<decltype(read(owner))> members;
    members.reserve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        checkProgress();
        members.push_back(read(group.repositoryMember(i)));
    }
    return members;
}

/// Raises unless `offsets` cut `values` values into consecutive slices: they
/// start at 0, never decrease and end at `values`.
void checkOffsets(const GroupReader& group, const std::vector<long long>& offsets, size_t values) {
    const std::string path = member(group.path(), layout::kOffsets);
    if (offsets.empty()) failMember(group.file(), path, "expected at least one value, found 0");
    if (offsets.front() != 0)
        failMember(group.file(), path,
                   "the first offset is " + std::to_string(offsets.front()) + ", not 0");
    for (size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] < offsets[i - 1] || offsets[i] > static_cast<long long>(values))
            failMember(group.file(), path,
                       "offset " + std::to_string(offsets[i]) + " at index " + std::to_string(i) +
                           " is out of range (" + std::to_string(offsets[i - 1]) + " to " +
                           std::to_string(values) + ")");
    if (offsets.back() != static_cast<long long>(values))
        failMember(group.file(), path,
                   "the last offset is " + std::to_string(offsets.back()) +
                       ", not the number of values " + std::to_string(values));
}

/// Labels `begin` to `end` of `labels`, cut by checked offsets: the array
/// itself, moved, when they are all of it (a set of one member, the most
/// common), else a copy. Once it has moved, every later slice is empty.
std::vector<int> slice(std::vector<int>& labels, long long begin, long long end) {
    if (begin == end) return {};
    if (begin == 0 && static_cast<size_t>(end) == labels.size()) return std::move(labels);
    return std::vector<int>(labels.begin() + begin, labels.begin() + end);
}

odbw::Set readSet(const GroupReader& group) {
    odbw::Set set;
    set.name = group.stringAttribute(layout::kName);
    const std::vector<std::string> instances = group.strings(layout::kMemberInstances);
    const std::vector<long long> offsets = group.longs(layout::kOffsets);
    std::vector<int> labels = group.ints(layout::kLabels);
    expectCount(group.file(), member(group.path(), layout::kOffsets),
                static_cast<long long>(instances.size()) + 1,
                static_cast<long long>(offsets.size()), "one more than the members");
    checkOffsets(group, offsets, labels.size());
    for (size_t m = 0; m < instances.size(); ++m)
        set.members.push_back({instances[m], slice(labels, offsets[m], offsets[m + 1])});
    return set;
}

/// Element and node sets of an assembly, instance or part.
template <typename Owner>
void readSets(const GroupReader& group, Owner& owner) {
    owner.elementSets = readRepository(group, layout::kElementSets, readSet);
    owner.nodeSets = readRepository(group, layout::kNodeSets, readSet);
}

odbw::Instance readInstance(const GroupReader& group) {
    odbw::Instance instance;
    instance.name = group.stringAttribute(layout::kName);
    instance.part = group.stringAttribute(layout::kPart);
    readSets(group, instance);
    return instance;
}

odbw::Part readPart(const GroupReader& group) {
    odbw::Part part;
    part.name = group.stringAttribute(layout::kName);
    readSets(group, part);
    return part;
}

odbw::HistoryPoint readPoint(const GroupReader& group) {
    odbw::HistoryPoint point;
    point.node = group.intAttribute(layout::kNode);
    point.element = group.intAttribute(layout::kElement);
    point.ipNumber = group.intAttribute(layout::kIpNumber);
    point.sectionPoint = group.intAttribute(layout::kSectionPoint);
    point.regionSet = group.stringAttribute(layout::kRegionSet);
    return point;
}

HistoryRegionInfo readRegion(const GroupReader& group) {
    HistoryRegionInfo region;
    region.name = group.stringAttribute(layout::kName);
    region.description = group.stringAttribute(layout::kDescription);
    region.point = readPoint(group.group(layout::kPoint));
    region.outputNames = readRepository(group, layout::kHistoryOutputs, [](const GroupReader& g) {
        return g.stringAttribute(layout::kName);
    });
    return region;
}

BlockInfo readBlock(const GroupReader& group, const FieldInfo& field) {
    BlockInfo block;
    block.type = group.hasAttribute(layout::kType) ? group.intAttribute(layout::kType) : field.type;
    block.componentLabels = group.hasAttribute(layout::kComponentLabels)
                                ? group.stringsAttribute(layout::kComponentLabels)
                                : field.componentLabels;
    block.position = group.intAttribute(layout::kPosition);
    block.instance = group.stringAttribute(layout::kInstance);
    block.baseElementType = group.stringAttribute(layout::kBaseElementType);
    block.precision = group.intAttribute(layout::kPrecision);
    block.length = group.intAttribute(layout::kLength);
    block.width = group.intAttribute(layout::kWidth);
    block.numberOfElements = group.intAttribute(layout::kNumberOfElements);
    block.hasElementLabels = group.has(layout::kElementLabels);
    if (group.has(layout::kIntegrationPoints) != block.hasElementLabels)
        failMember(group.file(),
                   member(group.path(), block.hasElementLabels ? layout::kIntegrationPoints
                                                               : layout::kElementLabels),
                   "missing: element labels and integration points come together");
    block.hasNodeLabels = group.has(layout::kNodeLabels);
    return block;
}

FieldInfo readFieldOutput(const GroupReader& group) {
    FieldInfo field;
    field.name = group.stringAttribute(layout::kName);
    field.description = group.stringAttribute(layout::kDescription);
    field.type = group.intAttribute(layout::kType);
    const int isComplex = group.intAttribute(layout::kIsComplex);
    if (isComplex != 0 && isComplex != 1)
        failMember(group.file(), attribute(group.path(), layout::kIsComplex),
                   "expected 0 or 1, found " + std::to_string(isComplex));
    field.isComplex = isComplex == 1;
    field.componentLabels = group.stringsAttribute(layout::kComponentLabels);
    field.validInvariants = group.intsAttribute(layout::kValidInvariants);
    field.locations = group.intsAttribute(layout::kLocations);
    field.blocks = readRepository(group, layout::kBlocks,
                                  [&field](const GroupReader& g) { return readBlock(g, field); });
    return field;
}

FrameInfo readFrame(const GroupReader& group) {
    FrameInfo frame;
    frame.description = group.stringAttribute(layout::kDescription);
    frame.incrementNumber = group.intAttribute(layout::kIncrementNumber);
    frame.fieldOutputs = readRepository(group, layout::kFieldOutputs, readFieldOutput);
    return frame;
}

StepInfo readStep(const GroupReader& group) {
    StepInfo step;
    step.name = group.stringAttribute(layout::kName);
    step.mass = group.realAttribute(layout::kMass);
    step.massCenter = group.realsAttribute(layout::kMassCenter);
    step.inertiaAboutCenter = group.realsAttribute(layout::kInertiaAboutCenter);
    step.inertiaAboutOrigin = group.realsAttribute(layout::kInertiaAboutOrigin);
    step.historyRegions = readRepository(group, layout::kHistoryRegions, readRegion);
    step.frames = readRepository(group, layout::kFrames, readFrame);
    return step;
}

DatabaseInfo readStructure(const GroupReader& root) {
    DatabaseInfo info;
    info.name = root.stringAttribute(layout::kName);
    const GroupReader assembly = root.group(layout::kAssembly);
    info.assembly.name = assembly.stringAttribute(layout::kName);
    readSets(assembly, info.assembly);
    info.assembly.instances = readRepository(assembly, layout::kInstances, readInstance);
    info.parts = readRepository(root, layout::kParts, readPart);
    info.steps = readRepository(root, layout::kSteps, readStep);
    checkStructure(root.file(), info);
    return info;
}

/// The format version of an open file; raises unless this layer knows it.
int readVersion(const GroupReader& root) {
    if (!root.hasAttribute(layout::kFormatVersion))
        throw odb_Exception(odb_String(root.file() + ": not a database file (no attribute " +
                                       layout::kFormatVersion + " at the root)"));
    const int version = root.intAttribute(layout::kFormatVersion);
    if (version != odbw::kCurrentVersion && version != odbw::kOlderVersion)
        failMember(root.file(), attribute("/", layout::kFormatVersion),
                   "unknown format version " + std::to_string(version) +
                       " (this program reads version " + std::to_string(odbw::kCurrentVersion) +
                       " and upgrades version " + std::to_string(odbw::kOlderVersion) + ")");
    return version;
}

/// Raises unless a block's data holds length × width values, flat or as
/// length rows of width.
void checkDataShape(const GroupReader& group, const Shape& shape, size_t found,
                    const BlockInfo& block) {
    const std::string path = member(group.path(), layout::kData);
    if (shape.size() != 1 && shape.size() != 2)
        failMember(group.file(), path,
                   "expected one or two dimensions, found " + std::to_string(shape.size()));
    expectDataCount(group.file(), path, block.length, block.width, static_cast<long long>(found));
    if (shape.size() == 2 && (shape[0] != static_cast<hsize_t>(block.length) ||
                              shape[1] != static_cast<hsize_t>(block.width)))
        failMember(group.file(), path,
                   "expected " + std::to_string(block.length) + " rows of " +
                       std::to_string(block.width) + " values, found " + std::to_string(shape[0]) +
                       " rows of " + std::to_string(shape[1]));
}

/// A per-row label array: one value for each of the block's rows.
void readRowLabels(const GroupReader& group, const char* name, int length, RawVector<int>& labels) {
    group.ints(name, labels);
    expectRowCount(group.file(), member(group.path(), name), length,
                   static_cast<long long>(labels.size()));
}

BlockArrays readBlockArrays(const GroupReader& group, const BlockInfo& block, unsigned kinds) {
    BlockArrays arrays;
    if (kinds & kValues) {
        const Shape shape = block.precision == 0
                                ? group.singleData(layout::kData, arrays.data)
                                : group.doubleData(layout::kData, arrays.dataDouble);
        checkDataShape(group, shape, arrays.data.size() + arrays.dataDouble.size(), block);
    }
    if (block.hasElementLabels && (kinds & kElementLabels))
        readRowLabels(group, layout::kElementLabels, block.length, arrays.elementLabels);
    if (block.hasElementLabels && (kinds & kIntegrationPoints))
        readRowLabels(group, layout::kIntegrationPoints, block.length, arrays.integrationPoints);
    if (block.hasNodeLabels && (kinds & kNodeLabels))
        readRowLabels(group, layout::kNodeLabels, block.length, arrays.nodeLabels);
    return arrays;
}

/// The samples of a version 2 history output: one flat array cut by offsets.
std::vector<std::vector<float>> readSlicedSamples(const GroupReader& group) {
    const std::vector<float> values = group.floats(layout::kValues);
    const std::vector<long long> offsets = group.longs(layout::kOffsets);
    checkOffsets(group, offsets, values.size());
    std::vector<std::vector<float>> samples;
    samples.reserve(offsets.size() - 1);
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        samples.emplace_back(values.begin() + offsets[i], values.begin() + offsets[i + 1]);
    return samples;
}

/// The samples of a version 1 history output: one dataset per sample.
std::vector<std::vector<float>> readSampleDatasets(const GroupReader& group) {
    const GroupReader samples = group.group(layout::kSamples);
    const int size = samples.repositorySize();
    std::vector<std::vector<float>> values;
    values.reserve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) values.push_back(samples.floats(samples.repositoryName(i)));
    return values;
}

class Hdf5StorageFile final : public StorageFile {
public:
    Hdf5StorageFile(std::string path, FileHandle file, int version, DatabaseInfo info)
        : path_(std::move(path)),
          file_(std::move(file)),
          version_(version),
          info_(std::move(info)) {}

    const std::string& path() const override { return path_; }
    const DatabaseInfo& structure() const override { return info_; }

    std::vector<BlockArrays> readField(int step, int frame, int field,
                                       unsigned kinds = kEveryArray) const override {
        quietHdf5();  // the field output may be read ahead on another thread
        const FieldInfo& info = fieldInfo(step, frame, field);
        const GroupReader blockGroups =
            group(member(layout::fieldOutputPath(step, frame, field), layout::kBlocks));
        std::vector<BlockArrays> blocks;
        blocks.reserve(info.blocks.size());
        for (size_t b = 0; b < info.blocks.size(); ++b)
            blocks.push_back(
                readBlockArrays(blockGroups.group(std::to_string(b)), info.blocks[b], kinds));
        return blocks;
    }

    std::vector<std::vector<float>> readHistory(int step, int region, int output) const override {
        const std::string path = layout::historyOutputPath(step, region, output);
        if (!within(step, info_.steps) || !within(region, info_.steps[step].historyRegions) ||
            !within(output, info_.steps[step].historyRegions[region].outputNames))
            failMember(path_, path, "no such history output");
        const GroupReader group = this->group(path);
        return version_ == odbw::kCurrentVersion ? readSlicedSamples(group)
                                                 : readSampleDatasets(group);
    }

private:
    template <typename T>
    static bool within(int index, const std::vector<T>& members) {
        return index >= 0 && static_cast<size_t>(index) < members.size();
    }

    const FieldInfo& fieldInfo(int step, int frame, int field) const {
        if (!within(step, info_.steps) || !within(frame, info_.steps[step].frames) ||
            !within(field, info_.steps[step].frames[frame].fieldOutputs))
            failMember(path_, layout::fieldOutputPath(step, frame, field), "no such field output");
        return info_.steps[step].frames[frame].fieldOutputs[field];
    }

    GroupReader group(const std::string& path) const {
        GroupHandle handle(H5Gopen2(file_.get(), path.c_str(), H5P_DEFAULT));
        if (!handle.valid()) failMember(path_, path, "cannot be read (the file has changed)");
        return GroupReader(path_, std::move(handle), path);
    }

    std::string path_;
    FileHandle file_;
    int version_;
    DatabaseInfo info_;
};

std::unique_ptr<StorageFile> read(const std::string& path, bool olderToo) {
    FileHandle file;
    const GroupReader root = openReadOnly(path, file);
    const int version = readVersion(root);
    if (version != odbw::kCurrentVersion && !olderToo)
        throw odb_Exception(odb_String(path + ": the database is of format version " +
                                       std::to_string(version) + ", older than version " +
                                       std::to_string(odbw::kCurrentVersion) +
                                       " that this program reads; upgrade it first (upgradeOdb)"));
    DatabaseInfo info = readStructure(root);
    return std::make_unique<Hdf5StorageFile>(path, std::move(file), version, std::move(info));
}

/// The format version of the file at `path`, unguarded.
int readVersionOf(const std::string& path) {
    FileHandle file;
    return readVersion(openReadOnly(path, file));
}

/// readVersionOf, and a file of the current version walked on the same open.
int readVersionAndWalk(const std::string& path, const Heartbeat& heartbeat) {
    FileHandle file;
    const int version = readVersion(openReadOnly(path, file));
    if (version == odbw::kCurrentVersion) walkMetadata(path, file, heartbeat);
    return version;
}

/// Walks the file at `path`, unguarded.
void walk(const std::string& path, const Heartbeat& heartbeat) {
    FileHandle file;
    openReadOnly(path, file);
    walkMetadata(path, file, heartbeat);
}

/// A state of a file: which file it is, its size and its times. Any write
/// to the file, or another file put in its place, changes it.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
};

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const FileState& a, const FileState& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified && a.changed == b.changed;
}

/// The state of the file at `path`; one of size -1 when it can't be read.
FileState stateOf(const std::string& path) {
    struct stat status;
    FileState state;
    if (stat(path.c_str(), &status) != 0) return state;
    state = {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    return state;
}

/// The file whose whole metadata a version check's child walked, as it was
/// before that child was made: the open that follows needs no walk of its own.
struct Walked {
    std::string path;
    FileState state;
};

Walked& walked() {
    static Walked last;
    return last;
}

/// Whether the walk of the file at `path` is still to be done, forgetting a
/// walk remembered for it: the walk counts for one open only, and only while
/// the file is as it was walked.
bool walkNeeded(const std::string& path) {
    Walked& last = walked();
    const bool done = last.path == path && last.state.size >= 0 && last.state == stateOf(path);
    last.path.clear();
    return !done;
}

/// Before this process parses any of the file: its whole metadata walked in
/// one guarded child (unless the version check's child just walked it), then
/// everything the open reads in a second one. This process then reads the
/// structure as the second child did, from the state in which that child was
/// made, and never repeats the walk, whose reading it does not need (see
/// guarded_check.h).
void guard(const std::string& path) {
    if (walkNeeded(path))
        runGuardedCheck(path, [&path](const Heartbeat& heartbeat) { walk(path, heartbeat); });
    runGuardedCheck(path, [&path](const Heartbeat&) { read(path, true); });
}

std::unique_ptr<StorageFile> open(const std::string& path, bool olderToo) {
    guard(path);
    return read(path, olderToo);
}

}  // namespace

int storageVersion(const std::string& path) {
    // The child reads the version and reports it: this process parses
    // nothing of the file here. A file of the current version is opened
    // next, so its child walks it too, sparing the open a child of its own;
    // an older one is walked by the upgrade's read that follows. A path the
    // check leaves to the open (none, a directory) gets the open's message.
    const FileState before = stateOf(path);
    const std::optional<int> checked = runGuardedNumber(
        path, [&path](const Heartbeat& heartbeat) { return readVersionAndWalk(path, heartbeat); });
    const int version = checked ? *checked : readVersionOf(path);
    if (checked && version == odbw::kCurrentVersion) walked() = {path, before};
    return version;
}

std::unique_ptr<StorageFile> openStorage(const std::string& path) { return open(path, false); }

std::unique_ptr<StorageFile> openAnyVersion(const std::string& path) { return open(path, true); }

}  // namespace odb_detail
