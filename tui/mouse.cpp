/*
 * Counts open requests in console.mouseScreens to switch reporting at the first and last, and
 * pairs presses into double clicks.
 */
#include "tui/mouse.h"

namespace koredit {

MouseReporting::MouseReporting(Console& console) : console_(console) {
  if (console_.mouseScreens++ == 0) console_.terminal.SetMouseReporting(true);
}

MouseReporting::~MouseReporting() {
  if (--console_.mouseScreens == 0) console_.terminal.SetMouseReporting(false);
}

bool TakeClick(ClickTracker& clicks, const InputEvent& press) {
  const std::int64_t apart = press.timeMs - clicks.timeMs;
  const bool twice =
      clicks.armed && press.row == clicks.row && press.col == clicks.col && apart >= 0 && apart <= kDoubleClickMs;
  // A double click disarms the tracker: same-cell presses at 0, 300 and 500 ms give false, true,
  // false.
  clicks = twice ? ClickTracker{} : ClickTracker{true, press.row, press.col, press.timeMs};
  return twice;
}

}  // namespace koredit
