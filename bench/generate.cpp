// Writes a large synthetic database for the benchmark: a solid part meshed
// with many integration-point elements beside a part of springs, sets of a
// chosen number and size on the assembly, the solid instance and the solid
// part, frames full of the field outputs of a stress analysis, and long
// history outputs. The sizes come from the command line (see kUsage); the
// values are pseudo-random from a fixed seed, so the same options always give
// the same file.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "odb_Enum.h"
#include "odb_Exception.h"
#include "odb_Writer.h"

namespace {

using namespace odb_Enum;

// Printed after every usage error and alone for --help; the defaults it lists match the
// initializers in Options, with --nodes 0 meaning as many nodes as elements.
const char* const kUsage =
    "usage: bench_generate [--elements N] [--ips N] [--nodes N] [--springs N]\n"
    "                      [--steps N] [--frames N] [--elsets N] [--elset-size N]\n"
    "                      [--nsets N] [--nset-size N] [--regions N]\n"
    "                      [--history-length N] OUTPUT.odb\n"
    "  --elements        solid elements (default 250000)\n"
    "  --ips             integration points per solid element (default 8)\n"
    "  --nodes           nodes of the solid instance (default: as many as elements)\n"
    "  --springs         spring elements, two nodes each (default 2000)\n"
    "  --steps, --frames steps, and frames per step (default 2 and 2)\n"
    "  --elsets          element sets on each of assembly, instance and part (default 4)\n"
    "  --elset-size      elements per element set (default 10000)\n"
    "  --nsets           node sets on each of assembly, instance and part (default 2)\n"
    "  --nset-size       nodes per node set (default 10000)\n"
    "  --regions         history regions per step (default 50)\n"
    "  --history-length  samples per history output (default 10000)\n";

// The history regions below spell the solid instance's name as a literal in "Node SOLID-1.", so
// renaming this constant leaves those names unchanged.
const char* const kSolidInstance = "SOLID-1";
const char* const kSolidPart = "SOLID";
const char* const kSpringInstance = "SPRINGS-1";
const char* const kSpringPart = "SPRINGS";

// Every field is an int count written by exactly one option through kOptionSlots; nodes stays 0
// only until parseOptions replaces it with elements.
struct Options {
    int elements = 250000;
    int ips = 8;
    int nodes = 0;  // 0: as many as elements
    int springs = 2000;
    int steps = 2;
    int frames = 2;
    int elsets = 4;
    int elsetSize = 10000;
    int nsets = 2;
    int nsetSize = 10000;
    int regions = 50;
    int historyLength = 10000;
};

// Pairs an option's spelling with a pointer to the Options member it fills, so parseOptions
// handles every count option through one lookup and one assignment.
struct OptionSlot {
    const char* name;
    int Options::*field;
};

// Lookup is an exact string comparison, so order is irrelevant; a new count option needs an
// Options member, a row here and a line in kUsage.
const OptionSlot kOptionSlots[] = {
    {"--elements", &Options::elements},   {"--ips", &Options::ips},
    {"--nodes", &Options::nodes},         {"--springs", &Options::springs},
    {"--steps", &Options::steps},         {"--frames", &Options::frames},
    {"--elsets", &Options::elsets},       {"--elset-size", &Options::elsetSize},
    {"--nsets", &Options::nsets},         {"--nset-size", &Options::nsetSize},
    {"--regions", &Options::regions},     {"--history-length", &Options::historyLength},
};

// Exits with status 2 and never returns, so callers can test a condition and carry on without an
// else branch.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "bench_generate: " << message << "\n" << kUsage;
    std::exit(2);
}

// Rejects text with no digits (end == text), trailing characters such as "12x", negatives and
// anything above one billion, so the cast to int cannot overflow; strtol skips leading spaces, so
// " 5" parses as 5.
int parseCount(const char* name, const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000000L)
        usageError(std::string("bad value for ") + name + ": " + text);
    return static_cast<int>(value);
}

