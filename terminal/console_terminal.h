// The real terminal on Windows: the console backend that shows the
// in-memory screen with the console API (only the rows that changed),
// reads keys, the mouse and size changes from the console's input events,
// turns Ctrl+C and Ctrl+Break into the break and closing the window,
// logging off or shutting down into the hang-up end, and gives the console
// back as it was on every way out. This header is the part main uses.
//
// Order of use: TerminalProblem (before any file is touched); then
// StartConsoleTerminal; at every end RestoreTerminal (idempotent), then any
// message, then HoldOwnWindow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tui/terminal.h"

namespace koredit {

// Empty when the console can be used (standard input and output are the
// console); otherwise one line saying why not.
std::string TerminalProblem();

// Saves the console's modes, code page, cursor, colours and buffer, sets
// the ones the program needs and installs the control handler. Throws
// ProgramExit (status 1, with a message) when the console cannot be used.
std::unique_ptr<Terminal> StartConsoleTerminal();

// Gives the console back as it was. Safe to call more than once and when
// the console was never started.
void RestoreTerminal();

// Called last, once the run's end is said and kept: a window being closed
// (or the user logging off) waits for this, up to the few seconds Windows
// gives, so that nothing the end keeps is cut short. Then, when koredit
// has the console window to itself (started from Explorer), waits for a
// key so that the last lines can be read before it closes.
void HoldOwnWindow();

// What the backend has drawn since it started: the console calls (each
// rectangle of cells, each move or change of the cursor) and the cells in
// those rectangles; what one key costs on the console.
struct ConsoleOutputStats {
  std::uint64_t calls = 0;
  std::uint64_t cells = 0;
};
ConsoleOutputStats ConsoleOutputCounts();

}  // namespace koredit
