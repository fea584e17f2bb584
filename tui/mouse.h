// The mouse as the screens use it: reports asked for while a screen that
// answers them is open (a screen opened over another shares its request),
// and double clicks told from two clicks by the times the backend stamped
// on the presses, so that the decision is a pure function of the presses.
#pragma once

#include <cstdint>

#include "tui/console.h"

namespace koredit {

// Two presses of the left button on the same cell at most this many
// milliseconds apart make a double click.
constexpr std::int64_t kDoubleClickMs = 400;

// Asks for mouse reports while it lives; only the outermost one switches
// them on and off, so a screen opened over another sends nothing.
class MouseReporting {
 public:
  explicit MouseReporting(Console& console);
  ~MouseReporting();
  MouseReporting(const MouseReporting&) = delete;
  MouseReporting& operator=(const MouseReporting&) = delete;

 private:
  Console& console_;
};

// The press that may begin a double click.
struct ClickTracker {
  bool armed = false;
  int row = 0;
  int col = 0;
  std::int64_t timeMs = 0;
};

// Takes a press of the left button: true when it ends a double click, after
// which the next press begins a new one.
bool TakeClick(ClickTracker& clicks, const InputEvent& press);

}  // namespace koredit