// Reads "--name N" pairs and the output path; returns the path.
std::string parseOptions(int argc, char** argv, Options& options) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Arguments are handled in order, so --help exits 0 only if every argument before it was
        // valid.
        if (std::strcmp(arg, "--help") == 0) {
            std::cout << kUsage;
            std::exit(0);
        }
        // Any argument not starting with '-' is the output path; a lone "-" is looked up as an
        // option and rejected as unknown.
        if (arg[0] != '-') {
            if (!path.empty()) usageError("more than one output path");
            path = arg;
            continue;
        }
        const OptionSlot* slot = nullptr;
        for (const OptionSlot& candidate : kOptionSlots)
            if (std::strcmp(arg, candidate.name) == 0) slot = &candidate;
        if (slot == nullptr) usageError(std::string("unknown option ") + arg);
        if (i + 1 >= argc) usageError(std::string("missing value for ") + arg);
        // The value is the next argument even if it starts with '-', so "--elements -5" consumes
        // "-5" and parseCount rejects it.
        options.*(slot->field) = parseCount(arg, argv[++i]);
    }
    if (path.empty()) usageError("no output path");
    // Applied after the loop, so an explicit --nodes 0 also falls back to the element count.
    if (options.nodes == 0) options.nodes = options.elements;
    // Springs, steps, frames, sets and regions may be zero; elements, integration points and nodes
    // may not.
    if (options.elements == 0 || options.ips == 0 || options.nodes == 0)
        usageError("elements, integration points and nodes must be at least 1");
    // Multiplied in long long so the check itself cannot overflow; it keeps block.length =
    // elements * ips in fillElementRows within int, e.g. the defaults give 2,000,000 rows.
    if (static_cast<long long>(options.elements) * options.ips > 2000000000LL)
        usageError("more than 2000000000 rows per block");
    return path;
}

// xorshift64*: fast, and the same sequence on every machine.
class Random {
public:
    // The same seed always yields the same sequence of uniform() values.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    /// A number in [-1, 1).
    float uniform() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t bits = state_ * 0x2545F4914F6CDD1DULL;
        // bits >> 11 keeps 53 bits, in [0, 2^53); times 2^-52 that is [0, 2), and subtracting 1
        // moves it to [-1, 1).
        return static_cast<float>(static_cast<double>(bits >> 11) * 0x1.0p-52 - 1.0);
    }

private:
    uint64_t state_;
};

// Consecutive labels from first: labelRange(1, 3) is {1, 2, 3}; a count of 0 gives an empty
// vector.
std::vector<int> labelRange(int first, int count) {
    std::vector<int> labels(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) labels[static_cast<size_t>(i)] = first + i;
    return labels;
}

// The elements of an element-based block: `elements` labels from 1, each
// repeated for its `ips` integration points.
void fillElementRows(odbw::Block& block, int elements, int ips) {
    // numberOfElements counts elements and length counts rows; with 2 elements and 3 points the
    // labels are 1,1,1,2,2,2 and the points 1,2,3,1,2,3.
    block.numberOfElements = elements;
    block.length = elements * ips;
    block.elementLabels.reserve(static_cast<size_t>(block.length));
    block.integrationPoints.reserve(static_cast<size_t>(block.length));
    for (int element = 1; element <= elements; ++element)
        for (int ip = 1; ip <= ips; ++ip) {
            block.elementLabels.push_back(element);
            block.integrationPoints.push_back(ip);
        }
}

// `width` values per row: a smooth variation along the rows, scaled by the
// load factor, with scatter on top. Each column has its own magnitude.
template <class T>
std::vector<T> rowValues(int rows, int width, double load, float scale, Random& random) {
    // Row-major: value (row, column) sits at row * width + column, sized in size_t so large blocks
    // do not overflow int.
    std::vector<T> values(static_cast<size_t>(rows) * static_cast<size_t>(width));
    size_t at = 0;
    for (int row = 0; row < rows; ++row) {
        // Six radians across all rows is just under one sine period, so trend runs from 0 through
        // +1 and -1 and back toward 0.
        const float trend = std::sin(6.0f * static_cast<float>(row) / static_cast<float>(rows));
        for (int column = 0; column < width; ++column) {
            // Column 0 gets the full scale and each later column less, e.g. stress scale 250 gives
            // column 2 a magnitude of about 83.3.
            const float columnScale = scale / static_cast<float>(column + 1);
            // One uniform() per value in row order; every block and field shares one generator, so
            // reordering any generation call changes all values generated after it.
            values[at++] = static_cast<T>(load * columnScale * (trend + 0.5f * random.uniform()));
        }
    }
    return values;
}

