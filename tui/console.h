// The console every screen routine works on: the in-memory screen, the
// backend that shows it and reads keys, the toolkit's one lasting flag, how
// many open screens asked for the mouse, a key read but not yet taken, and
// the parts of the screen open now, which a change of size draws again.
#pragma once

#include <optional>
#include <vector>

#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {

class ShownPart;

struct Console {
  explicit Console(Terminal& backend) : terminal(backend) {}
  Screen screen;
  Terminal& terminal;
  bool insertMode = false;  // the line-field editor's typing mode, kept across calls
  int mouseScreens = 0;     // screens open that asked for mouse reports
  // The key that came after an Esc, split from it, still to be read.
  std::optional<InputEvent> keyAfterEsc;
  std::vector<const ShownPart*> parts;  // the outermost first
};

}  // namespace koredit
