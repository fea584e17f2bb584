// The program's small text-window kit: 32 numbered windows that save the
// screen cells under them and put them back on close, and a view-only paged
// list with a scroll bar. The README viewer is its one user.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tui/console.h"

namespace koredit {

constexpr int kWindowCount = 32;

struct WkWindow {
  bool open = false;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int frame = 0;
  std::uint8_t colour = 0;
  // One entry per cell under the window, row by row: the character in the
  // low byte, the colour in the high byte.
  std::span<std::uint16_t> saveArea;
};

struct WindowKit {
  std::array<WkWindow, kWindowCount + 1> windows{};  // 1 to 32; 0 unused
};

// Frees all 32 window numbers.
void WkInit(WindowKit& kit);

// Opens window number `window` over columns left..right and rows top..bottom
// with frame style 0 (none) to 8, in colour (bg * 16 + fg). Copies the cells
// under it into saveArea, which must hold one entry per cell, then blanks
// the rectangle, draws the frame and the title. On bad arguments (columns
// outside 1 to 80, rows outside 1 to 43, an empty rectangle, a frame above 8,
// a colour above 255, a window number outside 1 to 32 or already open, a
// save area too small) returns false and draws nothing.
bool WkOpenWindow(Screen& screen, WindowKit& kit, int left, int top, int right, int bottom, int frame, int colour,
                  std::string_view title, std::span<std::uint16_t> saveArea, int window);

// Shows table entries 0 to count - 1 in the open window's text area as a
// view-only list, paged by the text area's height, with a scroll bar in its
// rightmost column in barColour, opening on the page of entry current.
// Home, End, PgUp and PgDn (and the wheel, as PgUp and PgDn) move the
// current entry, Esc or a left click on the window's top-left cell ends the
// list. On bad arguments (window not
// open, count outside 1 to the table's size, a bar colour above 15) returns
// false and draws nothing.
bool WkViewList(Console& console, WindowKit& kit, int window, int current, int barColour, int count,
                const std::vector<std::string>& table);

// Puts the saved cells back and frees the number; a window that is not open
// is left alone.
void WkCloseWindow(Screen& screen, WindowKit& kit, int window);

}  // namespace koredit
