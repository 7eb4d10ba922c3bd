#ifndef QUARNEX_COMPONENT_SLOTS_H
#define QUARNEX_COMPONENT_SLOTS_H

#include "odb.h"

/// The tensor component slots, in their fixed order.
constexpr int kSlotCount = 6;
extern const char* const kSlotNames[kSlotCount];  // "11", "22", "33", "12", "13", "23"

/// The slot whose two digits end `label`, or -1 (also for labels shorter than two).
int slotOfLabel(const odb_String& label);
/// Sets present[s] for every slot that one of `labels` ends in; leaves the others.
void markPresentSlots(const odb_SequenceString& labels, bool (&present)[kSlotCount]);

#endif
