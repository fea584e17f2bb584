#include "app/main_menu.h"

#include <string>

#include "docview/readme_viewer.h"
#include "editor/editor_commands.h"
#include "fileio/failure_text.h"
#include "loadout/slot_history.h"
#include "tui/failure.h"
#include "tui/keyboard.h"
#include "weapondb/db_file.h"

#ifndef KOREDIT_VERSION
#define KOREDIT_VERSION "0"
#endif

namespace koredit {
namespace {

const std::string kRule(50, '\xC4');

std::uint8_t UpperCase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

std::uint8_t ReadChoice(Console& console) { return UpperCase(ReadMenuChar(console)); }

// The database goes out on both exits; a failure brings the user back to
// the menu with everything still in memory.
bool SaveDatabase(Console& console, ProgramTables& t) {
  try {
    SaveWeaponDb(t.db, t.files.folder.fd(), t.files.database, t.files.databaseFile);
    return true;
  } catch (const FileError& e) {
    ReportFailedSave(console, FailureMessage(e));
    return false;
  }
}

[[noreturn]] void EndNormally(ProgramTables& t) {
  CloseGameImage(t.image);
  throw ProgramExit{0, {}};
}

void ShowReadmeOrReport(Console& console, ProgramTables& t) {
  try {
    ShowReadme(console, t.readme, t.files.readme);
  } catch (const FileError& e) {
    ReportFailedSave(console, FailureMessage(e));
  }
}

}  // namespace

void DrawMainMenu(Screen& s) {
  ClearScreen(s);
  ShowCursor(s, false);
  WriteLine(s, "KOR EDITOR 2.0 koredit " KOREDIT_VERSION " by the koredit developers");
  WriteLine(s, "Weapon loadouts of the four helicopters, for today's terminals");
  WriteLine(s, kRule);
  WriteLine(s, "[ESC]   = Quit and Abort");
  WriteLine(s, "[Q]     = Quit and Save");
  WriteLine(s, "[R]     = Restore ALL Defaults");
  WriteLine(s, "[?]     = View README.DOC");
  WriteLine(s, "[Enter] = Edit Helicopters");
  WriteLine(s, kRule);
  WriteLine(s, "Enter Choice: [Esc/Q/R/Enter]");
  WriteLine(s, kRule);
}

void QuitAndAbort(Console& console, ProgramTables& t) {
  if (!SaveDatabase(console, t)) return;
  EndNormally(t);
}

void QuitAndSave(Console& console, ProgramTables& t) {
  try {
    SaveGameImage(t.image, t.slots, t.keepOriginal);
  } catch (const FileError& e) {
    ReportFailedSave(console, FailureMessage(e));
    return;
  }
  if (!SaveDatabase(console, t)) return;
  EndNormally(t);
}

void RunMainMenu(Console& console, ProgramTables& t) {
  for (;;) {
    DrawMainMenu(console.screen);
    const std::uint8_t choice = ReadChoice(console);
    switch (choice) {
      case '?':
        ShowReadmeOrReport(console, t);
        break;
      case 27:
        WriteLine(console.screen, "Q=quit, Anything else goes to main menu.");
        if (ReadChoice(console) == 'Q') QuitAndAbort(console, t);
        break;
      case 'Q':
        WriteLine(console.screen, "S=Quit and Save, Anything else goes to main menu.");
        if (ReadChoice(console) == 'S') QuitAndSave(console, t);
        break;
      case 'R':
        CommitSlotChanges(t.slots, t.history, RestoreDefaults(t.slots, t.defaults, 1, kSlotCount));
        break;
      case 13: {
        EditorTables view = EditorView(t);
        RunLoadoutEditor(console, view);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace koredit
