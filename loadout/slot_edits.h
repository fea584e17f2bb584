// The one door through which the slot table changes after it is loaded: a
// change names a slot with its record before and after, and every edit (the
// editor's keys and prompts, the main menu's restore, a loadout applied from
// the command line) is a list of them, computed from the table as it stands
// and applied here. The difference of two tables is such a list too.
#pragma once

#include <vector>

#include "loadout/slots.h"

namespace koredit {

struct SlotChange {
  int slot = 0;  // 1 to 40
  LoadoutSlot before;
  LoadoutSlot after;
  bool operator==(const SlotChange&) const = default;
};

using SlotChanges = std::vector<SlotChange>;

// Stores each change's after record, in order.
void ApplySlotChanges(SlotTable& slots, const SlotChanges& changes);
// Puts each change's before record back, last change first.
void RevertSlotChanges(SlotTable& slots, const SlotChanges& changes);

// The change that gives slot the record after; none when it already holds it.
SlotChanges ChangeOneSlot(const SlotTable& slots, int slot, const LoadoutSlot& after);
// The slots, in order, whose records differ between from and to.
SlotChanges DiffSlotTables(const SlotTable& from, const SlotTable& to);

}  // namespace koredit
