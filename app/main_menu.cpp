#include "app/main_menu.h"

#include <algorithm>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "app/end_report.h"
#include "docview/readme_viewer.h"
#include "editor/editor_commands.h"
#include "fileio/failure_text.h"
#include "fileio/system_calls.h"
#include "game/game_check.h"
#include "game/game_save.h"
#include "loadout/slot_history.h"
#include "tui/failure.h"
#include "tui/keyboard.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"
#include "weapondb/db_file.h"

#ifndef KOREDIT_VERSION
#define KOREDIT_VERSION "0"
#endif

namespace koredit {
namespace {

const std::string kRule(50, '\xC4');
const char* const kChoices[] = {
    "[ESC]   = Quit and Abort", "[Q]     = Quit and Save", "[R]     = Restore ALL Defaults",
    "[?]     = View README.DOC", "[Enter] = Edit Helicopters",
};

std::uint8_t UpperCase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

std::uint8_t ReadChoice(Console& console) { return UpperCase(ReadMenuChar(console)); }

// After a failed save: the message, then the way out without writing
// anything more, or back to the menu with every edit still in memory.
void AfterFailure(Console& console, const std::string& file, const FileError& e) {
  if (AskAfterFailedSave(console, FailureMessage(e)) == AfterFailedSave::kQuit)
    throw ProgramExit{kExitFailure, NotSavedReason(file, e)};
}

// The database goes out on both exits.
bool SaveDatabase(Console& console, ProgramTables& t) {
  try {
    SaveWeaponDb(t.db, t.files.folder.fd(), t.files.database, t.files.databaseFile);
    return true;
  } catch (const FileError& e) {
    AfterFailure(console, t.files.database, e);
    return false;
  }
}

int SlotsChanged(const SlotTable& before, const SlotTable& after) {
  int n = 0;
  for (int i = 1; i <= kSlotCount; ++i) n += before[static_cast<std::size_t>(i)] == after[static_cast<std::size_t>(i)] ? 0 : 1;
  return n;
}

// The backup of a save with one kept: there, but for a game file that was
// empty (nothing to keep). Without, one from an earlier run may be there.
std::string BackupAfterSave(const ProgramTables& t, bool gameFileWasEmpty) {
  const std::string backup = BackupName(t.image);
  if (t.keepOriginal == KeepOriginal::kYes) return gameFileWasEmpty ? std::string() : backup;
  struct stat st {};
  return sys::Fstatat(t.image.folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) ? backup
                                                                                                     : std::string();
}

[[noreturn]] void EndNormally(ProgramTables& t, const std::string& backup) {
  CloseGameImage(t.image);
  const int written = t.slotsAsRead && t.slotsOnDisk ? SlotsChanged(*t.slotsAsRead, *t.slotsOnDisk) : 0;
  throw ProgramExit{0, {}, 0, EndSummary(WrittenFiles{t.files.image, written, backup, t.files.database})};
}

// Writes text in rows of 80 columns or fewer, each broken before a word
// that would not fit, from the start of a row.
void WriteWords(KeptText& s, std::string_view text) {
  std::string row;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find(' ', from), text.size());
    const std::string_view word = text.substr(from, end - from);
    if (!row.empty() && row.size() + 1 + word.size() > static_cast<std::size_t>(kScreenCols)) {
      s.WriteLine(row);
      row.clear();
    }
    if (!row.empty()) row += ' ';
    row += word;
    from = end + 1;
  }
  s.WriteLine(row);
}

// Before the first write in a run into a game file that cannot be the
// game's program: true when the save may go on. A save that would write
// nothing into it asks nothing.
bool WriteIntoGameFileAgreed(Console& console, ProgramTables& t) {
  if (t.gameCheck.doubt == GameFileDoubt::kNone || t.doubtfulWriteAgreed) return true;
  try {
    if (SlotRecordsOnDisk(t.image, t.slots)) return true;
  } catch (const FileError& e) {
    AfterFailure(console, t.files.image, e);
    return false;
  }
  // The reason under the confirmation, and the choice on a row of its own
  // as the menu's confirmations stand.
  KeptText asked(console);
  WriteWords(asked, GameFileDoubtText(t.files.image, t.gameCheck) + ":");
  asked.WriteLine("S=Save anyway, Anything else goes to main menu.");
  if (ReadChoice(console) != 'S') return false;
  t.doubtfulWriteAgreed = true;
  return true;
}

}  // namespace

void DrawMainMenu(Screen& s) {
  const MenuLayout& at = LayoutOf(s).menu;
  ClearScreen(s);
  ShowCursor(s, false);
  WriteTextAt(s, at.titleRow, 1, "KOR EDITOR 2.0 koredit " KOREDIT_VERSION " by the koredit developers");
  WriteTextAt(s, at.creditRow, 1, "Weapon loadouts of the four helicopters, for today's terminals");
  WriteTextAt(s, at.upperRuleRow, 1, kRule);
  for (std::size_t i = 0; i < std::size(kChoices); ++i)
    WriteTextAt(s, at.firstChoiceRow + static_cast<int>(i), 1, kChoices[i]);
  WriteTextAt(s, at.middleRuleRow, 1, kRule);
  WriteTextAt(s, at.promptRow, 1, "Enter Choice: [Esc/Q/R/Enter]");
  WriteTextAt(s, at.lowerRuleRow, 1, kRule);
  MoveCursor(s, at.noteRow, 1);
}

void QuitAndAbort(Console& console, ProgramTables& t) {
  if (!SaveDatabase(console, t)) return;
  EndNormally(t, BackupAfterSave(t, false));
}

void QuitAndSave(Console& console, ProgramTables& t) {
  if (!WriteIntoGameFileAgreed(console, t)) return;
  struct stat st {};
  const bool wasEmpty = sys::Fstat(t.image.fd, &st, t.image.name) == 0 && st.st_size == 0;
  try {
    SaveGameImage(t.image, t.slots, t.keepOriginal);
    t.slotsOnDisk = t.slots;
  } catch (const FileError& e) {
    AfterFailure(console, t.files.image, e);
    return;
  }
  if (!SaveDatabase(console, t)) return;
  EndNormally(t, BackupAfterSave(t, wasEmpty));
}

void RunMainMenu(Console& console, ProgramTables& t) {
  // An earlier run's unsaved changes are told of until the first key.
  bool note = !t.unsavedNote.empty();
  const auto draw = [&](Screen& s) {
    DrawMainMenu(s);
    if (note) {
      // The confirmations of Esc and Q go over it.
      const int row = LayoutOf(s).menu.noteRow;
      WriteTextAt(s, row, 1, t.unsavedNote);
      MoveCursor(s, row, 1);
    }
  };
  const ShownPart menu(console, draw);
  for (;;) {
    draw(console.screen);
    const std::uint8_t choice = ReadChoice(console);
    if (note) {
      note = false;
      DrawMainMenu(console.screen);
    }
    switch (choice) {
      case '?':
        ShowHelp(console, t, "the menu");
        break;
      case 27: {
        KeptText asked(console);
        asked.WriteLine("Q=quit, Anything else goes to main menu.");
        if (ReadChoice(console) == 'Q') QuitAndAbort(console, t);
        break;
      }
      case 'Q': {
        KeptText asked(console);
        asked.WriteLine("S=Quit and Save, Anything else goes to main menu.");
        if (ReadChoice(console) == 'S') QuitAndSave(console, t);
        break;
      }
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
