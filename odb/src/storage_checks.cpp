#include "storage_checks.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "odb_Enum.h"
#include "odb_Exception.h"
#include "storage_layout.h"

namespace odb_detail {

void failMember(const std::string& file, const std::string& member, const std::string& problem) {
    throw odb_Exception(odb_String(file + ": " + member + ": " + problem));
}

void expectCount(const std::string& file, const std::string& member, long long expected,
                 long long found, const std::string& why) {
    if (found != expected)
        failMember(file, member,
                   "expected " + std::to_string(expected) + " values (" + why + "), found " +
                       std::to_string(found));
}

void expectDataCount(const std::string& file, const std::string& member, int length, int width,
                     long long found) {
    expectCount(file, member, static_cast<long long>(length) * width, found,
                "length " + std::to_string(length) + " x width " + std::to_string(width));
}

void expectRowCount(const std::string& file, const std::string& member, int length,
                    long long found) {
    expectCount(file, member, length, found, "length " + std::to_string(length));
}

namespace {

using layout::attribute;
using layout::member;

/// Where a text breaks the one-line rule: the byte position of its first
/// control character (C0, DEL, or C1 in UTF-8), or -1.
long controlCharacterAt(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) return static_cast<long>(i);
    }
    return -1;
}

bool isDataType(int code) {
    return code >= odb_Enum::UNDEFINED_TYPE && code <= odb_Enum::TENSOR_SURFACE_2D;
}

bool isPosition(int code) {
    return code >= odb_Enum::UNDEFINED_POSITION && code <= odb_Enum::WHOLE_ELEMENT;
}

bool isInvariant(int code) {
    return (code >= odb_Enum::MAGNITUDE && code <= odb_Enum::INV3) ||
           (code >= odb_Enum::MAX_INPLANE_PRINCIPAL && code <= odb_Enum::OUTOFPLANE_PRINCIPAL);
}

/// Which instance a member of one owner's sets may name, and that rule in the
/// words of the message.
struct MemberRule {
    std::function<bool(const std::string&)> allows;
    std::string text;
};

/// Walks a structure and raises at the first rule it breaks.
class StructureChecker {
public:
    explicit StructureChecker(const std::string& file) : file_(file) {}

    void model(const DatabaseInfo& info);

private:
    /// Names of one repository's members, with the member that holds each.
    class Repository {
    public:
        explicit Repository(const StructureChecker& checker) : checker_(checker) {}
        void add(const std::string& member, const std::string& name);

    private:
        const StructureChecker& checker_;
        std::unordered_map<std::string, std::string> holders_;
    };

    void text(const std::string& member, const std::string& text) const;
    void texts(const std::string& member, const std::vector<std::string>& texts) const;
    void code(const std::string& member, int value, bool (*known)(int), const char* what) const;
    void codes(const std::string& member, const std::vector<int>& values, bool (*known)(int),
               const char* what) const;
    void size(const std::string& member, int value) const;
    void sets(const std::string& owner, const char* kind, const std::vector<odbw::Set>& sets,
              const MemberRule& rule);
    void setOwner(const std::string& path, const std::vector<odbw::Set>& elementSets,
                  const std::vector<odbw::Set>& nodeSets, const MemberRule& rule);
    void instances(const std::string& assembly, const std::vector<odbw::Instance>& instances);
    void parts(const std::vector<odbw::Part>& parts);
    void step(const std::string& path, const StepInfo& step);
    void region(const std::string& path, const HistoryRegionInfo& region);
    void frame(const std::string& path, const FrameInfo& frame);
    void field(const std::string& path, const FieldInfo& field);
    void block(const std::string& path, const BlockInfo& block);

    const std::string& file_;
};

void StructureChecker::Repository::add(const std::string& member, const std::string& name) {
    checker_.text(member, name);
    const auto inserted = holders_.emplace(name, member);
    if (!inserted.second)
        failMember(checker_.file_, member,
                   "duplicate name \"" + name + "\" (also at " + inserted.first->second + ")");
}

void StructureChecker::text(const std::string& member, const std::string& text) const {
    const long at = controlCharacterAt(text);
    if (at >= 0)
        failMember(file_, member,
                   "holds a control character (code " +
                       std::to_string(static_cast<unsigned char>(text[at])) + ") at position " +
                       std::to_string(at) + "; names and descriptions must stay on one line");
}

void StructureChecker::texts(const std::string& member,
                             const std::vector<std::string>& texts) const {
    for (size_t i = 0; i < texts.size(); ++i)
        text(member + "[" + std::to_string(i) + "]", texts[i]);
}

void StructureChecker::code(const std::string& member, int value, bool (*known)(int),
                            const char* what) const {
    if (!known(value)) failMember(file_, member, "unknown " + std::string(what) + " code " +
                                                     std::to_string(value));
}

void StructureChecker::codes(const std::string& member, const std::vector<int>& values,
                             bool (*known)(int), const char* what) const {
    for (size_t i = 0; i < values.size(); ++i)
        code(member + "[" + std::to_string(i) + "]", values[i], known, what);
}

void StructureChecker::size(const std::string& member, int value) const {
    if (value < 0) failMember(file_, member, "negative size " + std::to_string(value));
}

void StructureChecker::sets(const std::string& owner, const char* kind,
                            const std::vector<odbw::Set>& sets, const MemberRule& rule) {
    const std::string group = member(owner, kind);
    Repository names(*this);
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string path = member(group, static_cast<int>(i));
        names.add(attribute(path, layout::kName), sets[i].name);
        const std::string instances = member(path, layout::kMemberInstances);
        for (size_t m = 0; m < sets[i].members.size(); ++m) {
            const std::string entry = instances + "[" + std::to_string(m) + "]";
            const std::string& instance = sets[i].members[m].instance;
            text(entry, instance);
            if (!rule.allows(instance))
                failMember(file_, entry,
                           "set \"" + sets[i].name + "\" names instance \"" + instance + "\"; " +
                               rule.text);
        }
    }
}

