/*
 * Computes, applies and reverses lists of slot changes; the computing functions leave the tables
 * alone, and only applying or reverting writes to one.
 */
#include "loadout/slot_edits.h"

namespace koredit {
namespace {

LoadoutSlot& SlotAt(SlotTable& slots, int slot) { return slots[static_cast<std::size_t>(slot)]; }

}  // namespace

void ApplySlotChanges(SlotTable& slots, const SlotChanges& changes) {
  for (const SlotChange& c : changes) SlotAt(slots, c.slot) = c.after;
}

// Order matters when a slot occurs twice: for A to B, then B to C, going backwards stores B and
// then A, while going forwards would end at B.
void RevertSlotChanges(SlotTable& slots, const SlotChanges& changes) {
  SlotChanges reverted;
  reverted.reserve(changes.size());
  for (auto c = changes.rbegin(); c != changes.rend(); ++c) reverted.push_back(SlotChange{c->slot, c->after, c->before});
  ApplySlotChanges(slots, reverted);
}

SlotChanges ChangeOneSlot(const SlotTable& slots, int slot, const LoadoutSlot& after) {
  const LoadoutSlot& before = slots[static_cast<std::size_t>(slot)];
  if (before == after) return {};
  return {SlotChange{slot, before, after}};
}

SlotChanges DiffSlotTables(const SlotTable& from, const SlotTable& to) {
  SlotChanges changes;
  // Element 0 is no slot, so a difference there is not reported.
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (from[at] != to[at]) changes.push_back(SlotChange{i, from[at], to[at]});
  }
  return changes;
}

}  // namespace koredit