// Sets only position, instance, element type and rows; the caller fills width and data.
odbw::Block elementBlock(const char* instance, const char* elementType, int elements, int ips,
                         int position) {
    odbw::Block block;
    block.position = position;
    block.instance = instance;
    block.baseElementType = elementType;
    fillElementRows(block, elements, ips);
    return block;
}

// Rows are nodes labelled from 1; a nodal block carries no element labels.
odbw::Block nodalBlock(const char* instance, int nodes) {
    odbw::Block block;
    block.position = NODAL;
    block.instance = instance;
    block.length = nodes;
    block.nodeLabels = labelRange(1, nodes);
    return block;
}

// Ten invariants, given to every tensor field (S and E).
std::vector<int> allInvariants() {
    return {MISES,  MAX_PRINCIPAL, MID_PRINCIPAL, MIN_PRINCIPAL,         TRESCA,
            PRESS,  INV3,          MAX_INPLANE_PRINCIPAL, MIN_INPLANE_PRINCIPAL,
            OUTOFPLANE_PRINCIPAL};
}

// A full 3D tensor per integration point of the solids and per spring.
odbw::FieldOutput tensorField(const Options& options, const char* name, const char* description,
                              float scale, double load, Random& random) {
    odbw::FieldOutput field;
    field.name = name;
    field.description = description;
    field.type = TENSOR_FULL_3D;
    for (const char* component : {"11", "22", "33", "12", "13", "23"})
        field.componentLabels.push_back(std::string(name) + component);
    field.validInvariants = allInvariants();
    field.locations = {INTEGRATION_POINT};
    field.blocks.push_back(
        elementBlock(kSolidInstance, "HEX8", options.elements, options.ips, INTEGRATION_POINT));
    // The spring block has one row per spring, since each spring gets a single integration point.
    if (options.springs > 0)
        field.blocks.push_back(
            elementBlock(kSpringInstance, "SPRING2", options.springs, 1, INTEGRATION_POINT));
    for (odbw::Block& block : field.blocks) {
        block.width = 6;
        // Float data with six columns for every block, solid block first, so the solid rows draw
        // from the generator before the spring rows.
        block.data = rowValues<float>(block.length, 6, load, scale, random);
    }
    return field;
}

// A nodal field over both instances; `precision` 1 writes double values.
odbw::FieldOutput nodalField(const Options& options, const char* name, const char* description,
                             int type, std::vector<std::string> labels, int precision, float scale,
                             double load, Random& random) {
    odbw::FieldOutput field;
    field.name = name;
    field.description = description;
    field.type = type;
    field.componentLabels = std::move(labels);
    // Only vector fields offer an invariant (MAGNITUDE); scalar nodal fields offer none.
    if (type == VECTOR) field.validInvariants = {MAGNITUDE};
    field.locations = {NODAL};
    field.blocks.push_back(nodalBlock(kSolidInstance, options.nodes));
    // Two nodes per spring, so the spring instance has 2 * springs node rows.
    if (options.springs > 0) field.blocks.push_back(nodalBlock(kSpringInstance, 2 * options.springs));
    // Width follows the label count: 3 for U and RF, 1 for NT11.
    const int width = static_cast<int>(field.componentLabels.size());
    for (odbw::Block& block : field.blocks) {
        block.width = width;
        block.precision = precision;
        // Exactly one of data and dataDouble is filled, chosen by precision.
        if (precision == 0)
            block.data = rowValues<float>(block.length, width, load, scale, random);
        else
            block.dataDouble = rowValues<double>(block.length, width, load, scale, random);
    }
    return field;
}

// One value per solid element.
odbw::FieldOutput elementScalar(const Options& options, double load, Random& random) {
    odbw::FieldOutput field;
    field.name = "EVOL";
    field.description = "Element volume";
    field.type = SCALAR;
    field.componentLabels = {"EVOL"};
    field.locations = {WHOLE_ELEMENT};
    // One row per solid element at WHOLE_ELEMENT, so this block has elements rows, not elements *
    // ips.
    odbw::Block block = elementBlock(kSolidInstance, "HEX8", options.elements, 1, WHOLE_ELEMENT);
    block.width = 1;
    // The load enters only weakly, as 1 + 0.01 * load, with a scale of 1.
    block.data = rowValues<float>(block.length, 1, 1.0 + 0.01 * load, 1.0f, random);
    field.blocks.push_back(std::move(block));
    return field;
}

