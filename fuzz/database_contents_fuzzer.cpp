// Bytes as the recipe of a database: its sets, steps, history, frames, field
// outputs and blocks with their codes, sizes, labels and values, and the
// configuration flags. Written by the writer (recipes it refuses are
// skipped), then walked by the program. Byte mutations of a database file
// rarely get past the file's checksums; this target reaches the program's
// statistics with every odd value a valid database can hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config.h"
#include "odb.h"
#include "odb_Writer.h"
#include "program_walk.h"
#include "scratch.h"

namespace {

/// Small counts keep the recipes short and the runs fast.
constexpr int kMaxMembers = 3;
constexpr int kMaxRows = 5;
constexpr int kMaxWidth = 8;

const std::vector<std::string> kNames = {"S", "U", "E", "RF", "Step-1", "A B", "Warn", "Info", ""};
const std::vector<std::string> kDescriptions = {"Stress components", "Spatial displacement",
                                                "Element energy", "Other", ""};
// Only "I-1" and "I-2" name instances that database() creates. The other two entries give blocks
// whose instance name matches no instance.
const std::vector<std::string> kInstances = {"I-1", "I-2", "", "NONE"};
const std::vector<std::string> kElementTypes = {"C3D8", "SPRINGA", "CONN3D2", "S4R", ""};
const std::vector<std::string> kComponentLabels = {"S11", "S22", "S33", "S12", "S13",
                                                   "S23", "U1",  "U2",  "U3",  "X"};

class Recipe {
public:
    Recipe(const uint8_t* data, size_t size) : in_(data, size) {}

    // Draws a value from 0 to most inclusive. Once the bytes run out, FuzzedDataProvider gives the
    // low end, so a short input yields zero counts and empty lists rather than failing.
    int count(int most = kMaxMembers) { return in_.ConsumeIntegralInRange(0, most); }
    int code(int low, int high) { return in_.ConsumeIntegralInRange(low, high); }
    // Labels run from -2 to 6, so zero and negative labels reach both the writer and the walk.
    int label() { return in_.ConsumeIntegralInRange(-2, 6); }
    bool flag() { return in_.ConsumeBool(); }
    // The pool must not be empty, because size() - 1 would then wrap to the largest size_t.
    const std::string& pick(const std::vector<std::string>& pool) {
        return pool[in_.ConsumeIntegralInRange<size_t>(0, pool.size() - 1)];
    }
    double number() { return in_.ConsumeFloatingPoint<double>(); }
    // Plain numbers mostly: the extremes come from the provider's own choices.
    double value() { return flag() ? number() : in_.ConsumeIntegralInRange(-100, 100); }

    // Draws the count before any item and then makes the items front to back. Reordering any call
    // in Recipe therefore changes how every later byte is read, and saved corpus inputs turn into
    // different recipes.
    template <typename T, typename Make>
    std::vector<T> list(int most, Make make) {
        std::vector<T> items(static_cast<size_t>(count(most)));
        for (T& item : items) item = make();
        return items;
    }

    std::vector<int> labels() { return list<int>(kMaxRows, [&] { return label(); }); }

    /// Sets whose members name instances of `instances`, the names their
    /// owner may give (any other name makes the writer refuse the recipe).
    std::vector<odbw::Set> sets(const std::vector<std::string>& instances) {
        return list<odbw::Set>(2, [&] {
            odbw::Set set{pick(kNames), {}};
            set.members = list<odbw::SetMember>(2, [&] {
                return odbw::SetMember{pick(instances), labels()};
            });
            return set;
        });
    }

    // Each field is drawn on its own, so a block can disagree with itself: numberOfElements need
    // not match length, and the component labels need not match width.
    odbw::Block block() {
        odbw::Block b;
        // -1 lies below every code of odb_DataTypeEnum; otherwise the type is any code from 0 to
        // 9.
        b.type = flag() ? -1 : code(0, 9);
        b.ownComponentLabels = flag();
        if (b.ownComponentLabels) b.componentLabels = componentLabels();
        b.position = code(0, 6);
        b.instance = pick(kInstances);
        b.baseElementType = pick(kElementTypes);
        b.precision = code(0, 1);
        b.length = count(kMaxRows);
        b.width = count(kMaxWidth);
        // The product is taken in size_t and is at most 5 × 8 = 40 values. They all go into data
        // for precision 0 or all into dataDouble for precision 1, never into both.
        const size_t values = static_cast<size_t>(b.length) * b.width;
        for (size_t i = 0; i < values; ++i) {
            if (b.precision == 0)
                b.data.push_back(static_cast<float>(value()));
            else
                b.dataDouble.push_back(value());
        }
        b.numberOfElements = count(kMaxRows);
        const bool elements = flag();
        // At least one kind of label is present. When elements is false, nodes is true and no flag
        // is drawn; when elements is true, a further flag decides nodes.
        const bool nodes = !elements || flag();
        // Each label array that is filled gets exactly length entries, one per row.
        for (int row = 0; row < b.length; ++row) {
            if (elements) b.elementLabels.push_back(label());
            if (elements) b.integrationPoints.push_back(label());
            if (nodes) b.nodeLabels.push_back(label());
        }
        return b;
    }

