#include "tui/screen.h"

#include <algorithm>

namespace koredit {
namespace {

Cell& At(Screen& s, int row, int col) {
  return s.cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

void ScrollUp(Screen& s) {
  std::copy(s.cells.begin() + kScreenCols, s.cells.end(), s.cells.begin());
  const Cell blank{' ', CurrentAttr(s)};
  std::fill(s.cells.end() - kScreenCols, s.cells.end(), blank);
}

void NewLine(Screen& s) {
  s.pendingWrap = false;
  s.col = 1;
  if (s.row >= kScreenRows) {
    s.row = kScreenRows;
    ScrollUp(s);
  } else {
    ++s.row;
  }
}

}  // namespace

void ClearScreen(Screen& s) {
  s.cells.fill(Cell{' ', CurrentAttr(s)});
  s.row = 1;
  s.col = 1;
  s.pendingWrap = false;
}

void MoveCursor(Screen& s, int row, int col) {
  s.row = std::clamp(row, 1, kScreenRows);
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

void WriteRows(Screen& s, int first, int last, const std::vector<std::string>& lines) {
  int row = first;
  for (const std::string& line : lines) {
    if (row > last) break;
    WriteTextAt(s, row++, 1, std::string_view(line).substr(0, kScreenCols));
  }
}

Cell ReadCell(const Screen& s, int row, int col) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return Cell{};
  return s.cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

void PutCell(Screen& s, int row, int col, Cell cell) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  At(s, row, col) = cell;
}

std::string RowText(const Screen& s, int row) {
  std::string out;
  out.reserve(kScreenCols);
  for (int col = 1; col <= kScreenCols; ++col) out.push_back(static_cast<char>(ReadCell(s, row, col).ch));
  return out;
}

}  // namespace koredit
