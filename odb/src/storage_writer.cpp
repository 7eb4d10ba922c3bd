/*
 * Writes a database file through GroupWriter in a fixed order. writeStorage creates a temporary
 * partial file, and writeContents fills it: first the root attributes, then the assembly,
 * instances, parts and their sets, then each step through StepWriter. StepWriter asks the
 * ArraySource for each history or field output just before writing it, so only one output's arrays
 * are in memory at a time, and it calls the test hook after each one. The partial file becomes
 * `path` only after the close succeeds and no write trouble was recorded. History outputs have one
 * layout for the older version and another for the current one.
 */
#include "storage_writer.h"

#include "hdf5_write.h"
#include "partial_file.h"
#include "storage_layout.h"
#include "write_failure.h"

namespace odb_detail {

namespace {

// Sets are stored flat: the member instances in order, all labels concatenated, and offsets with a
// leading 0, so member i owns labels[offsets[i], offsets[i+1]). For example, members holding 3 and
// 2 labels give offsets {0,3,5}.
void writeSet(const GroupWriter& group, const odbw::Set& set) {
    group.attribute(layout::kName, set.name);
    std::vector<std::string> instances;
    std::vector<long long> offsets{0};
    std::vector<int> labels;
    for (const odbw::SetMember& member : set.members) {
        instances.push_back(member.instance);
        labels.insert(labels.end(), member.labels.begin(), member.labels.end());
        offsets.push_back(static_cast<long long>(labels.size()));
    }
    group.strings(layout::kMemberInstances, instances);
    group.longs(layout::kOffsets, offsets);
    group.ints(layout::kLabels, labels);
}

/// Repository group `name` of `owner`, each member written by `write`.
template <typename T, typename Write>
void writeRepository(const GroupWriter& owner, const char* name, const std::vector<T>& members,
                     Write write) {
    // The group is made before the loop, so an empty vector still writes the repository group.
    // Members go under repositoryMember(i) in vector order.
    const GroupWriter group = owner.group(name);
    for (size_t i = 0; i < members.size(); ++i)
        write(group.repositoryMember(static_cast<int>(i)), members[i]);
}

// Owner is any struct with elementSets and nodeSets; here that is the assembly, an instance or a
// part.
template <typename Owner>
void writeSets(const GroupWriter& group, const Owner& owner) {
    writeRepository(group, layout::kElementSets, owner.elementSets, writeSet);
    writeRepository(group, layout::kNodeSets, owner.nodeSets, writeSet);
}

void writeModel(const GroupWriter& root, const DatabaseInfo& info) {
    const GroupWriter assembly = root.group(layout::kAssembly);
    assembly.attribute(layout::kName, info.assembly.name);
    writeSets(assembly, info.assembly);
    writeRepository(assembly, layout::kInstances, info.assembly.instances,
                    [](const GroupWriter& group, const odbw::Instance& instance) {
                        group.attribute(layout::kName, instance.name);
                        group.attribute(layout::kPart, instance.part);
                        writeSets(group, instance);
                    });
    writeRepository(root, layout::kParts, info.parts,
                    [](const GroupWriter& group, const odbw::Part& part) {
                        group.attribute(layout::kName, part.name);
                        writeSets(group, part);
                    });
}

void writeBlock(const GroupWriter& group, const odbw::Block& block) {
    // As toBlock produces them, type -1 and ownComponentLabels false mark a block that shares the
    // field output's type and component labels. Those attributes are then left out.
    if (block.type != -1) group.attribute(layout::kType, block.type);
    if (block.ownComponentLabels) group.attribute(layout::kComponentLabels, block.componentLabels);
    group.attribute(layout::kPosition, block.position);
    group.attribute(layout::kInstance, block.instance);
    group.attribute(layout::kBaseElementType, block.baseElementType);
    group.attribute(layout::kPrecision, block.precision);
    group.attribute(layout::kLength, block.length);
    group.attribute(layout::kWidth, block.width);
    group.attribute(layout::kNumberOfElements, block.numberOfElements);
    // A precision of 0 selects the float array `data`, and any other value selects `dataDouble`.
    // The matrix is length rows by width columns, so the chosen array must hold length*width
    // values.
    if (block.precision == 0)
        group.matrix(layout::kData, block.length, block.width, block.data.data());
    else
        group.matrix(layout::kData, block.length, block.width, block.dataDouble.data());
    // Element labels and integration points are written as a pair whenever either one is present,
    // because each row carries both. Node labels are written on their own.
    if (!block.elementLabels.empty() || !block.integrationPoints.empty()) {
        group.ints(layout::kElementLabels, block.elementLabels);
        group.ints(layout::kIntegrationPoints, block.integrationPoints);
    }
    if (!block.nodeLabels.empty()) group.ints(layout::kNodeLabels, block.nodeLabels);
}

void writeFieldOutput(const GroupWriter& group, const odbw::FieldOutput& field) {
    group.attribute(layout::kName, field.name);
    group.attribute(layout::kDescription, field.description);
    group.attribute(layout::kType, field.type);
    group.attribute(layout::kIsComplex, field.isComplex ? 1 : 0);
    group.attribute(layout::kComponentLabels, field.componentLabels);
    group.attribute(layout::kValidInvariants, field.validInvariants);
    group.attribute(layout::kLocations, field.locations);
    writeRepository(group, layout::kBlocks, field.blocks, writeBlock);
}

void writeHistoryOutput(const GroupWriter& group, const odbw::HistoryOutput& output, int version) {
    group.attribute(layout::kName, output.name);
    // The older version stores each sample as its own float dataset, named by its index ("0", "1",
    // ...). It returns before reaching the flat layout below.
    if (version == odbw::kOlderVersion) {
        const GroupWriter samples = group.group(layout::kSamples);
        for (size_t i = 0; i < output.samples.size(); ++i)
            samples.floats(std::to_string(i), output.samples[i]);
        return;
    }
    // The current version concatenates the samples into one values array, with offsets as in
    // writeSet. For example, two samples of 4 floats give offsets {0,4,8}.
    std::vector<float> values;
    std::vector<long long> offsets{0};
    for (const std::vector<float>& sample : output.samples) {
        values.insert(values.end(), sample.begin(), sample.end());
        offsets.push_back(static_cast<long long>(values.size()));
    }
    group.floats(layout::kValues, values);
    group.longs(layout::kOffsets, offsets);
}

/// Writes one step from its structure, asking `arrays` for each output.
class StepWriter {
public:
    // arrays_ is held by reference, so the source must outlive the writer. version_ only chooses
    // the history layout.
    StepWriter(int version, ArraySource& arrays) : version_(version), arrays_(arrays) {}

