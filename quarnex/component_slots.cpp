/*
 * Maps a component label to one of the six tensor slots by its last two characters, and marks
 * which slots a list of labels covers.
 */
#include "component_slots.h"

#include <cstring>

const char* const kSlotNames[kSlotCount] = {"11", "22", "33", "12", "13", "23"};

int slotOfLabel(const odb_String& label) {
    const int length = label.Length();
    if (length < 2) return -1;
    // For "S12" this points at "12", which the loop matches as slot 3.
    const char* lastTwo = label.CStr() + (length - 2);
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (std::strcmp(lastTwo, kSlotNames[slot]) == 0) return slot;
    return -1;
}

void markPresentSlots(const odb_SequenceString& labels, bool (&present)[kSlotCount]) {
    for (int i = 0; i < labels.size(); ++i) {
        const int slot = slotOfLabel(labels.constGet(i));
        if (slot >= 0) present[slot] = true;
    }
}
