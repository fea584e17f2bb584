// The real terminal: the ncursesw backend that shows the in-memory screen
// (only the cells that changed), reads the keyboard and the mouse from the
// terminal's bytes, and gives the terminal back as it was on every way out,
// the termination and crash signals included. This header is the part main
// uses, plus the colour mapping, which is pure.
//
// Order of use: TerminalProblem (before any file is touched); then
// StartNcursesTerminal; at every end RestoreTerminal (idempotent), then any
// message on standard error, then, for a ProgramExit that carries a signal,
// that signal raised again with its default action.
#pragma once

#include <cstdint>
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

// PC colour number (blue bit 1, red bit 4) to curses colour number (red bit
// 1, blue bit 4); brightness (bit 8) stays.
int PcToCursesColour(int pc);

enum class ColourDepth { None, Eight, Sixteen };

// How one cell's colour attribute is shown: a colour pair (foreground and
// background in curses numbers, 1..255, pair = bg * base + fg where base is
// 16 or 8), bold and reverse video.
struct CellLook {
  int pair = 0;
  int fg = 0;
  int bg = 0;
  bool bold = false;
  bool reverse = false;
};
// With 16 colours every attribute is its own pair. With 8, a bright
// foreground is bold on its base colour, a bright background its base
// colour. Without colours, reverse video where the background is the
// lighter colour. Pair 0 (the terminal's own colours) is never used.
CellLook LookOfAttr(std::uint8_t attr, ColourDepth depth);

}  // namespace koredit
