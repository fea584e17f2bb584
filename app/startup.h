// The tables that live for the whole run, and the start-up sequence that
// loads the game folder into them for the editor and opens its screens.
#pragma once

#include "docview/readme_viewer.h"
#include "editor/editor_state.h"
#include "game/load_tables.h"
#include "loadout/game_save.h"
#include "tui/console.h"
#include "weapondb/picker/picker_state.h"

namespace koredit {

// The game's tables, and what the screens keep between two visits.
struct ProgramTables : GameTables {
  PickerState picker{};
  PickerLines pickerLines;
  ReadmeTables readme;
  EditorState editor{};
  KeepOriginal keepOriginal = KeepOriginal::kYes;  // koredit --no-backup: kNo
  SlotHistory history;  // the slot changes of the run, for undo and redo
  bool doubtfulWriteAgreed = false;  // S said to writing into a game file that failed the check
};

EditorTables EditorView(ProgramTables& tables);

// Runs the start-up steps in order, a break checked between any two. A
// failure ends the program through the failure path (ProgramExit) before
// anything is changed on disk.
void StartUp(Console& console, ProgramTables& tables);

}  // namespace koredit
