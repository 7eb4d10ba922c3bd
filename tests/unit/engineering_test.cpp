// The percentile rank and the engineering selections.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineering.h"

namespace {

// Strictly greater: equal values and any comparison involving NaN give false.
TEST(EngineeringTest, MaxfunctionIsStrictlyGreater) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(maxfunction(2.0, 1.0));
    EXPECT_FALSE(maxfunction(1.0, 2.0));
    EXPECT_FALSE(maxfunction(1.0, 1.0));
    EXPECT_FALSE(maxfunction(nan, 1.0));
    EXPECT_FALSE(maxfunction(1.0, nan));
}

struct RankCase {
    double per;
    int n;
    int rank;
};

// The rank is per times n, divided by 100 and truncated, then held to 0..n. For example, 5 of 19
// is 95/100, so 0, and 5 of 20 is 1. Forming per times n first matters: 29 times 100 is exactly
// 2900, whereas 0.29 times 100 in double falls just under 29 and would truncate to 28. NaN gives
// 0.
TEST(EngineeringTest, RankFormsTheProductFirstAndTruncates) {
    const RankCase cases[] = {
        {29, 100, 29},
        {5, 19, 0},
        {5, 20, 1},
        {10, 7, 0},
        {10, 9, 0},
        {10, 10, 1},
        {50, 4, 2},
        {100, 5, 5},
        {0, 1000, 0},
        {99, 1, 0},
        {100, 1, 1},
        {50, 0, 0},
        // Outside 0..100 the rank stays inside the list.
        {-10, 50, 0},
        {150, 4, 4},
        {1e300, 4, 4},
        {std::nan(""), 4, 0},
    };
    for (const RankCase& c : cases)
        EXPECT_EQ(percentileRank(c.per, c.n), c.rank) << "per " << c.per << ", n " << c.n;
}

/// What `engineeringValues` gives for one request; an output it leaves alone
/// keeps 11 (minimum) or 13 (maximum).
struct Engineering {
    // Start values that no selection in these tests equals, so an untouched output shows.
    double min = 11;
    double max = 13;
};

template <class T>
Engineering engineering(T* list, int n, int p, const EngineeringRequest& request) {
    Engineering result;
    engineeringValues(list, n, p, request, result.min, result.max);
    return result;
}

/// Both directions, with the plain extremes the caller accumulated.
EngineeringRequest both(double plainMin, double plainMax) {
    // The request lists the minimum flag, the maximum flag, then the plain minimum and maximum.
    return {true, true, plainMin, plainMax};
}

struct SelectionCase {
    std::vector<double> values;
    int rank;
    double plainMax, plainMin;  // what the caller accumulated
    double enggMax, enggMin;
};

template <class T>
void expectSelections(const SelectionCase& c) {
    std::vector<T> list(c.values.begin(), c.values.end());
    const int n = static_cast<int>(list.size());
    const Engineering result = engineering(list.data(), n, c.rank, both(c.plainMin, c.plainMax));
    EXPECT_EQ(result.min, c.enggMin);
    EXPECT_EQ(result.max, c.enggMax);
}

TEST(EngineeringTest, SelectsTheRankFromEachEnd) {
    // enggMax is the rank-th largest value and enggMin the rank-th smallest. In 9, 7, 7, 3, rank 2
    // gives 7 both ways, and rank 4 swaps the ends to 3 and 9.
    const SelectionCase cases[] = {
        {{725, 472, 305, 175}, 2, 725, 175, 472, 305},
        {{175, 305, 472, 725}, 2, 725, 175, 472, 305},
        {{9, 7, 7, 3}, 1, 9, 3, 9, 3},
        {{9, 7, 7, 3}, 2, 9, 3, 7, 7},
        {{3, 7, 9, 7}, 3, 9, 3, 7, 7},
        {{9, 7, 7, 3}, 4, 9, 3, 3, 9},
        // Rank 0 gives the caller's extremes, whatever the list holds.
        {{4, 1, 2}, 0, 40, -10, 40, -10},
        {{5}, 1, 5, 5, 5, 5},
        {{5}, 0, 5, 5, 5, 5},
        {{}, 0, -1e308, 1e308, -1e308, 1e308},
        // A rank beyond the list counts as its length; a negative one as 0.
        {{1, 2, 3}, 7, 3, 1, 1, 3},
        {{}, 3, -1, 1, -1, 1},
        {{1, 2, 3}, -2, 3, 1, 3, 1},
    };
    // Every case runs on a double list and on a float list; all the listed values are exact in
    // float.
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rank " << c.rank << ", n " << c.values.size());
        expectSelections<double>(c);
        expectSelections<float>(c);
    }
}

