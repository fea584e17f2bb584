#include "tui/box.h"

#include <string>

namespace koredit {

void DrawDoubleBox(Screen& screen, int top, int left, int bottom, int right) {
  if (right < left + 1 || bottom < top) return;
  const auto inner = static_cast<std::size_t>(right - left - 1);
  auto row = [&](int r, char first, char fill, char last) {
    MoveCursor(screen, r, left);
    ShowCursor(screen, false);
    std::string text(1, first);
    text.append(inner, fill);
    text.push_back(last);
    // Cut at column 80 so that a box never wraps or scrolls the screen.
    const int room = kScreenCols - left + 1;
    if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
    WriteText(screen, text);
  };
  row(top, '\xC9', '\xCD', '\xBB');
  for (int r = top + 1; r <= bottom - 1; ++r) row(r, '\xBA', ' ', '\xBA');
  row(bottom, '\xC8', '\xCD', '\xBC');
}

}  // namespace koredit
