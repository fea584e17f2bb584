/*
 * Moves a cursor, done, through one list of steps: commit applies and appends, undo steps back and
 * redo forward, each changing the table to match.
 */
#include "loadout/slot_history.h"

namespace koredit {

void CommitSlotChanges(SlotTable& slots, SlotHistory& history, const SlotChanges& changes) {
  // Returning here also spares the redo steps, which an empty edit would otherwise erase.
  if (changes.empty()) return;
  ApplySlotChanges(slots, changes);
  history.steps.erase(history.steps.begin() + static_cast<std::ptrdiff_t>(history.done), history.steps.end());
  history.steps.push_back(changes);
  // Step 1001 pushes out the oldest, so done is taken from the size afterwards.
  if (history.steps.size() > kHistorySteps) history.steps.pop_front();
  history.done = history.steps.size();
}

std::optional<SlotChanges> UndoSlotChanges(SlotTable& slots, SlotHistory& history) {
  if (history.done == 0) return std::nullopt;
  const SlotChanges& step = history.steps[--history.done];
  RevertSlotChanges(slots, step);
  return step;
}

std::optional<SlotChanges> RedoSlotChanges(SlotTable& slots, SlotHistory& history) {
  if (history.done == history.steps.size()) return std::nullopt;
  const SlotChanges& step = history.steps[history.done++];
  ApplySlotChanges(slots, step);
  return step;
}

}  // namespace koredit
