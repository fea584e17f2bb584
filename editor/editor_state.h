// The loadout editor's state (the helicopter shown, the cursor rows, the
// slot range) and the tables the editor works on.
#pragma once

#include <cstdint>

#include "loadout/defaults.h"
#include "loadout/slots.h"
#include "weapondb/picker_state.h"
#include "weapondb/weapon_db.h"

namespace koredit {

struct EditorState {
  std::int16_t helicopter = 1;
  std::int16_t firstSlot = 1;
  std::int16_t lastSlot = 9;
  std::int16_t rowCount = 9;
  std::int16_t cursorRow = 1;
  std::int16_t previousCursorRow = 1;
};

struct EditorTables {
  SlotTable& slots;
  const DefaultTable& defaults;
  const HelicopterNames& names;
  WeaponDb& db;
  PickerState& picker;
  PickerLines& pickerLines;
  EditorState& state;
};

}  // namespace koredit
