// The weapon picker's lasting state: the number of entries offered, the
// entry highlighted at opening and the result of the last pick, plus the
// prepared texts of its visible rows. Where the list stands on the screen
// is the screen layout's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace koredit {

constexpr int kPickerItemCount = 32;

struct PickerState {
  std::int16_t itemCount = 0;
  std::int16_t currentIndex = 0;
  std::int16_t chosen = 0;      // -1 chosen with Enter, 0 left with Esc
  std::int16_t chosenCode = 0;  // after Enter the chosen weapon's code
};

using PickerLines = std::vector<std::string>;  // entry k for list row k; 0 unused

// The start-up values, and PickerLines sized for a page of the list.
void InitPickerState(PickerState& state, PickerLines& lines);

}  // namespace koredit
