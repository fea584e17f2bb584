// The backend interface: what the program needs of a real terminal (or of a
// test script) to show the screen, read input and sound the tone. The
// ncurses backend and the scripted test backend implement it.
#pragma once

#include <cstdint>

#include "tui/keys.h"
#include "tui/screen.h"

namespace koredit {

enum class InputKind {
  Key,          // key holds the KeyCode
  Break,        // Ctrl+C or SIGINT
  MousePress,   // left button pressed at row, col
  MouseRelease, // left button released at row, col
  WheelUp,      // the wheel turned away from the user, the pointer at row, col
  WheelDown,    // the wheel turned towards the user
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  KeyCode key = 0;
  int row = 0;
  int col = 0;
  // When the backend read the event, in milliseconds of a clock that only
  // goes forward; what tells a double click from two clicks.
  std::int64_t timeMs = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen as it is now; called each time the program waits.
  virtual void Present(const Screen& screen) = 0;
  // Blocks until the next input event.
  virtual InputEvent NextInput() = 0;
  // True when a break is waiting; takes it.
  virtual bool TakeBreak() = 0;
  virtual void Bell() = 0;
  // Asks for mouse reports (and a visible pointer) while on.
  virtual void SetMouseReporting(bool on) = 0;
  // Drops keys typed ahead (after a break).
  virtual void FlushInput() = 0;
};

}  // namespace koredit
