// The undo history of the slot table for the run: each step is what one edit
// changed (its SlotChanges, never a copy of the table), the steps done
// oldest first, then those undone that can still be redone. Every edit the
// user makes reaches the table through CommitSlotChanges, so the history
// sees them all.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "loadout/slot_edits.h"

namespace koredit {

// The most steps kept; past it the oldest is dropped.
constexpr std::size_t kHistorySteps = 1000;

struct SlotHistory {
  std::deque<SlotChanges> steps;
  std::size_t done = 0;  // steps[0, done) are in the table; the rest were undone
};

// Applies the changes and records them as one step, after dropping the steps
// that could have been redone. An empty list changes and records nothing.
void CommitSlotChanges(SlotTable& slots, SlotHistory& history, const SlotChanges& changes);
// Puts back the before records of the last step done and returns that step;
// nothing when no step is left to undo.
std::optional<SlotChanges> UndoSlotChanges(SlotTable& slots, SlotHistory& history);
// Applies the step undone last again and returns it; nothing when there is
// none.
std::optional<SlotChanges> RedoSlotChanges(SlotTable& slots, SlotHistory& history);

}  // namespace koredit
