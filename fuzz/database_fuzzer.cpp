// Arbitrary bytes as a database file: opened (through the upgrade when the
// file says it is older) and read through every call the program makes, then
// walked by the program itself with every extraction switched on. Whatever
// the bytes, the only way out is an odb_Exception.

#include <cstddef>
#include <cstdint>

#include "config.h"
#include "odb.h"
#include "program_walk.h"
#include "scratch.h"

namespace {

// Accumulates what is read so that no read can be optimised away.
volatile double sink;

// Sums count entries and does nothing when values is null, so the null label arrays of a block
// cost nothing. For example, labels 1, 2 and 3 leave 6 in sink.
template <typename T>
void touch(const T* values, long count) {
    double sum = 0;
    for (long i = 0; values && i < count; ++i) sum += static_cast<double>(values[i]);
    sink = sum;
}

// Converts every entry; only the last one stays in sink, but each one is read.
template <typename T>
void touch(const odb_Sequence<T>& sequence) {
    for (int i = 0; i < sequence.size(); ++i) sink = static_cast<double>(sequence[i]);
}

void readValue(const odb_FieldValue& value) {
    // The precision decides which accessor is called, since the other one raises odb_Exception for
    // this row.
    if (value.precision() == odb_Enum::SINGLE_PRECISION)
        touch(value.data());
    else
        touch(value.dataDouble());
    // Every derived quantity is asked of every value, whatever its type, so each one is also
    // computed from scalars, vectors and rows with few components.
    const float derived[] = {value.magnitude(),     value.mises(),         value.tresca(),
                             value.press(),         value.inv3(),          value.maxPrincipal(),
                             value.midPrincipal(),  value.minPrincipal(),  value.maxInPlanePrincipal(),
                             value.minInPlanePrincipal(), value.outOfPlanePrincipal()};
    touch(derived, sizeof derived / sizeof derived[0]);
    sink = value.type() + value.position() + value.elementLabel() + value.nodeLabel() +
           value.integrationPoint() + value.baseElementType().Length() +
           value.instanceName().Length();
}

void readBlock(const odb_FieldBulkData& block) {
    const long rows = block.length();
    // rows × width is taken in long; for example, 5 rows of 6 give 30 values, and data() or
    // dataDouble() must supply that many.
    const long values = rows * block.width();
    sink = block.type() + block.position() + block.numberOfElements() +
           block.instanceName().Length() + block.baseElementType().Length() +
           block.componentLabels().size();
    // A label array may be null, and touch then skips it.
    touch(block.elementLabels(), rows);
    touch(block.nodeLabels(), rows);
    touch(block.integrationPoints(), rows);
    if (block.precision() == odb_Enum::SINGLE_PRECISION)
        touch(block.data(), values);
    else
        touch(block.dataDouble(), values);
    // mises() is read for every block, not only for tensor blocks.
    touch(block.mises(), rows);
}

void readField(const odb_FieldOutput& field) {
    sink = field.name().Length() + field.description().Length() + field.type() +
           field.componentLabels().size() + field.validInvariants().size() + field.isComplex();
    const odb_SequenceFieldLocation locations = field.locations();
    for (int i = 0; i < locations.size(); ++i) sink = locations[i].position();
    const odb_SequenceFieldBulkData blocks = field.bulkDataBlocks();
    for (int i = 0; i < blocks.size(); ++i) readBlock(blocks[i]);
    // values() goes over the same rows again through views, a second path through the data after
    // the blocks.
    const odb_SequenceFieldValue values = field.values();
    for (int i = 0; i < values.size(); ++i) readValue(values[i]);
}

// Builds one subset per set in the repository and reads it as fully as the field itself.
void readSubsets(const odb_FieldOutput& field, const odb_SetRepository& sets) {
    for (odb_SetRepositoryIT it(sets); !it.isDone(); it.next())
        readField(field.getSubset(it.currentValue()));
}

// Each field output is thus read once over the model and once per set of the assembly, of each
// instance and of each part. A part's sets match every instance of that part.
void readSubsetsOfEveryOwner(odb_Odb& odb, const odb_FieldOutput& field) {
    odb_Assembly& assembly = odb.rootAssembly();
    readSubsets(field, assembly.elementSets());
    readSubsets(field, assembly.nodeSets());
    for (odb_InstanceRepositoryIT it(assembly.instances()); !it.isDone(); it.next()) {
        readSubsets(field, it.currentValue().elementSets());
        readSubsets(field, it.currentValue().nodeSets());
    }
    for (odb_PartRepositoryIT it(odb.parts()); !it.isDone(); it.next()) {
        readSubsets(field, it.currentValue().elementSets());
        readSubsets(field, it.currentValue().nodeSets());
    }
}

void readHistory(const odb_HistoryRegion& region) {
    const odb_HistoryPoint point = region.historyPoint();
    sink = region.description().Length() + point.node().label() + point.element().label() +
           point.ipNumber() + point.sectionPoint().number() + point.region().name().Length();
    for (odb_HistoryOutputRepositoryIT it(region.historyOutputs()); !it.isDone(); it.next()) {
        // Each sample is a sequence of floats, and the rows are touched one by one.
        const odb_SequenceSequenceFloat samples = it.currentValue().data();
        sink = it.currentValue().name().Length();
        for (int i = 0; i < samples.size(); ++i) touch(samples[i]);
    }
}

void readStep(odb_Odb& odb, const odb_Step& step) {
    sink = step.name().Length() + step.mass();
    // The mass properties are sequences of whatever length the file holds.
    touch(step.massCenter());
    touch(step.inertiaAboutCenter());
    touch(step.inertiaAboutOrigin());
    for (odb_HistoryRegionRepositoryIT it(step.historyRegions()); !it.isDone(); it.next())
        readHistory(it.currentValue());
    // Holds a reference into the step's sequence, and the frames are read by index.
    const odb_SequenceFrame& frames = step.frames();
    for (int f = 0; f < frames.size(); ++f) {
        sink = frames[f].description().Length() + frames[f].incrementNumber();
        for (odb_FieldOutputRepositoryIT it(frames[f].fieldOutputs()); !it.isDone(); it.next()) {
            readField(it.currentValue());
            // The subsets are taken only after the whole field has been read.
            readSubsetsOfEveryOwner(odb, it.currentValue());
        }
    }
}

void readModel(odb_Odb& odb) {
    sink = odb.name().Length() + odb.rootAssembly().name().Length();
    for (odb_InstanceRepositoryIT it(odb.rootAssembly().instances()); !it.isDone(); it.next())
        sink = it.currentValue().partName().Length();
    for (odb_StepRepositoryIT it(odb.steps()); !it.isDone(); it.next())
        readStep(odb, it.currentValue());
}

// Sets the switches and a percentage of 10. It is called after readModel and before
// walkWithProgram, which runs with them.
void switchEverythingOn() {
    extract_mass = extract_history = extract_field = extract_minMax_history = true;
    extract_all_field = extract_field_sets = extract_field_components = true;
    engg_min = engg_max = tensor_invariants = true;
    per = 10.0;
}

odb_Odb& open(const odb_String& path) {
    // A current file opens directly. An older file is first upgraded into the scratch directory,
    // and the name with ".odb" appended is what gets opened.
    if (!isUpgradeRequiredForOdb(path)) return openOdb(path, true, false);
    const odb_String upgraded = (scratchDirectory() + "/upgraded").c_str();
    upgradeOdb(path, upgraded);
    return openOdb(upgraded.CStr() + std::string(".odb"), true, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input replaces input.odb, so the path is the same for every run.
    const odb_String path = writeScratchFile("input.odb", data, size).c_str();
    odb_initializeAPI();
    // The reads and the program's walk run inside one try: any odb_Exception ends the input
    // quietly, and anything else reaches the fuzzer.
    try {
        odb_Odb& odb = open(path);
        readModel(odb);
        switchEverythingOn();
        walkWithProgram(odb);
        // close is reached only when every read and the walk succeeded.
        odb.close();
    } catch (const odb_Exception&) {
    }
    odb_finalizeAPI();
    return 0;
}
