// The real terminal on Linux: the ncursesw port of the backend core, which
// shows the in-memory screen with curses (only the cells that changed),
// reads the keyboard and the mouse from the terminal's bytes through the key
// decoder, takes the session's signals (break, resize, stop and continue,
// the ending ones), and gives the terminal back as it was on every way
// out, the termination and crash signals included. The colour and glyph
// maps it shows cells with are in terminal/cell_look; what main uses, and
// in which order, is in terminal/system_terminal.
#pragma once

#include <memory>

#include "terminal/system_terminal.h"
#include "tui/terminal.h"

namespace koredit {

// Installs the signal handlers, saves the terminal modes, starts curses on
// the terminal and sets the modes the program needs. Throws ProgramExit
// (status 1, with a message) when curses cannot start. StartTerminal on
// Linux. RestoreTerminal then ends curses, resets the key and mouse modes
// and puts the saved terminal modes and signal handlers back.
std::unique_ptr<Terminal> StartNcursesTerminal();

}  // namespace koredit