odbw::Frame makeFrame(const Options& options, int increment, double load, Random& random) {
    odbw::Frame frame;
    // std::to_string prints six decimals, e.g. a load of 0.5 gives "Step Time = 0.500000".
    frame.description = "Increment " + std::to_string(increment) + ": Step Time = " +
                        std::to_string(load);
    frame.incrementNumber = increment;
    auto& fields = frame.fieldOutputs;
    // Six field outputs in fixed order S, E, U, RF, EVOL, NT11; only NT11 is written in double
    // precision.
    fields.push_back(tensorField(options, "S", "Stress components", 250.0f, load, random));
    fields.push_back(tensorField(options, "E", "Strain components", 0.002f, load, random));
    fields.push_back(nodalField(options, "U", "Spatial displacement", VECTOR, {"U1", "U2", "U3"}, 0,
                                0.5f, load, random));
    fields.push_back(nodalField(options, "RF", "Reaction force", VECTOR, {"RF1", "RF2", "RF3"}, 0,
                                1000.0f, load, random));
    fields.push_back(elementScalar(options, load, random));
    fields.push_back(
        nodalField(options, "NT11", "Nodal temperature", SCALAR, {"NT11"}, 1, 80.0f, load, random));
    return frame;
}

odbw::HistoryRegion historyRegion(const Options& options, int index, Random& random) {
    odbw::HistoryRegion region;
    // Region 0 holds the whole-model energy outputs; every other region holds displacements at one
    // node.
    const bool wholeModel = index == 0;
    // Computed in long long so index * 7919 cannot overflow; the result lies in 1..nodes, e.g.
    // index 1 with 250000 nodes picks node 7920.
    const int node = 1 + static_cast<int>((static_cast<long long>(index) * 7919) % options.nodes);
    region.name = wholeModel ? "Assembly ASSEMBLY" : "Node SOLID-1." + std::to_string(node);
    region.description = wholeModel ? "Output at assembly ASSEMBLY" : "Output at a node";
    if (!wholeModel) region.point.node = node;
    const char* const wholeModelOutputs[] = {"ALLIE", "ALLKE", "ALLWK"};
    const char* const nodeOutputs[] = {"U1", "U2", "U3"};
    for (int k = 0; k < 3; ++k) {
        odbw::HistoryOutput output;
        output.name = wholeModel ? wholeModelOutputs[k] : nodeOutputs[k];
        output.samples.reserve(static_cast<size_t>(options.historyLength));
        for (int s = 0; s < options.historyLength; ++s) {
            const float time = static_cast<float>(s) / static_cast<float>(options.historyLength);
            // Sample s sits at time s / historyLength in [0, 1), with a value of that time scaled
            // by up to ±10 %.
            output.samples.push_back({time, time * (1.0f + 0.1f * random.uniform())});
        }
        region.outputs.push_back(std::move(output));
    }
    return region;
}

odbw::Step makeStep(const Options& options, int index, Random& random) {
    odbw::Step step;
    step.name = "Step-" + std::to_string(index + 1);
    // Mass grows linearly with the element count.
    step.mass = 7.85e-6 * options.elements;
    step.massCenter = {0.5, 0.25, 0.125};
    step.inertiaAboutCenter = {1.0, 2.0, 3.0, 0.0, 0.0, 0.0};
    step.inertiaAboutOrigin = {4.0, 5.0, 6.0, 0.0, 0.0, 0.0};
    // History regions draw from the generator before the frames of the same step do.
    for (int r = 0; r < options.regions; ++r)
        step.historyRegions.push_back(historyRegion(options, r, random));
    for (int f = 0; f < options.frames; ++f) {
        // Frames end at evenly spaced loads that keep rising across steps: with 2 frames, step 0
        // gives 0.5 and 1.0, step 1 gives 1.5 and 2.0.
        const double load = (index + static_cast<double>(f + 1) / options.frames);
        // Increment numbers start at 0 within each step.
        step.frames.push_back(makeFrame(options, f, load, random));
    }
    return step;
}

