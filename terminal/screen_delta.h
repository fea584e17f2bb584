// What a backend has to send of a screen: the runs of rows that differ from
// the cells already shown (all of them when nothing valid is shown), and
// the look the cursor is to have. The backend core hands each run to the
// port as whole rows (one rectangle on the console) with the cursor's
// look.
#pragma once

#include <array>
#include <vector>

#include "tui/screen.h"

namespace koredit {

using ScreenCells = std::array<Cell, kMostScreenRows * kScreenCols>;

// Rows first to last of the screen, 1-based, edges included.
struct RowRun {
  int first = 0;
  int last = 0;
  bool operator==(const RowRun&) const = default;
};

// The runs of adjacent rows of screen (within its size) that differ from
// shown; every row, as one run, when shown is null.
std::vector<RowRun> ChangedRowRuns(const Screen& screen, const ScreenCells* shown);

enum class CursorLook { Unknown, Hidden, Underline, Block };

// Hidden, or a block for a cursor of four scan lines or more (the insert
// cursor), else an underline.
CursorLook CursorLookOf(const Screen& screen);

}  // namespace koredit
