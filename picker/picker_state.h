// The weapon picker's lasting state: frame geometry, the number of entries
// offered, the entry highlighted at opening and the result of the last pick,
// plus the prepared texts of its visible rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace koredit {

constexpr int kPickerItemCount = 32;

struct PickerState {
  std::int16_t left = 0;   // the frame's left border; brought on screen at opening
  std::int16_t width = 0;  // the right border stands at left + width
  std::int16_t top = 0;
  std::int16_t height = 0;  // the bottom border stands at top + height
  std::int16_t itemCount = 0;
  std::int16_t currentIndex = 0;
  std::int16_t chosen = 0;      // -1 chosen with Enter, 0 left with Esc
  std::int16_t chosenCode = 0;  // after Enter the chosen weapon's code
};

using PickerLines = std::vector<std::string>;  // entries 0 to height - 1

// The start-up values, and PickerLines sized from height.
void InitPickerState(PickerState& state, PickerLines& lines);

}  // namespace koredit
