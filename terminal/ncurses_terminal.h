// The real terminal: the ncursesw backend that shows the in-memory screen
// (only the cells that changed) in the largest screen size that fits the
// terminal, centred in a larger one, asks the program for that size as it
// changes, reads the keyboard and the mouse from the terminal's bytes (a
// mouse report as the screen's cell under the pointer), and gives the
// terminal back as it was on every way out, the termination and crash
// signals included. This header is the part main uses; the colour and glyph
// maps it shows cells with are in tui/cell_look.
//
// Order of use: TerminalProblem (before any file is touched); then
// StartNcursesTerminal; at every end RestoreTerminal (idempotent), then any
// message on standard error, then, for a ProgramExit that carries a signal,
// that signal raised again with its default action.
#pragma once

#include <memory>
#include <string>

#include "tui/terminal.h"

namespace koredit {

// Empty when the terminal can be used (standard input and output are
// terminals, TERM is set and known to terminfo or has a known relative);
// otherwise one line saying why not.
std::string TerminalProblem();

// Installs the signal handlers, saves the terminal modes, starts curses on
// the terminal and sets the modes the program needs. Throws ProgramExit
// (status 1, with a message) when curses cannot start.
std::unique_ptr<Terminal> StartNcursesTerminal();

// Gives the terminal back: curses ended, the key and mouse modes reset, the
// saved terminal modes and signal handlers back. Safe to call more than once
// and when the terminal was never started.
void RestoreTerminal();

}  // namespace koredit
