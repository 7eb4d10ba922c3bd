// The whole-model lines on any number of workers: the same bytes as on one.

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "field_fixture.h"
#include "statistics_workers.h"
#include "whole_model.h"

namespace {

constexpr int kScalar = 2, kVector = 3, kTensor = 5;
constexpr int kSingle = 0, kDouble = 1;
constexpr int kNodal = 0;
constexpr int kMises = 4;
// Enough rows for three shares of a block, and for two: a share whose lists
// are ranked by histograms has at least as many rows as they have buckets.
constexpr int kLong = 3 * 65536 + 37;
constexpr int kShort = 2 * 65536 + 11;

/// Values with many ties, zeros of both signs and a not-a-number now and then.
std::vector<double> mixedValues(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& value : values) {
        const unsigned draw = random() % 100;
        if (draw < 2)
            value = std::nan("");
        else if (draw < 8)
            value = draw % 2 ? -0.0 : 0.0;
        else
            value = static_cast<int>(random() % 81) / 4.0 - 10;
    }
    return values;
}

/// A column whose largest value is a zero, -0 in the first rows and +0 after
/// (`sign` -1), or whose smallest is, +0 first and -0 after (`sign` 1); a
/// third of its entries are zeros and one in ten not a number, so the
/// engineering ranks fall on zeros and, for large percentages, on a NaN.
std::vector<double> zeroExtremes(int count, double sign) {
    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const bool later = i > count / 4;
        const double zero = (sign < 0) != later ? -0.0 : 0.0;
        values[static_cast<std::size_t>(i)] =
            i % 10 == 9 ? std::nan("") : (i % 3 == 0 ? zero : sign * (i % 7 + 1));
    }
    return values;
}

odbw::Block block(int type, int width, int rows, int precision, int elements, unsigned seed) {
    return makeBlock(type, width, mixedValues(rows * width, seed), precision, elements);
}

std::vector<odbw::FieldOutput> fields() {
    odbw::FieldOutput elementTensor =
        makeField("T", kTensor, {block(kTensor, 6, kLong, kSingle, kLong, 1)});
    odbw::FieldOutput nodalTensor = makeField("N", kTensor,
                                              {block(kTensor, 6, kShort, kSingle, kNodal, 2),
                                               block(kTensor, 4, kLong, kDouble, kNodal, 3)});
    nodalTensor.componentLabels = {"S11", "S22", "S33", "S12"};
    odbw::FieldOutput vector = makeField("V", kVector,
                                         {block(kVector, 3, kLong, kSingle, kNodal, 4),
                                          block(kVector, 3, kShort, kDouble, kShort / 2, 5)});
    odbw::FieldOutput springsFirst = makeField("S", kScalar,
                                               {block(kScalar, 1, kShort, kSingle, kNodal, 6),
                                                block(kScalar, 1, kLong, kDouble, kNodal, 7),
                                                block(kScalar, 1, kLong, kSingle, kLong, 8)});
    springsFirst.blocks[0].baseElementType = "SPRING2";
    springsFirst.validInvariants = {kMises};  // the element block goes by its Mises values
    odbw::FieldOutput springsLater = makeField("P", kScalar,
                                               {block(kScalar, 1, kShort, kDouble, kNodal, 9),
                                                block(kScalar, 1, kShort, kSingle, kNodal, 10)});
    springsLater.blocks[1].baseElementType = "SPRINGA";
    odbw::FieldOutput zeroMax =
        makeField("ZMAX", kScalar, {makeBlock(kScalar, 1, zeroExtremes(kLong, -1), kSingle, 0)});
    odbw::FieldOutput zeroMin =
        makeField("ZMIN", kScalar, {makeBlock(kScalar, 1, zeroExtremes(kLong, 1), kDouble, 0)});
    return {elementTensor, nodalTensor, vector, springsFirst, springsLater, zeroMax, zeroMin};
}

class WholeModelWorkersTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override {
        resetProgramState();
        setStatisticsWorkers(0);
    }

    /// The whole-model lines of every field output of `open`, in order, on `workers`.
    static std::string lines(OpenDatabase& open, int workers) {
        setStatisticsWorkers(workers);
        std::ostringstream out;
        const auto& outputs = open.odb().steps().at(0).second.frames()[0].fieldOutputs();
        for (int index = 0; index < outputs.size(); ++index) {
            const odb_FieldOutput& output = outputs.at(index).second;
            odbE_printFieldBulkDataCon(output.bulkDataBlocks(), out, "Step-1", 1, output.name(),
                                       output.validInvariants(), output.isComplex());
        }
        return out.str();
    }
};

int threadCount() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}

TEST_F(WholeModelWorkersTest, AnyNumberOfWorkersWritesTheSameBytes) {
    OpenDatabase open(oneFrameDatabase(fields()));
    const struct {
        bool components, min;
        double per;
    } cases[] = {
        {false, true, 0}, {false, true, 5}, {false, true, 50}, {false, false, 50}, {true, true, 0},
        {true, true, 5},  {true, true, 50}, {true, false, 50}, {true, true, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "components " << c.components << ", min " << c.min
                                          << ", percentage " << c.per);
        extract_field_components = c.components;
        engg_max = true;
        engg_min = c.min;
        per = c.per;
        const std::string one = lines(open, 1);
        EXPECT_NE(one.find("ZMAX__max\t-0\n"), std::string::npos) << one;
        EXPECT_NE(one.find("ZMIN__min\t0\n"), std::string::npos) << one;
        for (int workers : {2, 8}) EXPECT_EQ(lines(open, workers), one) << workers << " workers";
    }
}

// They end before a fork: see the statistics workers' tests.
TEST_F(WholeModelWorkersTest, WorkersStayForTheNextFieldOutput) {
    OpenDatabase open(oneFrameDatabase(fields()));
    engg_max = engg_min = extract_field_components = true;
    per = 5;
    sharedStatisticsWorkers().endThreads();
    const int before = threadCount();
    lines(open, 3);
    EXPECT_EQ(threadCount(), before + 2);
    lines(open, 3);
    EXPECT_EQ(threadCount(), before + 2) << "no thread is started anew";
}

}  // namespace