    std::vector<std::string> componentLabels() {
        return list<std::string>(6, [&] { return pick(kComponentLabels); });
    }

    odbw::FieldOutput fieldOutput() {
        odbw::FieldOutput field;
        field.name = pick(kNames);
        field.description = pick(kDescriptions);
        field.type = code(0, 9);
        // Up to six labels are drawn, repeats allowed, unrelated to the type or to any block's
        // width.
        field.componentLabels = componentLabels();
        // The codes 0 to 11 include 8, which odb_InvariantEnum leaves unnamed.
        field.validInvariants = list<int>(4, [&] { return code(0, 11); });
        field.isComplex = flag();
        field.locations = list<int>(2, [&] { return code(0, 6); });
        field.blocks = list<odbw::Block>(kMaxMembers, [&] { return block(); });
        return field;
    }

    odbw::HistoryRegion historyRegion() {
        odbw::HistoryRegion region;
        // A number from 0 to 9 is appended, so "U" and 4 give "U4", and two regions of one step
        // share a name less often.
        region.name = pick(kNames) + std::to_string(count(9));
        region.description = pick(kDescriptions);
        region.point = {label(), label(), label(), label(), flag() ? pick(kNames) : ""};
        region.outputs = list<odbw::HistoryOutput>(2, [&] {
            odbw::HistoryOutput output{pick(kNames), {}};
            // Draws up to 3 samples of up to 3 floats each, so the rows of one output may differ
            // in length.
            output.samples = list<std::vector<float>>(3, [&] {
                return list<float>(3, [&] { return static_cast<float>(value()); });
            });
            return output;
        });
        return region;
    }

    odbw::Step step() {
        odbw::Step s;
        s.name = pick(kNames);
        // The mass is either -1 or any double the provider gives.
        s.mass = flag() ? -1.0 : number();
        // These lists can be shorter than 3 or 6 entries, down to empty.
        s.massCenter = list<double>(3, [&] { return number(); });
        s.inertiaAboutCenter = list<double>(6, [&] { return number(); });
        s.inertiaAboutOrigin = list<double>(6, [&] { return number(); });
        s.historyRegions = list<odbw::HistoryRegion>(2, [&] { return historyRegion(); });
        s.frames = list<odbw::Frame>(2, [&] {
            odbw::Frame frame{pick(kDescriptions), label(), {}};
            frame.fieldOutputs = list<odbw::FieldOutput>(kMaxMembers, [&] { return fieldOutput(); });
            return frame;
        });
        return s;
    }

    odbw::Database database() {
        odbw::Database db;
        db.name = "recipe";
        // The part's sets may only name instance "", and each instance's sets may name "" or that
        // instance itself, following the rule on sets(). The assembly's sets name either instance.
        db.parts = {{"P", sets({""}), sets({""})}};
        db.assembly.instances = {{"I-1", "P", sets({"", "I-1"}), sets({"", "I-1"})},
                                 {"I-2", "P", sets({"", "I-2"}), sets({"", "I-2"})}};
        db.assembly.elementSets = sets({"I-1", "I-2"});
        db.assembly.nodeSets = sets({"I-1", "I-2"});
        db.steps = list<odbw::Step>(2, [&] { return step(); });
        return db;
    }

    // configure runs before database(), so its 13 flags, then compute_values and then per are the
    // first values drawn from each input.
    void configure() {
        resetConfiguration();
        for (bool* setting : {&extract_mass, &extract_history, &extract_field,
                              &extract_minMax_history, &extract_all_field, &extract_stress_field,
                              &extract_spatial_field, &extract_element_field, &extract_field_sets,
                              &extract_field_components, &engg_min, &engg_max, &tensor_invariants})
            *setting = flag();
        // compute_values is true for codes 1 to 3, so three of the four codes turn it on.
        compute_values = code(0, 3) != 0;
        per = code(0, 100);
    }

private:
    FuzzedDataProvider in_;
};

}  // namespace

// Values are drawn in a fixed order, configuration first and then the whole database, before
// anything is written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recipe recipe(data, size);
    recipe.configure();
    const odbw::Database database = recipe.database();
    // The same file name is used for every input and is rewritten each time.
    const std::string path = scratchDirectory() + "/recipe.odb";
    try {
        // A recipe the writer refuses raises odb_Exception, and that input ends here without
        // opening anything.
        odbw::writeOdb(path, database);
    } catch (const odb_Exception&) {
        return 0;
    }
    odb_initializeAPI();
    // Any odb_Exception from opening or walking ends the input quietly. Any other exception, or a
    // crash, reaches the fuzzer.
    try {
        odb_Odb& odb = openOdb(path.c_str(), true, false);
        walkWithProgram(odb);
        // close is reached only when both the open and the walk succeeded.
        odb.close();
    } catch (const odb_Exception&) {
    }
    odb_finalizeAPI();
    return 0;
}
