// The tables the loadout editor works on, owned by a test.
#pragma once

#include "editor/editor_state.h"

namespace koredit {

struct TestEditorTables {
  SlotTable slots{};
  DefaultTable defaults{};
  HelicopterNames names{};
  WeaponDb db{};
  PickerState picker{};
  PickerLines pickerLines;
  EditorState state{};
  SlotHistory history;
  EditorTables view{slots, defaults, names, db, picker, pickerLines, state, history, {}, {}, {}};
};

}  // namespace koredit
