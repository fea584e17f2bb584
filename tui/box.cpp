/*
 * Builds each visible row of the box as one string of code page 437 line characters, cuts it to
 * the screen's columns and writes it with the cursor hidden.
 */
#include "tui/box.h"

#include <algorithm>
#include <string>

namespace koredit {

void DrawDoubleBox(Screen& screen, int top, int left, int bottom, int right) {
  if (right < left + 1 || bottom < top) return;
  const auto inner = static_cast<std::size_t>(right - left - 1);
  auto row = [&](int r, char first, char fill, char last) {
    ShowCursor(screen, false);
    // Cells off the screen are left out, so that a box never wraps or
    // scrolls the screen.
    const int from = std::max(left, 1);
    const int to = std::min(right, kScreenCols);
    if (r < 1 || r > screen.size.rows || from > to) return;
    std::string text(1, first);
    text.append(inner, fill);
    text.push_back(last);
    MoveCursor(screen, r, from);
    // With left -1 and right 3 the text is five characters and from is 1, so substr(2, 3) keeps
    // two fills and the right edge.
    WriteText(screen, std::string_view(text).substr(static_cast<std::size_t>(from - left),
                                                    static_cast<std::size_t>(to - from + 1)));
  };
  row(top, '\xC9', '\xCD', '\xBB');
  for (int r = std::max(top + 1, 1); r <= std::min(bottom - 1, screen.size.rows); ++r) row(r, '\xBA', ' ', '\xBA');
  row(bottom, '\xC8', '\xCD', '\xBC');
}

}  // namespace koredit
