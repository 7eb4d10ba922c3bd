/*
 * Turns the structure read from a storage file into a database's public objects: first the
 * assembly and parts with their sets, then the steps with their history regions and frames. Field
 * and history outputs hold no values. Each holds a FileAddress (step, owner, index) that shares
 * one FileLink, and its arrays are read through that link later. The file moves into the link
 * last, after every use of it here.
 */
#include "model_build.h"

namespace odb_detail {

namespace {

// Copies each text into an odb_String, keeping their order.
odb_SequenceString stringsOf(const std::vector<std::string>& texts) {
    return odb_SequenceString(std::vector<odb_String>(texts.begin(), texts.end()));
}

// Builds the shared SetData behind an odb_Set. `elementSet` is true for element sets and false for
// node sets.
odb_Set setOf(const std::string& name, bool elementSet, std::vector<odbw::SetMember> members,
              std::vector<std::string> partInstances) {
    auto data = std::make_shared<SetData>();
    data->name = name;
    data->elementSet = elementSet;
    data->members = std::move(members);
    data->partInstances = std::move(partInstances);
    return odb_Set(std::move(data));
}

// The sets come by value: their members, labels and all, move into the
// model, so that each set is copied once from the structure read.
void addSets(odb_SetRepository& repository, std::vector<odbw::Set> sets, bool elementSets,
             const std::vector<std::string>& partInstances) {
    // Only the members are moved out of each set. The name is read twice, as the repository key
    // and as the set's name, and stays intact.
    for (odbw::Set& set : sets)
        repository.add(set.name,
                       setOf(set.name, elementSets, std::move(set.members), partInstances));
}

// Members keep the instance they name; a member without one stands for every
// instance of `partInstances` (a part's set).
void addSets(odb_DiscreteEntity& owner, std::vector<odbw::Set> elementSets,
             std::vector<odbw::Set> nodeSets, const std::vector<std::string>& partInstances) {
    // Element sets and node sets get the same `partInstances`.
    addSets(owner.elementSets(), std::move(elementSets), true, partInstances);
    addSets(owner.nodeSets(), std::move(nodeSets), false, partInstances);
}

// An instance's set holds members of that instance only (the reader refuses
// any other name): a member without an instance is the instance's own.
std::vector<odbw::Set> ownSets(std::vector<odbw::Set> sets, const std::string& instance) {
    // Every member's instance is overwritten with `instance`, whatever it held. The sets come by
    // value, so the caller's structure is left unchanged.
    for (odbw::Set& set : sets)
        for (odbw::SetMember& member : set.members) member.instance = instance;
    return sets;
}

// The assembly's own sets get no part instances. Each instance's sets are first given the
// instance's name on every member.
void buildAssembly(const DatabaseInfo& info, OdbData& odb) {
    odb.assembly.setName(info.assembly.name);
    addSets(odb.assembly, info.assembly.elementSets, info.assembly.nodeSets, {});
    for (const odbw::Instance& stored : info.assembly.instances) {
        odb_Instance instance;
        instance.setName(stored.name);
        instance.setPartName(stored.part);
        // `partInstances` is empty here because ownSets has already named the instance on every
        // member.
        addSets(instance, ownSets(stored.elementSets, stored.name),
                ownSets(stored.nodeSets, stored.name), {});
        odb.assembly.instances().add(stored.name, std::move(instance));
    }
}

// Gives the names of the assembly's instances of `part`, in assembly order, or an empty list when
// no instance uses it.
std::vector<std::string> instancesOfPart(const odbw::Assembly& assembly, const std::string& part) {
    std::vector<std::string> names;
    for (const odbw::Instance& instance : assembly.instances)
        if (instance.part == part) names.push_back(instance.name);
    return names;
}

// A part's sets are tied to every instance of that part, so a member with no instance covers all
// of them.
void buildParts(const DatabaseInfo& info, OdbData& odb) {
    for (const odbw::Part& stored : info.parts) {
        odb_Part part;
        part.setName(stored.name);
        addSets(part, stored.elementSets, stored.nodeSets,
                instancesOfPart(info.assembly, stored.name));
        odb.parts.add(stored.name, std::move(part));
    }
}

// Builds the component labels as odb_Strings and the tensor columns once per block. Every read of
// the block then shares them.
std::shared_ptr<const BlockMeta> blockMetaOf(const BlockInfo& info) {
    auto meta = std::make_shared<BlockMeta>();
    meta->info = info;
    meta->componentLabels = stringsOf(info.componentLabels);
    meta->columns = tensorColumns(info.componentLabels);
    return meta;
}

// The type, invariant and location codes from the file become enum values by cast. Each block gets
// its own shared BlockMeta.
std::shared_ptr<const FieldMeta> fieldMetaOf(const FieldInfo& info) {
    auto meta = std::make_shared<FieldMeta>();
    meta->name = info.name;
    meta->description = info.description;
    meta->type = static_cast<odb_Enum::odb_DataTypeEnum>(info.type);
    meta->componentLabels = stringsOf(info.componentLabels);
    std::vector<odb_Enum::odb_InvariantEnum> invariants;
    for (int code : info.validInvariants)
        invariants.push_back(static_cast<odb_Enum::odb_InvariantEnum>(code));
    meta->validInvariants = odb_SequenceInvariant(std::move(invariants));
    meta->isComplex = info.isComplex;
    std::vector<odb_FieldLocation> locations;
    for (int code : info.locations)
        locations.emplace_back(static_cast<odb_Enum::odb_ResultPositionEnum>(code));
    meta->locations = odb_SequenceFieldLocation(std::move(locations));
    for (const BlockInfo& block : info.blocks) meta->blocks.push_back(blockMetaOf(block));
    return meta;
}

// Each field output takes the frame's address with `index` set to its position. For example, field
// 2 of frame 1 in step 0 is read at step 0, owner 1, index 2.
odb_Frame frameOf(const FrameInfo& info, const FileAddress& frameAddress) {
    auto frame = std::make_shared<FrameData>();
    frame->description = info.description;
    frame->incrementNumber = info.incrementNumber;
    for (size_t f = 0; f < info.fieldOutputs.size(); ++f) {
        auto source = std::make_shared<FieldSource>();
        source->meta = fieldMetaOf(info.fieldOutputs[f]);
        source->address = frameAddress;
        source->address.index = static_cast<int>(f);
        frame->fieldOutputs.add(info.fieldOutputs[f].name, odb_FieldOutput(std::move(source)));
    }
    return odb_Frame(std::move(frame));
}

// The history point's region set is built as an element set with no members. Each output is
// addressed by its position, as odb_HistoryOutput::data reads step, owner and index.
odb_HistoryRegion regionOf(const HistoryRegionInfo& info, const FileAddress& regionAddress) {
    odb_HistoryRegion region;
    region.setDescription(info.description);
    const odbw::HistoryPoint& point = info.point;
    region.setHistoryPoint(odb_HistoryPoint(point.node, point.element, point.ipNumber,
                                            point.sectionPoint,
                                            setOf(point.regionSet, true, {}, {})));
    for (size_t o = 0; o < info.outputNames.size(); ++o) {
        auto source = std::make_shared<HistoryOutputSource>();
        source->name = info.outputNames[o];
        source->address = regionAddress;
        source->address.index = static_cast<int>(o);
        region.historyOutputs().add(info.outputNames[o], odb_HistoryOutput(std::move(source)));
    }
    return region;
}

// A single address serves both lists. `owner` is set to the region's number for history regions,
// then reused for the frame's number. The step and link come from `stepAddress`.
odb_Step stepOf(const StepInfo& info, const FileAddress& stepAddress) {
    auto step = std::make_shared<StepData>();
    step->name = info.name;
    step->mass = info.mass;
    step->massCenter = odb_SequenceDouble(info.massCenter);
    step->inertiaAboutCenter = odb_SequenceDouble(info.inertiaAboutCenter);
    step->inertiaAboutOrigin = odb_SequenceDouble(info.inertiaAboutOrigin);
    FileAddress address = stepAddress;
    for (size_t r = 0; r < info.historyRegions.size(); ++r) {
        address.owner = static_cast<int>(r);
        step->historyRegions.add(info.historyRegions[r].name,
                                 regionOf(info.historyRegions[r], address));
    }
    std::vector<odb_Frame> frames;
    for (size_t f = 0; f < info.frames.size(); ++f) {
        address.owner = static_cast<int>(f);
        frames.push_back(frameOf(info.frames[f], address));
    }
    step->frames = odb_SequenceFrame(std::move(frames));
    return odb_Step(std::move(step));
}

}  // namespace

std::unique_ptr<OdbData> buildDatabase(std::unique_ptr<StorageFile> file) {
    auto odb = std::make_unique<OdbData>();
    const DatabaseInfo& info = file->structure();
    odb->name = info.name;
    buildAssembly(info, *odb);
    buildParts(info, *odb);
    // The link must exist before the steps are built, because each output's address copies its
    // shared pointer.
    odb->link = std::make_shared<FileLink>();
    odb->link->path = file->path();
    // Only the link is given here. `step` is set per step below, and `owner` and `index` per
    // output.
    FileAddress address{odb->link};
    for (size_t s = 0; s < info.steps.size(); ++s) {
        address.step = static_cast<int>(s);
        odb->steps.add(info.steps[s].name, stepOf(info.steps[s], address));
    }
    // The file moves into the link only now. `info` refers into it, and `file` is empty after the
    // move.
    odb->link->file = std::move(file);
    return odb;
}

}  // namespace odb_detail
