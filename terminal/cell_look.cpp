#include "terminal/cell_look.h"

#include <array>
#include <cstddef>

namespace koredit {
namespace {

// The colour numbers of curses (and of the ANSI palette).
constexpr int kBlack = 0;
constexpr int kGreen = 2;
constexpr int kYellow = 3;
constexpr int kCyan = 6;
constexpr int kWhite = 7;

// Luminance order of the PC colours, for terminals without colour.
constexpr std::array<int, 16> kLuminance = {0, 1, 4, 5, 2, 3, 5, 10, 6, 7, 9, 11, 8, 9, 13, 15};

}  // namespace

int PcToCursesColour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc >> 2) & 1); }

CellLook LookOfAttr(std::uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  CellLook look;
  if (depth == ColourDepth::None) {
    look.reverse = kLuminance[static_cast<std::size_t>(bg)] > kLuminance[static_cast<std::size_t>(fg)];
    look.bold = fg >= 8 && !look.reverse;
    return look;
  }
  int base = 16;
  if (depth == ColourDepth::Sixteen) {
    look.fg = PcToCursesColour(fg);
    look.bg = PcToCursesColour(bg);
  } else {
    base = 8;
    look.fg = PcToCursesColour(fg & 7);
    look.bg = PcToCursesColour(bg & 7);
    look.bold = fg >= 8;
    // A dark text on the stand-in of its own bright background would
    // vanish: black on the light colours, light grey on the dark ones.
    if (look.fg == look.bg && fg != bg && fg < 8)
      look.fg = (look.bg == kGreen || look.bg == kYellow || look.bg == kCyan || look.bg == kWhite) ? kBlack : kWhite;
  }
  // Pair 0 is the terminal's own colours, which need not be black.
  if (look.fg == 0 && look.bg == 0) {
    look.fg = kWhite;
    look.bold = false;
  }
  look.pair = look.bg * base + look.fg;
  return look;
}

char LineDrawingLetter(std::uint8_t code) {
  switch (code) {
    case 179: case 186: return 'x';                      // vertical line
    case 196: case 205: return 'q';                      // horizontal line
    case 218: case 201: case 213: case 214: return 'l';  // upper left corner
    case 191: case 187: case 183: case 184: return 'k';  // upper right corner
    case 192: case 200: case 211: case 212: return 'm';  // lower left corner
    case 217: case 188: case 189: case 190: return 'j';  // lower right corner
    case 195: case 204: case 198: case 199: return 't';  // tee pointing right
    case 180: case 185: case 181: case 182: return 'u';  // tee pointing left
    case 194: case 203: case 209: case 210: return 'w';  // tee pointing down
    case 193: case 202: case 207: case 208: return 'v';  // tee pointing up
    case 197: case 206: case 215: case 216: return 'n';  // cross
    case 176: return 'h';                                // board of squares
    case 177: case 178: return 'a';                      // checker board
    case 219: return '0';                                // solid block
    case 24: case 30: return '-';                        // arrow up
    case 25: case 31: return '.';                        // arrow down
    case 26: case 16: return '+';                        // arrow right
    case 27: case 17: return ',';                        // arrow left
    case 4: return '`';                                  // diamond
    case 248: return 'f';                                // degree
    case 241: return 'g';                                // plus or minus
    case 242: return 'z';                                // greater or equal
    case 243: return 'y';                                // less or equal
    case 227: return '{';                                // pi
    case 156: return '}';                                // pound sterling
    case 249: case 250: case 7: return '~';              // bullet
    default: return 0;
  }
}

}  // namespace koredit