// Set `slot` of `slots` sets of `size` labels out of 1..`total`: contiguous
// ranges spread evenly, overlapping once the sets together exceed the model.
std::vector<int> setLabels(int slot, int slots, int size, int total) {
    // A set cannot be larger than the model; its labels then cover 1..total.
    if (size > total) size = total;
    // In long long so room * slot cannot overflow int; first runs from 1 at slot 0 to 1 + room at
    // the last slot, e.g. total 250000, size 10000 and 12 slots put slot 5 at 1 + 240000 * 5 / 11
    // = 109091.
    const long long room = total - size;
    const long long first = slots > 1 ? 1 + room * slot / (slots - 1) : 1;
    return labelRange(static_cast<int>(first), size);
}

// `count` sets named prefix-1, prefix-2, ... whose members lie in `instance`
// (empty for a part's sets); `owner` 0..2 keeps the owners' sets apart.
std::vector<odbw::Set> makeSets(const std::string& prefix, const std::string& instance, int owner,
                                int count, int size, int total) {
    std::vector<odbw::Set> sets;
    for (int k = 0; k < count; ++k) {
        odbw::Set set;
        set.name = prefix + "-" + std::to_string(k + 1);
        // Owner 0, 1 or 2 takes slots owner * count to owner * count + count - 1 of 3 * count, so
        // the assembly's, instance's and part's sets start at different labels; count 0 gives no
        // sets.
        set.members.push_back({instance, setLabels(owner * count + k, 3 * count, size, total)});
        sets.push_back(std::move(set));
    }
    return sets;
}

// The element sets (prefix + "ESET-k") and node sets (prefix + "NSET-k") of
// owner `index`: 0 the assembly, 1 the solid instance, 2 the solid part.
template <class Owner>
void addSets(Owner& owner, const std::string& prefix, const std::string& instance, int index,
             const Options& options) {
    // Element sets are spread over the element labels and node sets over the node labels.
    owner.elementSets = makeSets(prefix + "ESET", instance, index, options.elsets, options.elsetSize,
                                 options.elements);
    owner.nodeSets = makeSets(prefix + "NSET", instance, index, options.nsets, options.nsetSize,
                              options.nodes);
}

odbw::Database makeModel(const Options& options) {
    odbw::Database database;
    database.name = "bench";
    odbw::Assembly& assembly = database.assembly;
    odbw::Instance solid{kSolidInstance, kSolidPart, {}, {}};
    // Instance sets are named "IESET-k" and "INSET-k" and take slots after the assembly's.
    addSets(solid, "I", kSolidInstance, 1, options);
    assembly.instances.push_back(std::move(solid));
    // The spring instance gets no sets of its own.
    if (options.springs > 0) assembly.instances.push_back({kSpringInstance, kSpringPart, {}, {}});
    addSets(assembly, "", kSolidInstance, 0, options);
    // The springs belong to the first assembly set as well, as a support would.
    if (options.springs > 0 && !assembly.elementSets.empty())
        assembly.elementSets[0].members.push_back({kSpringInstance, labelRange(1, options.springs)});
    odbw::Part solidPart{kSolidPart, {}, {}};
    // Part sets name an empty instance, as makeSets expects for a part's members.
    addSets(solidPart, "P", "", 2, options);
    database.parts.push_back(std::move(solidPart));
    if (options.springs > 0) database.parts.push_back({kSpringPart, {}, {}});
    return database;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string path = parseOptions(argc, argv, options);
    // Timing starts after parsing and covers building the whole database in memory and writing it.
    const auto start = std::chrono::steady_clock::now();
    // One generator runs through all steps, so the file depends only on this seed and the option
    // values.
    Random random(20250101);
    odbw::Database database = makeModel(options);
    for (int s = 0; s < options.steps; ++s) database.steps.push_back(makeStep(options, s, random));
    try {
        // Only odb_Exception from writing is reported here, with status 1; bad options already
        // exited with 2.
        odbw::writeOdb(path, database);
    } catch (const odb_Exception& error) {
        std::cerr << "bench_generate: " << error.message() << "\n";
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // Counts solid rows only; spring rows are not included.
    std::cout << path << ": " << static_cast<long long>(options.elements) * options.ips
              << " rows per tensor field and frame, " << options.steps * options.frames
              << " frames, " << seconds.count() << " s\n";
    return 0;
}
