// The tables that live for the whole run, and the start-up sequence that
// creates them and opens the game file.
#pragma once

#include <cstdint>

#include "docview/readme_viewer.h"
#include "editor/editor_state.h"
#include "loadout/defaults.h"
#include "loadout/game_image.h"
#include "loadout/slots.h"
#include "tui/console.h"
#include "weapondb/picker_state.h"
#include "weapondb/weapon_db.h"

namespace koredit {

struct ProgramTables {
  SlotTable slots{};
  DefaultTable defaults{};
  HelicopterNames names{};
  WeaponDb db{};
  std::string dbFileName;
  PickerState picker{};
  PickerLines pickerLines;
  GameImage image;
  ReadmeTables readme;
  std::int16_t windowKitMode = 0;
  EditorState editor{};
};

EditorTables EditorView(ProgramTables& tables);

// Runs the start-up steps in order. A failure ends the program through the
// failure path (ProgramExit) before anything is changed on disk.
void StartUp(Console& console, ProgramTables& tables);

}  // namespace koredit
