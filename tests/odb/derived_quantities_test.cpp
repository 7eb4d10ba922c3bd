/*
 * Checks the quantities the API derives from tensor rows against hand-worked answers, algebraic
 * identities and each other: Mises, Tresca, pressure, the third invariant and the principal,
 * in-plane and out-of-plane values. Each test writes a one-frame database with field "S" built
 * from tensorRows and opens it through ApiTest. It then reads the results per value through
 * odb_FieldValue, and per block through odb_FieldBulkData and misesOfRows. Other checks cover
 * several concerns. Per-value and block results must agree bit for bit. A row must give the same
 * invariants alone as among neighbours. Rows reached through overlapping sets must each get their
 * own. Row ranges outside a block must throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_fixture.h"

namespace {

const std::vector<std::string> kFullLabels = {"S11", "S22", "S33", "S12", "S13", "S23"};

// This builds one type-5 block that carries its own labels, with one row per entry of `rows`. Row
// r sits on element r + 1 at integration point 1. Precision 0 stores floats in `data`; any other
// precision stores doubles in `dataDouble`.
odbw::Block tensorRows(const std::vector<std::string>& labels,
                       const std::vector<std::vector<double>>& rows, int precision) {
    odbw::Block block;
    block.type = 5;
    block.ownComponentLabels = true;
    block.componentLabels = labels;
    block.precision = precision;
    block.length = static_cast<int>(rows.size());
    // Width comes from the labels and the rows are copied without a size check, so every row must
    // hold exactly labels.size() values.
    block.width = static_cast<int>(labels.size());
    for (const std::vector<double>& row : rows)
        for (double v : row) {
            if (precision == 0)
                block.data.push_back(static_cast<float>(v));
            else
                block.dataDouble.push_back(v);
        }
    // Each row is its own element, so the element count equals the row count.
    block.numberOfElements = block.length;
    for (int r = 0; r < block.length; ++r) {
        block.elementLabels.push_back(r + 1);
        block.integrationPoints.push_back(1);
    }
    return block;
}

// The field always claims the full six labels. What the cases vary is the block's own labels.
odbw::FieldOutput stressField(std::vector<odbw::Block> blocks) {
    odbw::FieldOutput field;
    field.name = "S";
    field.type = 5;
    field.componentLabels = kFullLabels;
    field.blocks = std::move(blocks);
    return field;
}

// These are the hand-worked answers for one row, in the order expectQuantities compares them:
// mises, tresca, press and inv3, then the max, mid and min principals, the max and min in-plane
// principals and the out-of-plane principal.
struct Expected {
    const char* name;
    std::vector<std::string> labels;
    std::vector<double> row;
    float mises, tresca, press, inv3, maxP, midP, minP, maxIn, minIn, outOf;
};

// For pure shear of 10, the principals are 10, 0 and -10, so Mises = sqrt((100 + 100 + 400) / 2) =
// 10√3. The in-plane principals come from 11, 22 and 12 alone, and out-of-plane is 33. So shear in
// 13 leaves all three at 0, and compression in 33 puts -60 out of plane.
const float kRoot3 = std::sqrt(3.0f);

// Worked by hand: principal values first, the rest follows from them.
const Expected kCases[] = {
    {"uniaxial tension",
     kFullLabels,
     {100, 0, 0, 0, 0, 0},
     100,
     100,
     -100.0f / 3,
     100,
     100,
     0,
     0,
     100,
     0,
     0},
    {"uniaxial compression",
     kFullLabels,
     {0, 0, -60, 0, 0, 0},
     60,
     60,
     20,
     -60,
     0,
     0,
     -60,
     0,
     0,
     -60},
    {"hydrostatic",
     kFullLabels,
     {-50, -50, -50, 0, 0, 0},
     0,
     0,
     50,
     0,
     -50,
     -50,
     -50,
     -50,
     -50,
     -50},
    {"pure shear", kFullLabels, {0, 0, 0, 10, 0, 0}, 10 * kRoot3, 20, 0, 0, 10, 0, -10, 10, -10, 0},
    {"pure shear in 13",
     kFullLabels,
     {0, 0, 0, 0, 10, 0},
     10 * kRoot3,
     20,
     0,
     0,
     10,
     0,
     -10,
     0,
     0,
     0},
    // Principal 100, 0, 0: the same invariants as uniaxial tension.
    {"plane stress",
     {"S11", "S22", "S12"},
     {80, 20, 40},
     100,
     100,
     -100.0f / 3,
     100,
     100,
     0,
     0,
     100,
     0,
     0},
    {"labels without letters",
     {"11", "22", "12"},
     {80, 20, 40},
     100,
     100,
     -100.0f / 3,
     100,
     100,
     0,
     0,
     100,
     0,
     0},
    {"columns out of slot order",
     {"S12", "S22", "S11"},
     {40, 20, 80},
     100,
     100,
     -100.0f / 3,
     100,
     100,
     0,
     0,
     100,
     0,
     0},
    {"no tensor labels", {"U1", "U2"}, {3, 4}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The tolerance is absolute. The trace names the case and precision, so a failure shows which pair
// it came from.
void expectQuantities(const Expected& c, const odb_FieldValue& v, const std::string& where) {
    SCOPED_TRACE(where);
    const float tolerance = 1e-4f;
    EXPECT_NEAR(v.mises(), c.mises, tolerance);
    EXPECT_NEAR(v.tresca(), c.tresca, tolerance);
    EXPECT_NEAR(v.press(), c.press, tolerance);
    EXPECT_NEAR(v.inv3(), c.inv3, tolerance);
    EXPECT_NEAR(v.maxPrincipal(), c.maxP, tolerance);
    EXPECT_NEAR(v.midPrincipal(), c.midP, tolerance);
    EXPECT_NEAR(v.minPrincipal(), c.minP, tolerance);
    EXPECT_NEAR(v.maxInPlanePrincipal(), c.maxIn, tolerance);
    EXPECT_NEAR(v.minInPlanePrincipal(), c.minIn, tolerance);
    EXPECT_NEAR(v.outOfPlanePrincipal(), c.outOf, tolerance);
}

}  // namespace

class DerivedQuantities : public ApiTest {};

// A fresh database is opened for every case and both precisions. The block's Mises array is
// checked as well as the per-value accessor.
TEST_F(DerivedQuantities, HandWorkedTensorsInBothPrecisions) {
    for (const Expected& c : kCases)
        for (int precision : {0, 1}) {
            odb_Odb& odb =
                open(oneFrameDatabase({stressField({tensorRows(c.labels, {c.row}, precision)})}));
            const odb_FieldOutput field = firstField(odb);
            const std::string where = std::string(c.name) + (precision ? ", double" : ", single");
            expectQuantities(c, field.values()[0], where);
            EXPECT_NEAR(field.bulkDataBlocks()[0].mises()[0], c.mises, 1e-3f) << where;
        }
}

// Enough rows that a block's Mises values are computed in several ranges at
// once on a machine of several cores: each must still equal its own value's.
TEST_F(DerivedQuantities, ValuesAndBlocksAgreeToTheBit) {
    // The layouts are the full six labels, three labels out of slot order, and seven columns whose
    // last label, "SP", is not one of the six tensor labels.
    const std::vector<std::vector<std::string>> layouts = {
        kFullLabels, {"S12", "S22", "S11"}, {"S11", "S22", "S33", "S12", "S13", "S23", "SP"}};
    for (const std::vector<std::string>& labels : layouts)
        for (int precision : {0, 1}) {
            // 100003 rows is not a multiple of 2000, so the last range is short: it starts at
            // 100001 and asks for min(2000, 2) = 2 rows.
            std::vector<std::vector<double>> rows(100003, std::vector<double>(labels.size()));
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t c = 0; c < labels.size(); ++c)
                    rows[r][c] = std::sin(static_cast<double>(r * 7 + c * 13)) *
                                 (1.0 + static_cast<double>(r % 97));
            odb_Odb& odb =
                open(oneFrameDatabase({stressField({tensorRows(labels, rows, precision)})}));
            const odb_FieldOutput field = firstField(odb);
            const odb_FieldBulkData block = field.bulkDataBlocks()[0];
            // Rows asked for a range at a time, from a row that starts no tile.
            std::vector<float> ranges(rows.size());
            // The ranges start at row 1, so ranges[0] is never written. That is why the comparison
            // below skips it with r > 0.
            for (int first = 1; first < block.length(); first += 2000)
                block.misesOfRows(first, std::min(2000, block.length() - first),
                                  ranges.data() + first);
            const float* mises = block.mises();
            const odb_SequenceFieldValue values = field.values();
            int differing = 0;
            for (int r = 0; r < values.size(); ++r)
                differing += values[r].mises() != mises[r] || (r > 0 && ranges[r] != mises[r]);
            EXPECT_EQ(differing, 0) << labels.size() << " columns, precision " << precision;
        }
}

TEST_F(DerivedQuantities, MisesOfRowsOutsideTheBlockRaise) {
    odb_Odb& odb = open(oneFrameDatabase(
        {stressField({tensorRows(kFullLabels, {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}}, 0)})}));
    // The block has two rows, so valid starts are 0 to 2 and start plus count may not pass 2.
    const odb_FieldBulkData block = firstField(odb).bulkDataBlocks()[0];
    float out[3] = {-1, -1, -1};
    block.misesOfRows(2, 0, out);  // an empty range at the end is no error
    EXPECT_EQ(out[0], -1.0f);
    // The ranges are rejected in turn for a negative start, for ending at 3, past the 2 rows, for
    // starting past the end, and for a negative count. `out` must be left untouched by each of
    // them.
    for (const std::pair<int, int>& range :
         {std::make_pair(-1, 1), std::make_pair(1, 2), std::make_pair(3, 0), std::make_pair(0, -1)})
        EXPECT_THROW(block.misesOfRows(range.first, range.second, out), odb_Exception)
            << range.first << ", " << range.second;
    EXPECT_EQ(out[0], -1.0f);
}

TEST_F(DerivedQuantities, PrincipalsOfAFullTensorKeepTraceAndDeterminant) {
    const double s11 = 4, s22 = -2, s33 = 1, s12 = 1.5, s13 = -0.5, s23 = 2;
    odb_Odb& odb = open(oneFrameDatabase(
        {stressField({tensorRows(kFullLabels, {{s11, s22, s33, s12, s13, s23}}, 0)})}));
    const odb_FieldValue v = firstField(odb).values()[0];
    // A valid solve must order the principals and preserve the trace, the sum of the pairwise
    // products and the determinant. Together these three fix the eigenvalues.
    const double a = v.maxPrincipal(), b = v.midPrincipal(), c = v.minPrincipal();
    EXPECT_GE(a, b);
    EXPECT_GE(b, c);
    EXPECT_NEAR(a + b + c, s11 + s22 + s33, 1e-4);
    // This is the cofactor expansion of the symmetric 3×3 determinant along its first row.
    const double det = s11 * (s22 * s33 - s23 * s23) - s12 * (s12 * s33 - s23 * s13) +
                       s13 * (s12 * s23 - s22 * s13);
    EXPECT_NEAR(a * b * c, det, 1e-3);
    EXPECT_NEAR(a * b + b * c + c * a,
                s11 * s22 + s22 * s33 + s33 * s11 - s12 * s12 - s13 * s13 - s23 * s23, 1e-3);
    EXPECT_NEAR(v.tresca(), a - c, 1e-5);
}

// The layer keeps a row's invariants once computed, for every set that holds
// the row; rows beyond the first few thousand of a block, asked backwards and
// through overlapping sets, must still each get their own.
TEST_F(DerivedQuantities, InvariantsOfManyRowsThroughOverlappingSets) {
    const int rows = 9000;
    std::vector<std::vector<double>> tensors;
    // Row r is diagonal (r, 2r, -r), so its principals are 2r, r and -r. Tresca is 3r, press is
    // -(r + 2r - r) / 3 = -2r/3, the in-plane values from 11 and 22 are 2r and r, and out-of-plane
    // is -r.
    for (int r = 0; r < rows; ++r) tensors.push_back({1.0 * r, 2.0 * r, -1.0 * r, 0, 0, 0});
    odbw::Block block = tensorRows(kFullLabels, tensors, 0);
    block.instance = "PART-1-1";
    odbw::Database database = oneFrameDatabase({stressField({block})});
    std::vector<int> low, high;
    for (int label = 1; label <= 5000; ++label) low.push_back(label);
    // LOW holds elements 1 to 5000 and HIGH holds 4001 to 9000, so rows 4000 to 4999 appear in
    // both. HIGH's first value is row 4000, since element labels are row + 1.
    for (int label = 4001; label <= rows; ++label) high.push_back(label);
    // The block's instance, the assembly instance and its part all use the same names, so that the
    // two sets can resolve their element labels.
    database.assembly.instances = {{"PART-1-1", "PART", {}, {}}};
    database.assembly.elementSets = {{"HIGH", {{"PART-1-1", high}}}, {"LOW", {{"PART-1-1", low}}}};
    database.parts = {{"PART", {}, {}}};
    odb_Odb& odb = open(database);
    const odb_FieldOutput& field = firstField(odb);
    const struct {
        const char* what;
        odb_SequenceFieldValue values;
        int firstRow;
    } views[] = {
        {"set HIGH", field.getSubset(odb.rootAssembly().elementSets()["HIGH"]).values(), 4000},
        {"set LOW", field.getSubset(odb.rootAssembly().elementSets()["LOW"]).values(), 0},
        {"whole field", field.values(), 0},
    };
    for (const auto& view : views)
        for (int k = view.values.size() - 1; k >= 0; --k) {
            const odb_FieldValue v = view.values[k];
            const float r = static_cast<float>(view.firstRow + k);
            SCOPED_TRACE(std::string(view.what) + ", row " + std::to_string(view.firstRow + k));
            ASSERT_EQ(v.maxPrincipal(), 2 * r);
            ASSERT_EQ(v.midPrincipal(), r);
            ASSERT_EQ(v.minPrincipal(), -r);
            ASSERT_EQ(v.tresca(), 3 * r);
            ASSERT_EQ(v.press(), -(2 * r) / 3.0f);
            ASSERT_EQ(v.maxInPlanePrincipal(), 2 * r);
            ASSERT_EQ(v.minInPlanePrincipal(), r);
            ASSERT_EQ(v.outOfPlanePrincipal(), -r);
        }
}

// The layer solves neighbouring rows together; a row that converges late
// (or never, as one with a NaN) must change nothing of the rows beside it.
TEST_F(DerivedQuantities, InvariantsOfARowDoNotDependOnItsNeighbours) {
    const double nan = std::nan("");
    const std::vector<std::vector<double>> rows = {{100, 0, 0, 0, 0, 0},
                                                   {1.5, -2.25, 3.125, 0.7, -0.3, 1.1},
                                                   {123.456, 7.89, -0.5, 11, 0, -3},
                                                   {4, -2, 1, 1.5, -0.5, 2},
                                                   {nan, 1, 2, 3, 4, 5},
                                                   {1e30, -2e30, 5e29, 3e30, 0, 1e29},
                                                   {0, 0, 0, 0, 0, 0},
                                                   {-50, -50, -50, 0, 0, 0},
                                                   {2, 3, 5, 7, 11, 13}};
    const auto invariants = [](const odb_FieldValue& v) {
        return std::vector<float>{v.tresca(),
                                  v.press(),
                                  v.inv3(),
                                  v.maxPrincipal(),
                                  v.midPrincipal(),
                                  v.minPrincipal(),
                                  v.maxInPlanePrincipal(),
                                  v.minInPlanePrincipal(),
                                  v.outOfPlanePrincipal()};
    };
    // Comparing raw bytes makes a NaN result equal to itself, which float equality would not. It
    // also tells -0 from 0, so "identical" means bit for bit.
    const auto bits = [](const std::vector<float>& values) {
        return std::string(reinterpret_cast<const char*>(values.data()),
                           values.size() * sizeof(float));
    };
    // All nine rows share one block here. Each row is then written alone into its own database,
    // and the two results are compared.
    odb_Odb& together = open(oneFrameDatabase({stressField({tensorRows(kFullLabels, rows, 0)})}));
    const odb_SequenceFieldValue values = firstField(together).values();
    std::vector<std::string> inBlock;
    for (int r = 0; r < values.size(); ++r) inBlock.push_back(bits(invariants(values[r])));
    for (size_t r = 0; r < rows.size(); ++r) {
        odb_Odb& alone =
            open(oneFrameDatabase({stressField({tensorRows(kFullLabels, {rows[r]}, 0)})}));
        EXPECT_EQ(inBlock[r], bits(invariants(firstField(alone).values()[0]))) << "row " << r;
    }
}

TEST_F(DerivedQuantities, MagnitudeOfEveryValueOfTheRow) {
    odbw::Block block;
    block.type = 3;
    block.length = 2;
    block.width = 3;
    block.precision = 1;
    // The rows (3, 4, 0) and (1, 2, 2) have magnitudes 5 and 3. A vector field's Mises is expected
    // to be 0.
    block.dataDouble = {3, 4, 0, 1, 2, 2};
    block.nodeLabels = {1, 2};
    odbw::FieldOutput field;
    field.name = "U";
    field.type = 3;
    field.componentLabels = {"U1", "U2", "U3"};
    field.blocks = {block};
    odb_Odb& odb = open(oneFrameDatabase({field}));
    const odb_SequenceFieldValue values = firstField(odb).values();
    EXPECT_FLOAT_EQ(values[0].magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(values[1].magnitude(), 3.0f);
    EXPECT_FLOAT_EQ(values[0].mises(), 0.0f);
}
