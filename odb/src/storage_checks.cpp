/*
 * Checks a database's structure before it is read or written, and raises odb_Exception with "file:
 * member: problem" at the first rule it breaks. The count helpers build expected-against-found
 * messages for callers that hold the arrays themselves. checkStructure makes a StructureChecker,
 * which walks the DatabaseInfo from the top down: the root name, the assembly with its instances
 * and sets, the parts, and then each step's history regions, frames, field outputs and blocks.
 * Each name goes through a Repository, which checks its text and rejects a second use of it within
 * that group. Each message names the member by the path that layout gives it.
 */
#include "storage_checks.h"

#include <cstdio>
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
    // With expected 12, found 10 and why "length 4 x width 3", the problem reads "expected 12
    // values (length 4 x width 3), found 10".
    if (found != expected)
        failMember(file, member,
                   "expected " + std::to_string(expected) + " values (" + why + "), found " +
                       std::to_string(found));
}

void expectDataCount(const std::string& file, const std::string& member, int length, int width,
                     long long found) {
    // The cast comes before the multiply, so the product is taken in long long: 100000 rows of
    // 100000 give 10000000000, which an int would overflow.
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

/// One lead byte range of well-formed UTF-8: the length of the sequences it
/// starts and the range its second byte must lie in (every later byte lies in
/// 0x80 to 0xBF). The narrower second ranges shut out overlong forms,
/// surrogates and code points beyond U+10FFFF.
struct Utf8Lead {
    // Inclusive range of lead bytes that this entry covers.
    unsigned char first, last;
    size_t length;
    unsigned char low, high;
};

// Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF fall in no entry, so characterAt returns length 0 for
// them.
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

/// A character of a text: its code point and its length in bytes; length 0
/// where the bytes there are not well-formed UTF-8.
struct Character {
    char32_t code = 0;
    size_t length = 0;
};

// Precondition: at < text.size(). Only byte(0) is read before the length test on the next lines,
// so no byte past the end is touched.
Character characterAt(const std::string& text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    if (byte(0) < 0x80) return {byte(0), 1};
    for (const Utf8Lead& lead : kUtf8Leads) {
        if (byte(0) < lead.first || byte(0) > lead.last) continue;
        // The length test comes before byte(1) is read. A sequence cut short at the end, or a
        // second byte outside its narrow range, breaks out of the loop to the empty result.
        if (text.size() - at < lead.length || byte(1) < lead.low || byte(1) > lead.high) break;
        // The mask keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
        // for 4. Bytes C3 A9 give 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9, length 2.
        char32_t code = byte(0) & (0x7F >> lead.length);
        for (size_t k = 1; k < lead.length; ++k) {
            // Every byte after the lead must be 0x80 to 0xBF. The second byte is tested again
            // here, and it passes, because its own range lies within this one.
            if (byte(k) < 0x80 || byte(k) > 0xBF) return {};
            code = (code << 6) | (byte(k) & 0x3F);
        }
        return {code, lead.length};
    }
    return {};
}

/// The characters besides the controls that end a line for some reader.
struct Separator {
    char32_t code;
    const char* name;
};

constexpr Separator kSeparators[] = {
    {0x2028, "a line separator (U+2028)"},
    {0x2029, "a paragraph separator (U+2029)"},
};

// Added after the control and separator messages, which explain the rule; the UTF-8 message
// carries its own reason.
const char* const kOneLine = "; names and descriptions must stay on one line";

/// What a character that may not stand in a name or description is, or ""
/// for one that may: C0 and C1 controls, DEL and the separators break a line.
std::string breaksTheLine(char32_t code, unsigned char lead) {
    // Covers tab, newline and carriage return among the C0 codes, then DEL and the C1 range. For a
    // one-byte character the lead equals the code, so a tab reports "code 9".
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
        return "a control character (code " + std::to_string(lead) + ")";
    for (const Separator& separator : kSeparators)
        if (code == separator.code) return separator.name;
    return "";
}

/// Why `text` may not be a name or description, or "" when it may: it must be
/// UTF-8 and stay on one line for every reader of the keys and progress lines.
std::string textProblem(const std::string& text) {
    // at advances by whole characters, so each position in a message is a byte offset. For "a\tb"
    // the result is "holds a control character (code 9) at position 1; names and descriptions must
    // stay on one line". An empty text has no characters and passes.
    for (size_t at = 0; at < text.size();) {
        const Character character = characterAt(text, at);
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (character.length == 0) {
            char hex[8];
            // Eight bytes hold "0x" with two hex digits and the terminator.
            std::snprintf(hex, sizeof hex, "0x%02X", lead);
            return "is not valid UTF-8 at position " + std::to_string(at) + " (byte " + hex +
                   "); names and descriptions must be UTF-8 text";
        }
        const std::string breaker = breaksTheLine(character.code, lead);
        if (!breaker.empty())
            return "holds " + breaker + " at position " + std::to_string(at) + kOneLine;
        at += character.length;
    }
    return "";
}

bool isDataType(int code) {
    // Any value inside the inclusive range passes; code() reports anything outside it as unknown.
    return code >= odb_Enum::UNDEFINED_TYPE && code <= odb_Enum::TENSOR_SURFACE_2D;
}

bool isPosition(int code) {
    return code >= odb_Enum::UNDEFINED_POSITION && code <= odb_Enum::WHOLE_ELEMENT;
}

bool isInvariant(int code) {
    // Two separate ranges: values that lie between INV3 and MAX_INPLANE_PRINCIPAL are rejected.
    return (code >= odb_Enum::MAGNITUDE && code <= odb_Enum::INV3) ||
           (code >= odb_Enum::MAX_INPLANE_PRINCIPAL && code <= odb_Enum::OUTOFPLANE_PRINCIPAL);
}

/// Which instance a member of one owner's sets may name, and that rule in the
/// words of the message.
struct MemberRule {
    // Called once for each member's instance name, after that name passed the text check. text
    // follows "; " in the failure message.
    std::function<bool(const std::string&)> allows;
    std::string text;
};

/// Walks a structure and raises at the first rule it breaks.
class StructureChecker {
public:
    // file_ is a reference to the caller's string, so the checker must not outlive it;
    // checkStructure uses it within a single statement.
    explicit StructureChecker(const std::string& file) : file_(file) {}

    void model(const DatabaseInfo& info);

private:
    /// Names of one repository's members, with the member that holds each.
    class Repository {
    public:
        // One Repository per group, so names must be unique within that group only. holders_ maps
        // each name to the member that first held it, for the duplicate message.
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
    // The text is checked first, so a badly formed name reports its text problem and not a
    // duplicate.
    checker_.text(member, name);
    // emplace keeps the first holder. Two steps both named "Load" fail at "/steps/1@name" with
    // "duplicate name "Load" (also at /steps/0@name)".
    const auto inserted = holders_.emplace(name, member);
    if (!inserted.second)
        failMember(checker_.file_, member,
                   "duplicate name \"" + name + "\" (also at " + inserted.first->second + ")");
}

void StructureChecker::text(const std::string& member, const std::string& text) const {
    const std::string problem = textProblem(text);
    if (!problem.empty()) failMember(file_, member, problem);
}

void StructureChecker::texts(const std::string& member,
                             const std::vector<std::string>& texts) const {
    for (size_t i = 0; i < texts.size(); ++i)
        text(member + "[" + std::to_string(i) + "]", texts[i]);
}

void StructureChecker::code(const std::string& member, int value, bool (*known)(int),
                            const char* what) const {
    if (!known(value))
        failMember(file_, member,
                   "unknown " + std::string(what) + " code " + std::to_string(value));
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
    // For the assembly and element sets the group is "/assembly/elementSets", and set i lies at
    // "/assembly/elementSets/i".
    const std::string group = member(owner, kind);
    // A fresh Repository for each kind, so an element set and a node set of the same owner may
    // share a name.
    Repository names(*this);
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string path = member(group, static_cast<int>(i));
        names.add(attribute(path, layout::kName), sets[i].name);
        const std::string instances = member(path, layout::kMemberInstances);
        for (size_t m = 0; m < sets[i].members.size(); ++m) {
            // A member's instance is named by index after the dataset, e.g.
            // "/assembly/elementSets/0/instances[2]".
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
    // The root's own name appears in messages as "/@name".
    text(attribute("/", layout::kName), info.name);
    const std::string assembly = member("/", layout::kAssembly);
    text(attribute(assembly, layout::kName), info.assembly.name);
    // instances() runs first, so duplicate instance names have already failed before the set built
    // below holds them.
    instances(assembly, info.assembly.instances);
    std::unordered_set<std::string> instanceNames;
    for (const odbw::Instance& instance : info.assembly.instances)
        instanceNames.insert(instance.name);
    // The lambda captures instanceNames by reference; it is used only inside this call.
    setOwner(assembly, info.assembly.elementSets, info.assembly.nodeSets,
             {[&](const std::string& name) { return instanceNames.count(name) != 0; },
              "the assembly's sets name its instances"});
    // Parts come before steps, so with several faults the part's fault is the one reported.
    parts(info.parts);
    Repository stepNames(*this);
    for (size_t s = 0; s < info.steps.size(); ++s) {
        const std::string path = layout::stepPath(static_cast<int>(s));
        // Each step is named and then checked in full before the next one, so a fault deep in step
        // 0 is reported before a duplicate name in step 1.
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
        // The lambda holds a reference to instance, which is valid for this iteration's call only.
        // A set of an instance may name the empty string or that instance's own name.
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
        // A part's sets may name only the empty string.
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
    // Frames carry no names, so they go through no Repository and are told apart only by index.
    const std::string frames = member(path, layout::kFrames);
    for (size_t f = 0; f < step.frames.size(); ++f)
        frame(member(frames, static_cast<int>(f)), step.frames[f]);
}

void StructureChecker::region(const std::string& path, const HistoryRegionInfo& region) {
    text(attribute(path, layout::kDescription), region.description);
    // The region set is checked as text at ".../point@regionSet".
    text(attribute(member(path, layout::kPoint), layout::kRegionSet), region.point.regionSet);
    Repository outputNames(*this);
    const std::string outputs = member(path, layout::kHistoryOutputs);
    // Output names must be unique within one region; outputs in different regions may share them.
    for (size_t o = 0; o < region.outputNames.size(); ++o)
        outputNames.add(attribute(member(outputs, static_cast<int>(o)), layout::kName),
                        region.outputNames[o]);
}

void StructureChecker::frame(const std::string& path, const FrameInfo& frame) {
    text(attribute(path, layout::kDescription), frame.description);
    Repository fieldNames(*this);
    const std::string fields = member(path, layout::kFieldOutputs);
    // Field output names must be unique within one frame.
    for (size_t k = 0; k < frame.fieldOutputs.size(); ++k) {
        const std::string fieldPath = member(fields, static_cast<int>(k));
        fieldNames.add(attribute(fieldPath, layout::kName), frame.fieldOutputs[k].name);
        field(fieldPath, frame.fieldOutputs[k]);
    }
}

void StructureChecker::field(const std::string& path, const FieldInfo& field) {
    text(attribute(path, layout::kDescription), field.description);
    code(attribute(path, layout::kType), field.type, isDataType, "data type");
    // Each label is checked on its own, as ".../@componentLabels[i]"; an empty list passes.
    texts(attribute(path, layout::kComponentLabels), field.componentLabels);
    codes(attribute(path, layout::kValidInvariants), field.validInvariants, isInvariant,
          "invariant");
    codes(attribute(path, layout::kLocations), field.locations, isPosition, "position");
    const std::string blocks = member(path, layout::kBlocks);
    for (size_t b = 0; b < field.blocks.size(); ++b)
        block(member(blocks, static_cast<int>(b)), field.blocks[b]);
}

void StructureChecker::block(const std::string& path, const BlockInfo& block) {
    // The type and labels here are already resolved against the field output, by describe or by
    // readBlock, so values taken from the field are checked again at the block's path.
    code(attribute(path, layout::kType), block.type, isDataType, "data type");
    texts(attribute(path, layout::kComponentLabels), block.componentLabels);
    code(attribute(path, layout::kPosition), block.position, isPosition, "position");
    text(attribute(path, layout::kInstance), block.instance);
    // Zero passes; only negative values fail.
    size(attribute(path, layout::kLength), block.length);
    size(attribute(path, layout::kWidth), block.width);
    size(attribute(path, layout::kNumberOfElements), block.numberOfElements);
}

}  // namespace

void checkStructure(const std::string& file, const DatabaseInfo& info) {
    // A temporary checker: it returns normally when every rule holds and throws at the first one
    // broken.
    StructureChecker(file).model(info);
}

}  // namespace odb_detail
