// The in-memory text screen, 80 columns of 24 or 25 rows: its size, cells of
// a code page 437 byte and a colour attribute, the output position, the
// current colours and the text cursor. Every routine of the program draws
// here and nowhere else; the terminal backend shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace koredit {

constexpr int kScreenCols = 80;
constexpr int kMostScreenRows = 25;  // the tallest screen

struct ScreenSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const ScreenSize&) const = default;
};

// Colour attribute: background * 16 + foreground, PC palette numbers.
constexpr std::uint8_t Attr(int fg, int bg) {
  return static_cast<std::uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F));
}

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = Attr(7, 0);
  bool operator==(const Cell&) const = default;
};

struct Screen {
  // Row r, column c at (r - 1) * kScreenCols + (c - 1); the rows below the
  // screen's size stay blank.
  std::array<Cell, kMostScreenRows * kScreenCols> cells{};
  ScreenSize size{kScreenCols, kMostScreenRows};
  int row = 1;  // output position, 1-based
  int col = 1;
  // Set after a character went into column 80: the next character starts a
  // new row, and a line break then moves down only once.
  bool pendingWrap = false;
  // The first of the rows that move up when a line runs on past the last
  // row: 1 for the whole screen, a prompt's first row while it asks.
  int scrollTop = 1;
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool cursorVisible = false;
  int cursorFirstScan = 6;  // cursor shape by scan lines 0..7 of a cell
  int cursorLastScan = 7;
};

// Makes the screen rows tall (clamped to 1..kMostScreenRows) and clears it.
void SetScreenRows(Screen& screen, int rows);
void ClearScreen(Screen& screen);
void MoveCursor(Screen& screen, int row, int col);
void SetColours(Screen& screen, int fg, int bg);
std::uint8_t CurrentAttr(const Screen& screen);
void ShowCursor(Screen& screen, bool visible);
void SetCursorShape(Screen& screen, int firstScan, int lastScan);
// Writes code page 437 text at the output position in the current colours.
void WriteText(Screen& screen, std::string_view text);
// Writes text, then a line break.
void WriteLine(Screen& screen, std::string_view text = {});
// Moves the output position to row and col, then writes text there.
void WriteTextAt(Screen& screen, int row, int col, std::string_view text);
Cell ReadCell(const Screen& screen, int row, int col);
// Puts one cell directly (no cursor movement, clipped to the screen).
void PutCell(Screen& screen, int row, int col, Cell cell);

// The characters of one row, columns 1 to 80, as code page 437 bytes (blanks
// for a row off the screen).
std::string RowText(const Screen& screen, int row);

}  // namespace koredit
