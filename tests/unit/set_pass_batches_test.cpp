// A set pass reads its values run by run from the blocks' arrays. Here it is
// held against the pass that reads them value by value through the API (kept
// below as the reference), on sets over blocks of mixed precision, type and
// width, with springs, not-a-numbers, signed zeros and ties at the ranks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "component_slots.h"
#include "config.h"
#include "engineering.h"
#include "field_fixture.h"
#include "field_types.h"
#include "field_value.h"
#include "invariants.h"
#include "odb.h"
#include "release.h"
#include "result_lines.h"
#include "running_extremes.h"
#include "set_lines.h"
#include "set_statistics.h"
#include "statistics_values.h"

namespace {

// ---- The reference: the set pass value by value through the API. ----

struct ReferenceLists {
    std::vector<double> quantity;
    std::vector<double> vector[3];
    std::vector<double> tensor[kSlotCount];
};

void referenceSelect(std::vector<double>& list, int p, GroupValues& group) {
    engineeringValues(list.data(), static_cast<int>(list.size()), p,
                      {engg_min, engg_max, group.range.min, group.range.max}, group.engg.min,
                      group.engg.max);
}

SetStatistics referenceAccumulate(const odb_SequenceFieldValue& values,
                                  const odb_SequenceString& labels) {
    for (int s = 0; s < kSlotCount; ++s) tensorCompPtr[s] = tensorMax[s];
    const ComponentStatistics carried = carriedComponentStatistics();
    SetStatistics set;
    ValueComponents handBack;
    for (int c = 0; c < 3; ++c) handBack.vector[c] = carried.vector[c].range.max;
    for (int s = 0; s < kSlotCount; ++s) {
        set.tensor[s].engg = carried.tensor[s].engg;
        handBack.tensor[s] = carried.tensor[s].range.max;
    }
    markPresentSlots(labels, set.present);
    ReferenceLists lists;
    const int n = values.size();
    for (int k = 0; k < n; ++k) {
        const odb_FieldValue value = values.constGet(k);
        set.dataType = value.type();
        const double q = odbE_printFieldValue(value, set.present, handBack);
        lists.quantity.push_back(q);
        if (!(kHasSpringRule && k == 0 && isSpringElement(value.baseElementType())))
            set.quantity.range.enter(q);
        if (!extract_field_components) continue;
        if (set.dataType == odb_Enum::VECTOR) {
            for (int c = 0; c < 3; ++c) {
                lists.vector[c].push_back(handBack.vector[c]);
                set.vector[c].range.enter(handBack.vector[c]);
            }
            continue;
        }
        for (int s = 0, filled = 0; s < kSlotCount && filled < handBack.slotsFilled; ++s) {
            if (!set.present[s]) continue;
            ++filled;
            lists.tensor[s].push_back(handBack.tensor[s]);
            set.tensor[s].range.enter(handBack.tensor[s]);
        }
    }
    const int p = percentileRank(per, n);
    referenceSelect(lists.quantity, p, set.quantity);
    if (extract_field_components) {
        for (int c = 0; c < 3; ++c) referenceSelect(lists.vector[c], p, set.vector[c]);
        if (isTensorKind(set.dataType))
            for (int s = 0; s < kSlotCount; ++s)
                if (set.present[s]) referenceSelect(lists.tensor[s], p, set.tensor[s]);
    }
    ComponentStatistics published = carried;
    for (int c = 0; c < 3; ++c) published.vector[c].range.max = handBack.vector[c];
    for (int s = 0; s < kSlotCount; ++s) {
        published.tensor[s].range.max = handBack.tensor[s];
        published.tensor[s].engg = set.tensor[s].engg;
    }
    publishComponentStatistics(published);
    return set;
}

void referenceInvariants(const odb_SequenceFieldValue& values, std::ostream& out,
                         const std::string& prefix, const odb_FieldOutput& field) {
    if (!tensor_invariants || !isStressFieldName(field.name())) return;
    const int n = values.size();
    const int p = percentileRank(per, n);
    std::vector<double> list(static_cast<size_t>(n));
    for (int i = 0; i < kInvariantCount; ++i) {
        if (!field.validInvariants().isMember(kInvariantTable[i].code)) continue;
        GroupValues statistics;
        for (int k = 0; k < n; ++k) {
            const double v = odbE_getTensorValue(values.constGet(k), i);
            statistics.range.enter(v);
            list[static_cast<size_t>(k)] = v;
        }
        const Extremes<double>& range = statistics.range;
        engineeringValues(list.data(), n, p,
                          {engg_min && !range.minAtStart(), engg_max && !range.maxAtStart(),
                           range.min, range.max},
                          statistics.engg.min, statistics.engg.max);
        writeLineGroup(out, prefix, kInvariantTable[i].quantity, statistics,
                       GroupFilter::SkipStartValues);
    }
}

void referencePass(const odb_FieldOutput& subset, std::ostream& out) {
    const odb_SequenceFieldValue values = subset.values();
    const SetStatistics set = referenceAccumulate(values, subset.componentLabels());
    const std::string prefix = fieldKeyPrefix("Step-1", 1, "__SET", subset.name());
    writeSetLines(out, prefix, set);
    referenceInvariants(values, out, prefix, subset);
}

void batchedPass(const odb_FieldOutput& subset, std::ostream& out) {
    odbE_printFieldValueCon(subset.values(), out, "Step-1", 1, "ELEMENT_SET", "__SET",
                            subset.name(), subset.validInvariants(), subset.componentLabels());
}

// ---- The database. ----

// Values with the awkward ones mixed in: about one in eight a signed zero, one
// in forty a not-a-number, the rest few distinct numbers so that ranks tie.
std::vector<double> rowValues(int rows, int width, std::uint32_t seed) {
    std::vector<double> values(static_cast<size_t>(rows) * width);
    std::uint32_t state = seed;
    for (double& v : values) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t pick = state >> 8;
        if (pick % 40 == 0)
            v = std::numeric_limits<double>::quiet_NaN();
        else if (pick % 8 == 1)
            v = pick % 16 == 1 ? -0.0 : 0.0;
        else
            v = (static_cast<double>(pick % 2001) - 1000.0) / 7.0;
    }
    return values;
}

