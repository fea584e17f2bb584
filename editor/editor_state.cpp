#include "editor/editor_state.h"

namespace koredit {

SlotRange ShownSlots(const EditorState& state) { return HelicopterSlotRange(state.helicopter); }

int RowCount(const EditorState& state) {
  const SlotRange range = ShownSlots(state);
  return range.last - range.first + 1;
}

int SlotOfRow(const EditorState& state, int row) { return ShownSlots(state).first - 1 + row; }

int CurrentSlot(const EditorState& state) { return SlotOfRow(state, state.cursorRow); }

void ShowSlot(EditorState& state, int slot) {
  state.helicopter = static_cast<std::int16_t>(HelicopterOfSlot(slot));
  state.cursorRow = static_cast<std::int16_t>(slot - ShownSlots(state).first + 1);
  state.previousCursorRow = state.cursorRow;
}

}  // namespace koredit
