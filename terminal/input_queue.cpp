/*
 * Keeps the waiting events in a deque beside a count of its breaks; whatever adds or removes a
 * break must change both together.
 */
#include "terminal/input_queue.h"

#include <algorithm>
#include <utility>

namespace koredit {

void InputQueue::Push(InputEvent event) {
  if (event.kind == InputKind::Break) ++breaksWaiting_;
  events_.push_back(std::move(event));
}

bool InputQueue::Take(InputEvent& event) {
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  if (event.kind == InputKind::Break) --breaksWaiting_;
  return true;
}

bool InputQueue::TakeBreak() {
  if (breaksWaiting_ == 0) return false;
  const auto it = std::find_if(events_.begin(), events_.end(), [](const InputEvent& e) { return e.kind == InputKind::Break; });
  // The nonzero count means the search has found a break; erasing at end() would be undefined.
  events_.erase(it);
  --breaksWaiting_;
  return true;
}

void InputQueue::DropAllButBreaks() {
  // Read before Clear zeroes the count; three waiting breaks come back as one.
  const bool hadBreak = breaksWaiting_ > 0;
  Clear();
  if (hadBreak) Push(InputEvent{InputKind::Break, 0, 0, 0});
}

void InputQueue::Clear() {
  events_.clear();
  breaksWaiting_ = 0;
}

}  // namespace koredit
