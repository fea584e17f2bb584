// The input events read and not yet taken, in the order they came, with the
// breaks among them counted, so that a break can be taken out of its turn,
// and one looked for, at once however many events wait. The key decoder
// gives its events in one; the backend core reads all input from one.
#pragma once

#include <cstddef>
#include <deque>

#include "tui/terminal.h"

namespace koredit {

class InputQueue {
 public:
  void Push(InputEvent event);
  // The next event, in the order they came; false when there is none.
  bool Take(InputEvent& event);
  // Removes the first waiting break, if any; true when there was one.
  bool TakeBreak();
  // Drops every event but a break: one stays when there was any.
  void DropAllButBreaks();
  void Clear();
  bool Empty() const { return events_.empty(); }

 private:
  std::deque<InputEvent> events_;
  std::size_t breaksWaiting_ = 0;
};

}  // namespace koredit
