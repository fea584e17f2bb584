// How a cell of the screen looks on a real terminal, as pure maps the
// terminal backend uses: the PC colour attribute as a curses colour pair
// (or bold and reverse video where colours are few), and the line-drawing
// stand-in of a glyph for terminals without UTF-8.
#pragma once

#include <cstdint>

namespace koredit {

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

// The terminal's line-drawing character (terminfo's acsc letter: 'q' for a
// horizontal line, 'x' a vertical one, ...) that stands for a code page 437
// glyph, or 0 when there is none.
char LineDrawingLetter(std::uint8_t code);

}  // namespace koredit
