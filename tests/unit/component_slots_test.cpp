// Tensor slots from component labels.

#include <gtest/gtest.h>

#include "component_slots.h"

namespace {

// Only the last two characters count: 11, 22, 33, 12, 13 and 23 name slots 0 to 5, while 21, 32
// and labels shorter than two characters give -1.
TEST(ComponentSlotsTest, LabelsNameTheSlotOfTheirLastTwoCharacters) {
    const struct {
        const char* label;
        int slot;
    } cases[] = {{"S11", 0}, {"11", 0},   {"LE22", 1}, {"S33", 2}, {"S12", 3}, {"S13", 4},
                 {"S23", 5}, {"S21", -1}, {"1", -1},   {"", -1},   {"S1", -1}, {"E32", -1}};
    for (const auto& c : cases) EXPECT_EQ(slotOfLabel(odb_String(c.label)), c.slot) << c.label;
}

TEST(ComponentSlotsTest, MarkingLeavesSlotsAlreadyPresent) {
    bool present[kSlotCount] = {false, false, false, false, true, false};
    // Marking only sets slots: S11 and S12 set slots 0 and 3, X sets nothing, and slot 4 stays
    // true.
    markPresentSlots(odb_SequenceString({"S11", "X", "S12"}), present);
    const bool expected[kSlotCount] = {true, false, false, true, true, false};
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(present[slot], expected[slot]) << slot;
}

}  // namespace
