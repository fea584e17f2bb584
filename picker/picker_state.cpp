/*
 * Starts the picker at entry 1 with blank row texts.
 */
#include "picker/picker_state.h"

#include "tui/screen_layout.h"

namespace koredit {

void InitPickerState(PickerState& s, PickerLines& lines) {
  s.itemCount = kPickerItemCount;
  s.currentIndex = 1;
  // Rows count from 1, so the last one needs index kMostPickerRows.
  lines.assign(static_cast<std::size_t>(kMostPickerRows + 1), std::string());
}

}  // namespace koredit