TEST(EngineeringTest, EachDirectionOnlyWhenAsked) {
    std::vector<double> list = {725, 472, 305, 175};
    // With the first flag alone, only the minimum is chosen and max stays at its marker 13; the
    // mirror call leaves min at 11.
    const Engineering minOnly = engineering(list.data(), 4, 2, {true, false, 175, 725});
    EXPECT_EQ(minOnly.min, 305);
    EXPECT_EQ(minOnly.max, 13);
    const Engineering maxOnly = engineering(list.data(), 4, 2, {false, true, 175, 725});
    EXPECT_EQ(maxOnly.min, 11);
    EXPECT_EQ(maxOnly.max, 472);
}

TEST(EngineeringTest, RankTwentyNineOfAHundred) {
    std::vector<double> list;
    // Since 101 is prime, i times 37 modulo 101 visits each of 1..100 once. Rank 29 gives 29 from
    // the bottom and 72, the 29th from the top, from the other end.
    for (int i = 1; i <= 100; ++i) list.push_back((i * 37) % 101);  // 1..100, shuffled
    const Engineering result = engineering(list.data(), 100, percentileRank(29, 100), both(1, 100));
    EXPECT_EQ(result.min, 29);
    EXPECT_EQ(result.max, 72);
}

TEST(EngineeringTest, NotANumberRanksAfterEveryNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Four numbers and three NaNs: ranks 1 to 4 give the numbers from each end, while rank 5 from
    // below and rank 7 from above land on NaN.
    const std::vector<double> values = {nan, 4, nan, 1, 3, nan, 2};  // four numbers
    for (int rank = 1; rank <= 4; ++rank) {
        std::vector<double> list = values;
        const Engineering result = engineering(list.data(), 7, rank, both(1, 4));
        EXPECT_EQ(result.min, rank);
        EXPECT_EQ(result.max, 5 - rank);
    }
    std::vector<double> list = values;
    EXPECT_TRUE(std::isnan(engineering(list.data(), 7, 5, {true, false, 1, 4}).min));
    EXPECT_TRUE(std::isnan(engineering(list.data(), 7, 7, {false, true, 1, 4}).max));
    std::vector<float> floats(values.begin(), values.end());
    EXPECT_EQ(engineering(floats.data(), 7, 2, {false, true, 1, 4}).max, 3);
    EXPECT_TRUE(std::isnan(engineering(floats.data(), 7, 6, {false, true, 1, 4}).max));
}

TEST(EngineeringTest, FloatListsRankInSinglePrecision) {
    // 0.1f widened differs from 0.1: the result is the float's own value.
    std::vector<float> list = {0.1f, 0.3f, 0.2f};
    EXPECT_EQ(engineering(list.data(), 3, 2, {false, true, 0.1, 0.3}).max,
              static_cast<double>(0.2f));
    EXPECT_EQ(engineering(list.data(), 3, 1, {true, false, 0.1, 0.3}).min,
              static_cast<double>(0.1f));
}

TEST(EngineeringTest, SelectionStaysInsideTheList) {
    // Guards on both sides: a selection that strays past n moves them.
    std::vector<double> padded = {-100, 5, 1, 4, 2, 3, 100};
    const Engineering result = engineering(padded.data() + 1, 5, 9, both(1, 5));
    EXPECT_EQ(result.max, 1);
    EXPECT_EQ(result.min, 5);
    EXPECT_EQ(padded.front(), -100);
    EXPECT_EQ(padded.back(), 100);
}

// `selectEngineeringValues` is the reference: the rule by two selections.
template <class T>
void referenceValues(std::vector<T> list, int p, const EngineeringRequest& request, double& enggMin,
                     double& enggMax) {
    // Takes the list by value, so the caller's list is unchanged whatever the selection does with
    // its copy.
    selectEngineeringValues(list.data(), static_cast<int>(list.size()), p, request, enggMin,
                            enggMax);
}

std::string printed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Bits are compared, so -0.0 against 0.0 and NaNs with differing signs or payloads count as
// mismatches; the printed text makes a failure readable.
void expectSameBits(double actual, double expected) {
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
        << printed(actual) << " against " << printed(expected);
    EXPECT_EQ(printed(actual), printed(expected));
}

// One generated list: each entry drawn by `draw` from the generator.
struct ListKind {
    const char* name;
    double (*draw)(std::mt19937& random);
};

