// The real terminal on Windows: the console port of the backend core, which
// shows the in-memory screen with the console API (only the rows that
// changed), reads keys, the mouse and size changes from the console's input
// records, turns Ctrl+C and Ctrl+Break into the break and closing the
// window, logging off or shutting down into the hang-up end, and gives the
// console back as it was on every way out. What main uses, and in which
// order, is in terminal/system_terminal; a window closing while the run
// ends waits for EndRun, up to the few seconds Windows gives.
#pragma once

#include <cstdint>
#include <memory>

#include "terminal/system_terminal.h"
#include "tui/terminal.h"

namespace koredit {

// Saves the console's modes, code page, cursor, colours and buffer, sets
// the ones the program needs and installs the control handler. Throws
// ProgramExit (status 1, with a message) when the console cannot be used.
// StartTerminal on Windows. RestoreTerminal then shows the buffer shown
// before and puts the modes and code pages back.
std::unique_ptr<Terminal> StartConsoleTerminal();

// What the backend has drawn since it started: the console calls (each
// rectangle of cells, each move or change of the cursor) and the cells in
// those rectangles; what one key costs on the console.
struct ConsoleOutputStats {
  std::uint64_t calls = 0;
  std::uint64_t cells = 0;
};
ConsoleOutputStats ConsoleOutputCounts();

}  // namespace koredit
