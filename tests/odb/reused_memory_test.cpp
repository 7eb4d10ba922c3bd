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

TEST(ReusedMemory, AMuchSmallerRequestGetsAFreshBlock) {
    ReusedMemory memory;
    void* const large = memory.take(8 * kUnit);
    void* const other = memory.take(8 * kUnit);
    memory.giveBack(large);
    memory.giveBack(other);
    // Fresh, and one large block goes to keep within the 16 units live before.
    void* const small = memory.take(2 * kUnit);
    EXPECT_EQ(memory.keptBytes(), 8 * kUnit);
    memory.giveBack(small);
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
    void* d = memory.take(kUnit / 2);  // fits nothing kept; 5 + 1/2 stays within 6
    EXPECT_EQ(memory.keptBytes(), 5 * kUnit);
    void* e = memory.take(5 * kUnit);
    EXPECT_EQ(e, c);
    memory.giveBack(d);
    memory.giveBack(e);
}

TEST(ReusedMemory, RawVectorsOfEitherSizeKeepTheirValuesAsTheyGrow) {
    for (std::size_t n : {std::size_t(10), kReusedFrom / sizeof(float) + 1}) {
        odb_detail::RawVector<float> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(i);
        odb_detail::RawVector<float> grown = values;
        grown.resize(2 * n);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(grown[i], static_cast<float>(i));
    }
}

}  // namespace