double anyNumber(std::mt19937& random) {
    return std::uniform_real_distribution<double>(-1e3, 1e3)(random);
}
// Draws from only five values, so the lists are full of ties.
double fewValues(std::mt19937& random) { return static_cast<double>(random() % 5); }
// Zeros of both signs, to see which sign each selection returns.
double signedZero(std::mt19937& random) { return random() % 2 ? 0.0 : -0.0; }
double zerosInTheMiddle(std::mt19937& random) {
    const double values[] = {-2, -1, -0.0, 0.0, 0.0, -0.0, 1, 2};
    return values[random() % 8];
}
double someNotANumber(std::mt19937& random) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // About one draw in five is a NaN, of either sign.
    switch (random() % 10) {
        case 0: return nan;
        case 1: return -nan;
        default: return anyNumber(random);
    }
}
double someInfinite(std::mt19937& random) {
    const double inf = std::numeric_limits<double>::infinity();
    switch (random() % 6) {
        case 0: return inf;
        case 1: return -inf;
        default: return anyNumber(random);
    }
}
// Not-a-numbers whose payloads put their order keys in the buckets of the
// infinities, which the collection of a bucket must still leave out.
double nanBesideInfinity(std::mt19937& random) {
    const std::uint64_t bits[] = {0x7FF0000000000001u, 0xFFF0000000000001u};
    const double inf = std::numeric_limits<double>::infinity();
    switch (random() % 6) {
        case 0: return inf;
        case 1: return -inf;
        case 2: {
            double nan;
            std::memcpy(&nan, &bits[random() % 2], sizeof nan);
            return nan;
        }
        default: return anyNumber(random);
    }
}
double mixed(std::mt19937& random) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {nan, -nan, -0.0, 0.0, 1, -1, inf, -inf};
    return random() % 3 ? anyNumber(random) : values[random() % 8];
}
double oneOctave(std::mt19937& random) {
    // Values in [1, 2), all sharing one exponent.
    return std::uniform_real_distribution<double>(1.0, 2.0)(random);
}

// The values of a list read in place as the middle column of rows of three,
// its histogram filled as a block's walk fills it; the rows stay as they are.
template <class T>
void viewValues(const std::vector<T>& values, int p, const EngineeringRequest& request,
                double& enggMin, double& enggMax) {
    const int n = static_cast<int>(values.size());
    // Each value sits at index 3i+1, the middle of a row of three, with -5 filling the other
    // columns; the view starts at rows.data() + 1 with stride 3.
    std::vector<T> rows(3 * values.size() + 1, T(-5));
    KeyHistogram<T> histogram;
    // The histogram is filled only when ranksByHistogram says n is ranked that way, as a block's
    // walk would fill it.
    if (ranksByHistogram(n)) histogram.start();
    for (int i = 0; i < n; ++i) {
        rows[3 * static_cast<std::size_t>(i) + 1] = values[static_cast<std::size_t>(i)];
        if (histogram.started()) histogram.enter(values[static_cast<std::size_t>(i)]);
    }
    const std::vector<T> before = rows;
    engineeringValues(ListView<T>{rows.data() + 1, 3, n}, histogram, p, request, enggMin, enggMax);
    // The view must leave the rows byte for byte as they were.
    EXPECT_EQ(std::memcmp(rows.data(), before.data(), rows.size() * sizeof(T)), 0);
}

template <class T>
void expectLikeTheReference(const std::vector<T>& values, int p) {
    const EngineeringRequest requests[] = {
        {true, true, -7, 7}, {true, false, -7, 7}, {false, true, -7, 7}};
    for (const EngineeringRequest& request : requests) {
        SCOPED_TRACE(::testing::Message() << "min " << request.min << ", max " << request.max);
        // Markers 11 and 13 on both sides, so every version alike must leave alone a direction
        // that was not asked for.
        double expectedMin = 11, expectedMax = 13, enggMin = 11, enggMax = 13;
        referenceValues(values, p, request, expectedMin, expectedMax);
        // A fresh copy for the list version, so every version starts from the same order.
        std::vector<T> list = values;
        engineeringValues(list.data(), static_cast<int>(list.size()), p, request, enggMin, enggMax);
        expectSameBits(enggMin, expectedMin);
        expectSameBits(enggMax, expectedMax);
        double viewMin = 11, viewMax = 13;
        viewValues(values, p, request, viewMin, viewMax);
        expectSameBits(viewMin, expectedMin);
        expectSameBits(viewMax, expectedMax);
    }
}

TEST(EngineeringTest, ValuesMatchTheSelectionsBitForBit) {
    const ListKind kinds[] = {
        {"numbers", anyNumber},
        {"ties", fewValues},
        {"zeros", signedZero},
        {"zeros in the middle", zerosInTheMiddle},
        {"not a number", someNotANumber},
        {"infinities", someInfinite},
        {"not a number beside infinity", nanBesideInfinity},
        {"one octave", oneOctave},
        {"mixed", mixed},
    };
    // A fixed seed, so a failing case repeats.
    std::mt19937 random(20261215);
    for (const ListKind& kind : kinds) {
        for (const int n : {1, 57, 16384, 100000}) {
            std::vector<double> values(static_cast<std::size_t>(n));
            for (double& v : values) v = kind.draw(random);
            // The float lists are the same draws narrowed.
            const std::vector<float> floats(values.begin(), values.end());
            for (const int p :
                 {0, 1, percentileRank(5, n), percentileRank(29, n), n / 2, n - n / 20, n, n + 3}) {
                SCOPED_TRACE(::testing::Message() << kind.name << ", n " << n << ", p " << p);
                expectLikeTheReference(values, p);
                expectLikeTheReference(floats, p);
            }
        }
    }
}

}  // namespace