// A spring block's first row (element 1) and its seventh (element 7) carry
// the extremes, so the spring rule shows in a set's extremes when either
// element comes first.
std::vector<double> springValues(int rows, int width, std::uint32_t seed) {
    std::vector<double> values = rowValues(rows, width, seed);
    for (int c = 0; c < width; ++c) {
        values[static_cast<size_t>(c)] = 5000.0 + c;
        values[static_cast<size_t>(6 * width + c)] = -5000.0 - c;
    }
    return values;
}

odbw::Block block(const std::string& instance, const std::string& elementType, int precision,
                  int elements, int width, std::uint32_t seed, int type = -1) {
    const int rows = elements * 2;
    const bool spring = elementType == "SPRING2";
    std::vector<double> values =
        spring ? springValues(rows, width, seed) : rowValues(rows, width, seed);
    // Double data no float holds, so a double that went through a float shows.
    if (precision == 1)
        for (double& v : values)
            if (v != 0) v += 1.0 / 3000.0;
    odbw::Block b = makeBlock(2, width, values, precision, elements);
    b.type = type;
    b.instance = instance;
    b.baseElementType = elementType;
    return b;
}

const std::vector<std::string> kTensorLabels = {"S11", "S22", "S33", "S12", "S13", "S23"};

odbw::FieldOutput field(const std::string& name, int type, std::vector<std::string> labels,
                        std::vector<odbw::Block> blocks) {
    odbw::FieldOutput f = makeField(name, type, std::move(blocks));
    f.componentLabels = std::move(labels);
    if (name == "S") f.validInvariants = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    return f;
}

// Two rows per element. Large blocks give the long lists that rank by buckets.
constexpr int kLarge = 9000;

std::vector<odbw::FieldOutput> fields() {
    return {
        field("S", 5, kTensorLabels,
              {block("PART-1-1", "C3D8", 0, kLarge, 6, 1),
               block("PART-1-1", "C3D8R", 1, kLarge / 2, 6, 2),
               block("PART-1-1", "CPS4", 0, 200, 4, 3)}),
        field(
            "U", 3, {"U1", "U2", "U3"},
            {block("SPRING-1", "SPRING2", 0, 50, 3, 4), block("PART-1-1", "C3D8", 1, kLarge, 3, 5),
             block("PART-1-1", "CPE4", 0, kLarge / 2, 2, 6)}),
        field("E", 2, {},
              {block("SPRING-1", "SPRING2", 1, 50, 1, 7),
               block("PART-1-1", "C3D8", 0, kLarge / 2, 1, 8),
               block("PART-1-1", "C3D8", 1, kLarge, 1, 9)}),
        // Blocks of their own types: a tensor kind with fewer values than
        // labels, then a scalar, so the set's last type decides its lines.
        field("MIXED", 8, {"LE11", "LE22", "LE33", "LE12"},
              {block("PART-1-1", "CPS4", 0, 400, 3, 10, 8),
               block("PART-1-1", "C3D8", 1, 200, 2, 11, 9),
               block("PART-1-1", "C3D8", 0, 100, 1, 12, 2),
               block("SPRING-1", "SPRING2", 0, 50, 3, 13, 3)}),
    };
}

odbw::Set elementSet(const std::string& name, std::vector<odbw::SetMember> members) {
    return {name, std::move(members)};
}

