// Double-line boxes drawn in the current colours, inside blanked.
#pragma once

#include "tui/screen.h"

namespace koredit {

void DrawDoubleBox(Screen& screen, int top, int left, int bottom, int right);

}  // namespace koredit
