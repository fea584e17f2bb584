#include "app/startup.h"

#include "docview/window_kit.h"
#include "tui/colours.h"
#include "tui/failure.h"
#include "tui/keyboard.h"
#include "weapondb/db_file.h"

namespace koredit {

EditorTables EditorView(ProgramTables& t) {
  return EditorTables{t.slots, t.defaults, t.names, t.db, t.picker, t.pickerLines, t.editor};
}

void StartUp(Console& console, ProgramTables& t) {
  // The slot table, the defaults and the names start empty; LoadDefaults
  // fills the latter two after the game file has been read.
  t.slots = SlotTable{};
  CheckBreak(console);

  t.db = WeaponDb{};
  t.dbFileName = kWeaponDbName;
  try {
    LoadWeaponDb(t.db, t.dbFileName);
  } catch (const FileError& e) {
    EndWithFailure(console, FailureMessage(e));
  } catch (const DbFormatError& e) {
    EndWithFailure(console, e.what());
  }
  CheckBreak(console);

  InitPickerState(t.picker, t.pickerLines);

  try {
    OpenGameImage(t.image);
  } catch (const FileError& e) {
    EndWithFailure(console, FailureMessage(e));
  }
  CheckBreak(console);

  colour::Use(console.screen, colour::kNormal);
  ClearScreen(console.screen);
  ShowCursor(console.screen, false);

  try {
    ReadSlotTable(t.image, t.slots);
  } catch (const FileError& e) {
    EndWithFailure(console, FailureMessage(e));
  }
  CheckBreak(console);

  LoadDefaults(t.names, t.defaults);
  CreateReadmeTables(t.readme);
  t.windowKitMode = 4;
  WkInit(t.readme.kit, t.windowKitMode);
  CheckBreak(console);
}

}  // namespace koredit