std::vector<int> labels(int first, int last, int step) {
    std::vector<int> out;
    for (int l = first; step > 0 ? l <= last : l >= last; l += step) out.push_back(l);
    return out;
}

odbw::Database database() {
    odbw::Database d = oneFrameDatabase(fields());
    d.parts.push_back({"SPRINGS", {}, {}});
    d.assembly.instances.push_back({"SPRING-1", "SPRINGS", {}, {}});
    d.assembly.elementSets = {
        elementSet("ALL", {{"SPRING-1", labels(1, 50, 1)}, {"PART-1-1", labels(1, kLarge, 1)}}),
        // Labels listed backwards and every third element, from both instances.
        elementSet("THIRDS", {{"PART-1-1", labels(kLarge, 1, -3)}, {"SPRING-1", labels(2, 50, 3)}}),
        elementSet("SPRINGFIRST", {{"SPRING-1", {7}}, {"PART-1-1", labels(100, 400, 1)}}),
        elementSet("FEW", {{"PART-1-1", {3, 250, 251}}}),
        elementSet("NONE", {{"PART-1-1", {kLarge + 5}}}),
    };
    return d;
}

// ---- The comparison. ----

std::string bits(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Every process-wide component value a pass reads or leaves, bit for bit.
std::string processWideValues() {
    std::string all;
    for (double* v : vectorMax) all += bits(*v) + " ";
    for (int s = 0; s < kSlotCount; ++s)
        all += bits(*tensorMax[s]) + " " + bits(*tensorEnggMax[s]) + " " + bits(*tensorEnggMin[s]) +
               " ";
    return all;
}

// Values a pass carries in, different from every start value.
void carryIn() {
    for (double* v : vectorMax) *v = 11.5;
    for (int s = 0; s < kSlotCount; ++s) {
        *tensorMax[s] = 20.0 + s;
        *tensorEnggMax[s] = 30.0 + s;
        *tensorEnggMin[s] = -30.0 - s;
    }
}

/// What one pass writes and leaves: its lines at full precision, or the
/// message of what it raised, and the process-wide values after it.
template <class Pass>
std::string outcome(Pass pass, const odb_FieldOutput& subset) {
    carryIn();
    std::ostringstream out;
    out.precision(17);
    try {
        pass(subset, out);
    } catch (const odb_Exception& e) {
        out << "raised: " << e.what();
    }
    return out.str() + "\n" + processWideValues();
}

struct Flags {
    bool components;
    bool enggMax;
    bool enggMin;
    double percentage;
};

// clang-format off
const Flags kFlags[] = {
    {true, true, true, 5},    // ranks by buckets in the long lists
    {true, true, true, 50},   // the median: often a zero, which the exact selection decides
    {true, false, true, 100}, // the rank at the end of the list: a not-a-number
    {true, true, false, 0},   // rank 0: the plain extremes
    {false, true, true, 5},
    {false, false, false, 5}, // no engineering values at all
};
// clang-format on

class SetPassBatchesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = new OpenDatabase(database()); }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
    static OpenDatabase* database_;
};

OpenDatabase* SetPassBatchesTest::database_ = nullptr;

TEST_F(SetPassBatchesTest, SameLinesAndValuesAsTheValueByValuePass) {
    tensor_invariants = true;
    const odb_SetRepository& sets = database_->odb().rootAssembly().elementSets(false);
    for (const Flags& flags : kFlags) {
        extract_field_components = flags.components;
        engg_max = flags.enggMax;
        engg_min = flags.enggMin;
        per = flags.percentage;
        for (const char* name : {"S", "U", "E", "MIXED"}) {
            const odb_FieldOutput& whole = database_->field(name);
            odb_SetRepositoryIT it(sets);
            for (it.first(); !it.isDone(); it.next()) {
                SCOPED_TRACE(std::string(name) + " over " + it.currentKey().CStr() +
                             ", percentage " + std::to_string(flags.percentage) +
                             (flags.components ? ", components" : ""));
                const odb_FieldOutput subset = whole.getSubset(it.currentValue());
                const std::string expected = outcome(referencePass, subset);
                EXPECT_EQ(outcome(batchedPass, subset), expected);
            }
        }
    }
}

// A pass over the whole model's values, not a subset's, reads its blocks whole.
TEST_F(SetPassBatchesTest, SameOverTheWholeModel) {
    tensor_invariants = true;
    extract_field_components = engg_max = engg_min = true;
    per = 5;
    for (const char* name : {"S", "U", "E", "MIXED"}) {
        SCOPED_TRACE(name);
        const odb_FieldOutput& whole = database_->field(name);
        EXPECT_EQ(outcome(batchedPass, whole), outcome(referencePass, whole));
    }
}

}  // namespace
