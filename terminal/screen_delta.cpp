/*
 * Compares a screen with the cells already shown, row by row, joining adjacent changed rows into
 * runs, and reduces the cursor's scan lines to a look.
 */
#include "terminal/screen_delta.h"

#include <algorithm>

namespace koredit {
namespace {

bool RowDiffers(const Screen& screen, const ScreenCells& shown, int row) {
  const auto first = screen.cells.begin() + (row - 1) * kScreenCols;
  return !std::equal(first, first + kScreenCols, shown.begin() + (row - 1) * kScreenCols);
}

}  // namespace

std::vector<RowRun> ChangedRowRuns(const Screen& screen, const ScreenCells* shown) {
  // The clamp keeps RowDiffers within the fixed cell arrays whatever size the screen claims.
  const int rows = std::clamp(screen.size.rows, 0, kMostScreenRows);
  std::vector<RowRun> runs;
  if (shown == nullptr) {
    if (rows > 0) runs.push_back(RowRun{1, rows});
    return runs;
  }
  for (int row = 1; row <= rows; ++row) {
    if (!RowDiffers(screen, *shown, row)) continue;
    // With rows 2, 3 and 5 changed, row 3 extends the run and row 5 opens another: {2, 3}, {5, 5}.
    if (!runs.empty() && runs.back().last == row - 1) {
      runs.back().last = row;
    } else {
      runs.push_back(RowRun{row, row});
    }
  }
  return runs;
}

CursorLook CursorLookOf(const Screen& screen) {
  if (!screen.cursorVisible) return CursorLook::Hidden;
  return screen.cursorLastScan - screen.cursorFirstScan >= 3 ? CursorLook::Block : CursorLook::Underline;
}

}  // namespace koredit
