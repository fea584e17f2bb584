// The console every screen routine works on: the in-memory screen, the
// backend that shows it and reads keys, and the toolkit's one lasting flag.
#pragma once

#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {

struct Console {
  explicit Console(Terminal& backend) : terminal(backend) {}
  Screen screen;
  Terminal& terminal;
  bool insertMode = false;  // the line-field editor's typing mode, kept across calls
};

}  // namespace koredit
