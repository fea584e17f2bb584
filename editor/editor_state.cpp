/*
 * Converts between the shown helicopter with its row and slot table indexes, computed on each call
 * so that EditorState holds no copy to keep in step.
 */
#include "editor/editor_state.h"

namespace koredit {

SlotRange ShownSlots(const EditorState& state) { return HelicopterSlotRange(state.helicopter); }

int RowCount(const EditorState& state) { return HelicopterSlotCount(state.helicopter); }

int SlotOfRow(const EditorState& state, int row) { return SlotOfHelicopterRow(state.helicopter, row); }

int CurrentSlot(const EditorState& state) { return SlotOfRow(state, state.cursorRow); }

void ShowSlot(EditorState& state, int slot) {
  state.helicopter = static_cast<std::int16_t>(HelicopterOfSlot(slot));
  state.cursorRow = static_cast<std::int16_t>(RowInHelicopter(slot));
  // A previous row of 13 kept from a longer helicopter would have the marker redraw a row that a
  // 9-row one lacks.
  state.previousCursorRow = state.cursorRow;
}

}  // namespace koredit
