/*
 * Exercises ReusedMemory, which keeps blocks given back and hands one out again to a request it
 * can hold, and RawVector copying and growth. Sizes are given in units of kReusedFrom. The tests
 * show that a whole kept block is reused, that the smallest block that fits is chosen, and that
 * kept plus live bytes never exceed the most live at once.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "raw_vector.h"
#include "reused_memory.h"

namespace {

using odb_detail::kReusedFrom;
using odb_detail::ReusedMemory;

constexpr std::size_t kUnit = kReusedFrom;

TEST(ReusedMemory, ABlockGivenBackServesTheNextRequestThatFitsIt) {
    ReusedMemory memory;
    void* const first = memory.take(4 * kUnit);
    std::memset(first, 1, 4 * kUnit);
    memory.giveBack(first);
    EXPECT_EQ(memory.keptBytes(), 4 * kUnit);
    // A little smaller still fits, and the block is handed out whole.
    void* const again = memory.take(4 * kUnit - 4096);
    EXPECT_EQ(again, first);
    EXPECT_EQ(memory.keptBytes(), 0u);
    memory.giveBack(again);
    EXPECT_EQ(memory.keptBytes(), 4 * kUnit);
}

TEST(ReusedMemory, ASmallerRequestTakesTheSmallestBlockThatHoldsIt) {
    ReusedMemory memory;
    void* const large = memory.take(8 * kUnit);
    void* const middle = memory.take(3 * kUnit);
    void* const small = memory.take(2 * kUnit);
    memory.giveBack(large);
    memory.giveBack(middle);
    memory.giveBack(small);
    // kUnit + 1 fits blocks of 2, 3 and 8 units and takes the smallest, 2; then 2 * kUnit + 1
    // takes the 3; then kUnit takes the 8, the only one left.
    EXPECT_EQ(memory.take(kUnit + 1), small);
    EXPECT_EQ(memory.take(2 * kUnit + 1), middle);
    EXPECT_EQ(memory.take(kUnit), large);
    EXPECT_EQ(memory.keptBytes(), 0u);
    memory.giveBack(small);
    memory.giveBack(middle);
    memory.giveBack(large);
}

TEST(ReusedMemory, KeptAndLiveBytesNeverPassTheMostLiveAtOnce) {
    ReusedMemory memory;
    void* a = memory.take(3 * kUnit);
    void* b = memory.take(3 * kUnit);  // 6 units live at most
    memory.giveBack(a);
    memory.giveBack(b);
    void* c = memory.take(5 * kUnit);  // fits neither: 6 + 5 would pass 6, both go
    EXPECT_EQ(memory.keptBytes(), 0u);
    memory.giveBack(c);
    void* d = memory.take(6 * kUnit);  // fits nothing kept: 5 goes to stay within 6
    EXPECT_EQ(memory.keptBytes(), 0u);
    memory.giveBack(d);
}

TEST(ReusedMemory, RawVectorsOfEitherSizeKeepTheirValuesAsTheyGrow) {
    // One size well below kReusedFrom bytes and one float past it, so both kinds of RawVector
    // storage are grown.
    for (std::size_t n : {std::size_t(10), kReusedFrom / sizeof(float) + 1}) {
        odb_detail::RawVector<float> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(i);
        // Copies, then doubles the size; the copied values must survive the resize.
        odb_detail::RawVector<float> grown = values;
        grown.resize(2 * n);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(grown[i], static_cast<float>(i));
    }
}

}  // namespace
