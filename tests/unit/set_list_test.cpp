// A set pass's working lists: kept from set to set, they must rank each set
// as fresh lists would, and their extremes must be those of entering the
// values one by one, zeros of either sign included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "running_extremes.h"
#include "set_list.h"

namespace {

std::string bits(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

std::string extremesOf(const Extremes<double>& range) {
    return bits(range.max) + " " + bits(range.min);
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SetListTest, TileExtremesAsEnteredOneByOne) {
    const std::vector<std::vector<float>> tiles = {
        {},
        {kNan},
        {kNan, kNan, kNan, kNan, kNan},
        {3, -2, 7, 1, -9, 4, 4.5f},
        // The zero that comes first is the maximum, or the minimum, whichever
        // lane of four it falls in.
        {-0.0f, 0.0f, -1, -2, -3},
        {-1, 0.0f, -2, -3, -0.0f},
        {0.0f, -1, -0.0f, -2, -3, -4, -5, -6},
        {1, 2, 3, 4, 0.0f, -0.0f, 5},
        {1, -0.0f, 2, 3, 0.0f},
        {5, -0.0f, 6, 0.0f},
        {-kInf, kInf, kNan, 2},
        {-kInf, -kInf},
        {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()},
    };
    // Extremes a pass carries in: the start values, and values the tile beats
    // or does not.
    const Extremes<double> starts[] = {{}, {0.0, 0.0}, {-0.0, -0.0}, {100, -100}, {2.5, 2.5}};
    for (const Extremes<double>& start : starts)
        for (const std::vector<float>& tile : tiles) {
            Extremes<double> expected = start, range = start;
            for (const float v : tile) expected.enter(v);
            enterExtremes(tile.data(), static_cast<int>(tile.size()), range);
            EXPECT_EQ(extremesOf(range), extremesOf(expected))
                << tile.size() << " values from " << extremesOf(start);
        }
}

// A long list ranks by its histogram; the same SetList used for a longer,
// then a shorter, then a long list again must give what a fresh one gives.
TEST(SetListTest, ReusedListRanksAsAFreshOne) {
    std::mt19937 random(20261216);
    const auto list = [&](int n, float scale) {
        std::vector<float> values(static_cast<std::size_t>(n));
        for (float& v : values)
            v = scale * std::uniform_real_distribution<float>(-1.0f, 2.0f)(random);
        return values;
    };
    // Overlapping ranges, so that a count left over from an earlier list
    // would move a rank.
    const std::vector<std::vector<float>> sets = {list(70000, 250), list(30000, 240),
                                                  list(900, 80), list(50000, 260)};
    SetList reused;
    for (const std::vector<float>& values : sets) {
        const int n = static_cast<int>(values.size());
        const int p = n / 20;
        SetList fresh;
        reused.clear();
        for (SetList* l : {&reused, &fresh}) {
            l->expect(n, true);
            l->add(values.data(), n);
        }
        const EngineeringRequest request = {true, true, -1, 1};
        double freshMin = 0, freshMax = 0, reusedMin = 0, reusedMax = 0;
        fresh.select(p, request, freshMin, freshMax);
        reused.select(p, request, reusedMin, reusedMax);
        EXPECT_EQ(bits(reusedMin) + " " + bits(reusedMax), bits(freshMin) + " " + bits(freshMax))
            << n << " entries";
    }
}

// A cleared list takes nothing and ranks as the plain extremes.
TEST(SetListTest, ClearedListRanksAsThePlainExtremes) {
    SetList list;
    std::vector<float> values(20000, 3.0f);
    list.expect(20000, true);
    list.add(values.data(), 20000);
    list.clear();
    list.add(values.data(), 20000);
    double enggMin = 0, enggMax = 0;
    list.select(5, {true, true, -1, 1}, enggMin, enggMax);
    EXPECT_EQ(enggMin, -1);
    EXPECT_EQ(enggMax, 1);
}

}  // namespace
