// The screen in a browser: the page's port of the backend core, which draws
// the in-memory screen in the page's grid of cells (web/page_port), takes
// the page's keys and mouse as the Windows console's records (so that they
// map to the program's codes as there), its pastes as a terminal's, and the
// page being left as the hang-up that ends the run; and the system's side of
// a run in the page, which has no command line: the folder the page opened
// is the current folder from the first line of main (web/page_folder). What
// main uses, and in which order, is in terminal/system_terminal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "terminal/system_terminal.h"
#include "tui/terminal.h"

namespace koredit {

// StartTerminal in the browser. Before each wait for input it tells the
// page whether the run has work not saved (what a break would keep), so
// that the page asks before it is left.
std::unique_ptr<Terminal> StartBrowserTerminal();

// The paste of text (UTF-8) as the terminals' pastes come: the characters
// that can be typed (code page 437 codes 32 to 255), at most kPasteKept of
// them, cut at anything else.
InputEvent PasteOf(std::string_view text);

}  // namespace koredit
