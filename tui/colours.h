// The program's colours by role, as foreground/background pairs of the PC
// palette (0 black, 1 blue, 3 cyan, 8 dark grey, 12 light red, 15 white).
#pragma once

#include "tui/screen.h"

namespace koredit::colour {

struct Pair {
  int fg;
  int bg;
};

constexpr Pair kNormal{15, 1};
constexpr Pair kHighlight{1, 15};
constexpr Pair kFrame{3, 1};
constexpr Pair kListRow{15, 3};
constexpr Pair kNullItem{8, 1};
constexpr Pair kRedNote{12, 1};
constexpr Pair kRenameField{1, 15};
constexpr std::uint8_t kViewerWindow = 31;   // 15 on 1

inline void Use(Screen& screen, Pair pair) { SetColours(screen, pair.fg, pair.bg); }

}  // namespace koredit::colour
