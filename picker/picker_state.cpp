#include "picker/picker_state.h"

namespace koredit {

void InitPickerState(PickerState& s, PickerLines& lines) {
  s.left = 4;
  s.width = 39;
  s.top = 2;
  s.height = 22;
  s.itemCount = kPickerItemCount;
  s.currentIndex = 1;
  lines.assign(static_cast<std::size_t>(s.height), std::string());
}

}  // namespace koredit