void StructureChecker::setOwner(const std::string& path, const std::vector<odbw::Set>& elementSets,
                                const std::vector<odbw::Set>& nodeSets, const MemberRule& rule) {
    sets(path, layout::kElementSets, elementSets, rule);
    sets(path, layout::kNodeSets, nodeSets, rule);
}

void StructureChecker::model(const DatabaseInfo& info) {
    const std::string assembly = member("/", layout::kAssembly);
    text(attribute(assembly, layout::kName), info.assembly.name);
    instances(assembly, info.assembly.instances);
    std::unordered_set<std::string> instanceNames;
    for (const odbw::Instance& instance : info.assembly.instances)
        instanceNames.insert(instance.name);
    setOwner(assembly, info.assembly.elementSets, info.assembly.nodeSets,
             {[&](const std::string& name) { return instanceNames.count(name) != 0; },
              "the assembly's sets name its instances"});
    parts(info.parts);
    Repository stepNames(*this);
    for (size_t s = 0; s < info.steps.size(); ++s) {
        const std::string path = layout::stepPath(static_cast<int>(s));
        stepNames.add(attribute(path, layout::kName), info.steps[s].name);
        step(path, info.steps[s]);
    }
}

void StructureChecker::instances(const std::string& assembly,
                                 const std::vector<odbw::Instance>& instances) {
    Repository names(*this);
    const std::string group = member(assembly, layout::kInstances);
    for (size_t i = 0; i < instances.size(); ++i) {
        const odbw::Instance& instance = instances[i];
        const std::string path = member(group, static_cast<int>(i));
        names.add(attribute(path, layout::kName), instance.name);
        text(attribute(path, layout::kPart), instance.part);
        setOwner(path, instance.elementSets, instance.nodeSets,
                 {[&](const std::string& name) { return name.empty() || name == instance.name; },
                  "a set of instance \"" + instance.name + "\" names \"\" or \"" + instance.name +
                      "\""});
    }
}

void StructureChecker::parts(const std::vector<odbw::Part>& parts) {
    Repository names(*this);
    const std::string group = member("/", layout::kParts);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string path = member(group, static_cast<int>(i));
        names.add(attribute(path, layout::kName), parts[i].name);
        setOwner(path, parts[i].elementSets, parts[i].nodeSets,
                 {[](const std::string& name) { return name.empty(); },
                  "a part's sets name \"\" (every instance of the part)"});
    }
}

void StructureChecker::step(const std::string& path, const StepInfo& step) {
    Repository regionNames(*this);
    const std::string regions = member(path, layout::kHistoryRegions);
    for (size_t r = 0; r < step.historyRegions.size(); ++r) {
        const std::string regionPath = member(regions, static_cast<int>(r));
        regionNames.add(attribute(regionPath, layout::kName), step.historyRegions[r].name);
        region(regionPath, step.historyRegions[r]);
    }
    const std::string frames = member(path, layout::kFrames);
    for (size_t f = 0; f < step.frames.size(); ++f)
        frame(member(frames, static_cast<int>(f)), step.frames[f]);
}

void StructureChecker::region(const std::string& path, const HistoryRegionInfo& region) {
    text(attribute(path, layout::kDescription), region.description);
    text(attribute(member(path, layout::kPoint), layout::kRegionSet), region.point.regionSet);
    Repository outputNames(*this);
    const std::string outputs = member(path, layout::kHistoryOutputs);
    for (size_t o = 0; o < region.outputNames.size(); ++o)
        outputNames.add(attribute(member(outputs, static_cast<int>(o)), layout::kName),
                        region.outputNames[o]);
}

void StructureChecker::frame(const std::string& path, const FrameInfo& frame) {
    text(attribute(path, layout::kDescription), frame.description);
    Repository fieldNames(*this);
    const std::string fields = member(path, layout::kFieldOutputs);
    for (size_t k = 0; k < frame.fieldOutputs.size(); ++k) {
        const std::string fieldPath = member(fields, static_cast<int>(k));
        fieldNames.add(attribute(fieldPath, layout::kName), frame.fieldOutputs[k].name);
        field(fieldPath, frame.fieldOutputs[k]);
    }
}

void StructureChecker::field(const std::string& path, const FieldInfo& field) {
    code(attribute(path, layout::kType), field.type, isDataType, "data type");
    texts(attribute(path, layout::kComponentLabels), field.componentLabels);
    codes(attribute(path, layout::kValidInvariants), field.validInvariants, isInvariant,
          "invariant");
    codes(attribute(path, layout::kLocations), field.locations, isPosition, "position");
    const std::string blocks = member(path, layout::kBlocks);
    for (size_t b = 0; b < field.blocks.size(); ++b)
        block(member(blocks, static_cast<int>(b)), field.blocks[b]);
}

void StructureChecker::block(const std::string& path, const BlockInfo& block) {
    code(attribute(path, layout::kType), block.type, isDataType, "data type");
    texts(attribute(path, layout::kComponentLabels), block.componentLabels);
    code(attribute(path, layout::kPosition), block.position, isPosition, "position");
    text(attribute(path, layout::kInstance), block.instance);
    size(attribute(path, layout::kLength), block.length);
    size(attribute(path, layout::kWidth), block.width);
    size(attribute(path, layout::kNumberOfElements), block.numberOfElements);
}

}  // namespace

void checkStructure(const std::string& file, const DatabaseInfo& info) {
    StructureChecker(file).model(info);
}

}  // namespace odb_detail