    void write(const GroupWriter& group, int index, const StepInfo& step) const {
        group.attribute(layout::kName, step.name);
        group.attribute(layout::kMass, step.mass);
        group.attribute(layout::kMassCenter, step.massCenter);
        group.attribute(layout::kInertiaAboutCenter, step.inertiaAboutCenter);
        group.attribute(layout::kInertiaAboutOrigin, step.inertiaAboutOrigin);
        // History regions are written before frames. Each output reference from arrays_ is valid
        // only until the next call, so it is written at once and never kept.
        const GroupWriter regions = group.group(layout::kHistoryRegions);
        for (size_t r = 0; r < step.historyRegions.size(); ++r)
            region(regions.repositoryMember(static_cast<int>(r)), index, static_cast<int>(r),
                   step.historyRegions[r]);
        const GroupWriter frames = group.group(layout::kFrames);
        for (size_t f = 0; f < step.frames.size(); ++f)
            frame(frames.repositoryMember(static_cast<int>(f)), index, static_cast<int>(f),
                  step.frames[f]);
    }

private:
    void region(const GroupWriter& group, int step, int index,
                const HistoryRegionInfo& region) const {
        group.attribute(layout::kName, region.name);
        group.attribute(layout::kDescription, region.description);
        const GroupWriter point = group.group(layout::kPoint);
        point.attribute(layout::kNode, region.point.node);
        point.attribute(layout::kElement, region.point.element);
        point.attribute(layout::kIpNumber, region.point.ipNumber);
        point.attribute(layout::kSectionPoint, region.point.sectionPoint);
        point.attribute(layout::kRegionSet, region.point.regionSet);
        const GroupWriter outputs = group.group(layout::kHistoryOutputs);
        for (size_t o = 0; o < region.outputNames.size(); ++o) {
            writeHistoryOutput(outputs.repositoryMember(static_cast<int>(o)),
                               arrays_.historyOutput(step, index, static_cast<int>(o)), version_);
            // The hook runs after each complete output, while the partial file is still open. This
            // lets tests act between outputs.
            written();
        }
    }

    void frame(const GroupWriter& group, int step, int index, const FrameInfo& frame) const {
        group.attribute(layout::kDescription, frame.description);
        group.attribute(layout::kIncrementNumber, frame.incrementNumber);
        const GroupWriter fields = group.group(layout::kFieldOutputs);
        for (size_t k = 0; k < frame.fieldOutputs.size(); ++k) {
            writeFieldOutput(fields.repositoryMember(static_cast<int>(k)),
                             arrays_.fieldOutput(step, index, static_cast<int>(k)));
            written();
        }
    }

    static void written() {
        if (afterOutputWritten) afterOutputWritten();
    }

    int version_;
    ArraySource& arrays_;
};

void writeContents(const GroupWriter& root, int version, const DatabaseInfo& info,
                   ArraySource& arrays) {
    // The format version attribute records which history layout the steps below use.
    root.attribute(layout::kFormatVersion, version);
    root.attribute(layout::kName, info.name);
    writeModel(root, info);
    const StepWriter writer(version, arrays);
    const GroupWriter steps = root.group(layout::kSteps);
    for (size_t s = 0; s < info.steps.size(); ++s)
        writer.write(steps.repositoryMember(static_cast<int>(s)), static_cast<int>(s),
                     info.steps[s]);
}

}  // namespace

// The hook is null unless a test sets it, and written() checks for that.
void (*afterOutputWritten)() = nullptr;

void writeStorage(const std::string& path, int version, const DatabaseInfo& info,
                  ArraySource& arrays, const std::string& source) {
    // All writes go to path + ".partial", which is tied to `source`. Nothing exists at `path`
    // until the rename at the end.
    PartialFile partial(path + ".partial", path, source);
    // trouble collects the error code from the writes handed to createFile. It is checked only
    // after the close, so a write failure reported late and a failed close both reach failFile.
    WriteTrouble trouble;
    FileHandle file;
    writeContents(createFile(partial.path(), partial.descriptor(), path, trouble, file), version,
                  info, arrays);
    // Closing writes what the library still holds.
    if (!file.close() || trouble.error != 0) failFile(path, kCannotBeWritten, trouble.error);
    // The rename comes last and is what makes the finished file appear at `path`, replacing any
    // file already there.
    partial.rename(path);
}

}  // namespace odb_detail
