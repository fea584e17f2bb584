/*
 * Keeps a text screen as a flat array of cells and writes, wraps, scrolls and clears on it.
 * WriteText stores each character at the output position; NewLine wraps, and on the last row calls
 * ScrollUp. MoveCursor and NewLine hold the position inside the screen's size, so WriteText stores
 * unchecked, while ReadCell and PutCell check their coordinates.
 */
#include "tui/screen.h"

#include <algorithm>

namespace koredit {
namespace {

Cell& At(Screen& s, int row, int col) {
  return s.cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

bool OnScreen(const Screen& s, int row, int col) { return row >= 1 && row <= s.size.rows && col >= 1 && col <= kScreenCols; }

auto EndOfRows(Screen& s) { return s.cells.begin() + s.size.rows * kScreenCols; }

void ScrollUp(Screen& s) {
  const int top = std::clamp(s.scrollTop, 1, s.size.rows);
  const auto first = s.cells.begin() + (top - 1) * kScreenCols;
  const auto end = EndOfRows(s);
  // The ranges overlap, which a forward copy towards lower addresses allows. With scrollTop on the
  // last row nothing is copied and that row is only blanked.
  std::copy(first + kScreenCols, end, first);
  const Cell blank{' ', CurrentAttr(s)};
  std::fill(end - kScreenCols, end, blank);
}

void NewLine(Screen& s) {
  s.pendingWrap = false;
  s.col = 1;
  if (s.row >= s.size.rows) {
    s.row = s.size.rows;
    ScrollUp(s);
  } else {
    ++s.row;
  }
}

}  // namespace

void SetScreenRows(Screen& s, int rows) {
  s.size.rows = std::clamp(rows, 1, kMostScreenRows);
  // Blanks the whole array, since ClearScreen reaches only the rows inside the new size.
  s.cells.fill(Cell{});
  ClearScreen(s);
}

void ClearScreen(Screen& s) {
  std::fill(s.cells.begin(), EndOfRows(s), Cell{' ', CurrentAttr(s)});
  s.row = 1;
  s.col = 1;
  s.pendingWrap = false;
}

void MoveCursor(Screen& s, int row, int col) {
  s.row = std::clamp(row, 1, s.size.rows);
  s.col = std::clamp(col, 1, kScreenCols);
  s.pendingWrap = false;
}

void SetColours(Screen& s, int fg, int bg) {
  s.fg = static_cast<std::uint8_t>(fg & 0x0F);
  s.bg = static_cast<std::uint8_t>(bg & 0x0F);
}


std::uint8_t CurrentAttr(const Screen& s) { return Attr(s.fg, s.bg); }

void ShowCursor(Screen& s, bool visible) { s.cursorVisible = visible; }

void SetCursorShape(Screen& s, int firstScan, int lastScan) {
  s.cursorFirstScan = std::clamp(firstScan, 0, 7);
  s.cursorLastScan = std::clamp(lastScan, 0, 7);
}

void WriteText(Screen& s, std::string_view text) {
  for (char c : text) {
    // Wrapping waits for the next character, so filling the last row up to column 80 does not
    // scroll yet. Eighty characters from column 1 of row 5 leave the position at row 5, column 80;
    // WriteLine's break then goes to row 6, not 7.
    if (s.pendingWrap) NewLine(s);
    At(s, s.row, s.col) = Cell{static_cast<std::uint8_t>(c), CurrentAttr(s)};
    if (s.col == kScreenCols) {
      s.pendingWrap = true;
    } else {
      ++s.col;
    }
  }
}

void WriteLine(Screen& s, std::string_view text) {
  WriteText(s, text);
  NewLine(s);
}

void WriteTextAt(Screen& s, int row, int col, std::string_view text) {
  MoveCursor(s, row, col);
  WriteText(s, text);
}

Cell ReadCell(const Screen& s, int row, int col) {
  if (!OnScreen(s, row, col)) return Cell{};
  return s.cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

void PutCell(Screen& s, int row, int col, Cell cell) {
  if (!OnScreen(s, row, col)) return;
  At(s, row, col) = cell;
}

std::string RowText(const Screen& s, int row) {
  std::string out;
  out.reserve(kScreenCols);
  for (int col = 1; col <= kScreenCols; ++col) out.push_back(static_cast<char>(ReadCell(s, row, col).ch));
  return out;
}

}  // namespace koredit
