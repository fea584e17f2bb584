#include "app/main_menu.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/end_report.h"
#include "app/loadout_file_keys.h"
#include "app/unsaved_loadout.h"
#include "base/text.h"
#include "docview/readme_viewer.h"
#include "editor/editor_commands.h"
#include "fileio/failure_text.h"
#include "game/game_folder.h"
#include "loadout/slot_history.h"
#include "tui/failure.h"
#include "tui/keyboard.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"
#include "tui/wrapped_text.h"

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

std::uint8_t ReadChoice(Console& console) { return AsciiUpper(ReadMenuChar(console)); }

enum class MenuAction {
  kViewReadme,
  kQuitAndAbort,
  kQuitAndSave,
  kRestoreDefaults,
  kWriteLoadoutFile,
  kLoadLoadoutFile,
  kEdit,
};

// A choice at the menu: its key (a letter in upper case, as ReadChoice gives
// it), the key its confirmation asks for (0 for none) and what it does.
struct MenuCommand {
  std::uint8_t key;
  std::uint8_t confirm;
  MenuAction action;
};

// The keys the menu acts on; any other key does nothing.
constexpr MenuCommand kMenuCommands[] = {
    {'?', 0, MenuAction::kViewReadme},
    {key::kEsc, 'Q', MenuAction::kQuitAndAbort},
    {'Q', 'S', MenuAction::kQuitAndSave},
    {'R', 0, MenuAction::kRestoreDefaults},
    {'W', 0, MenuAction::kWriteLoadoutFile},
    {'L', 0, MenuAction::kLoadLoadoutFile},
    {key::kEnter, 0, MenuAction::kEdit},
};

const MenuCommand* MenuCommandOf(std::uint8_t choice) {
  for (const MenuCommand& c : kMenuCommands)
    if (c.key == choice) return &c;
  return nullptr;
}

// After a failed save: the message, then the way out without writing
// anything more (the edits not saved kept first, as a break keeps them, so
// that a save that can never succeed in this run loses none), W to write
// them to a loadout file first, or back to the menu with every edit still
// in memory. The message and the choice stand on the menu's note rows, the
// choice whole and the message cut short where they are too few.
void AfterFailure(Console& console, ProgramTables& t, const std::string& file, const FileError& e) {
  KeptText shown(console, StartOfRow);
  const int lastRow = LayoutOf(console.screen).menu.noteLastRow;
  const bool edits = HasUnsavedEdits(t);
  const std::vector<std::string> ways =
      edits ? std::vector<std::string>{"Q=quit, your edits are kept in " + PrintableName(NextKeptEditsPath(t.files)),
                                       "W=write them to a loadout file first, Anything else goes to main menu."}
            : std::vector<std::string>{"Q=quit without saving, Anything else goes to main menu."};
  WriteMessageAndPrompt(shown, console.screen, {FailureMessage(e)}, ways, lastRow);
  shown.WriteLine();
  for (;;) {
    const std::uint8_t choice = ReadChoice(console);
    if (choice == 'Q') {
      BreakKeeper* keeper = console.terminal.breakKeeper();
      if (edits && keeper != nullptr) keeper->KeepForBreak();
      throw ProgramExit{kExitFailure, NotSavedReason(file, e)};
    }
    if (choice != 'W' || !edits) return;
    // W's field and what it said on the rows the menu gives them, then the
    // choice again.
    const MenuLayout& at = LayoutOf(console.screen).menu;
    const std::vector<std::string> said = WriteLoadoutFileAsked(console, t, at.loadoutFileRow).note;
    WriteWrappedRows(console.screen, at.loadoutFileRow, at.loadoutFileLastRow, said);
  }
}

// Carries out the save and keeps its report for the rest of the run (the
// slot records on disk now among what it tells); true when all of it was
// done, false after its failure was shown (the way out taken, or back to
// the menu).
bool SavedAsPlanned(Console& console, ProgramTables& t, const SavePlan& plan) {
  const SaveReport& report = t.saves.emplace_back(CarryOutSave(t, plan));
  // Records written, or found on disk already, are the records on disk even
  // when WEAP.DB fails after them.
  if (report.slots != SlotsSaved::kLeft) t.slotsOnDisk = *plan.slots;
  if (!report.failure) {
    // Kept edits that are all on disk now have served.
    RemoveKeptEditsSaved(t);
    return true;
  }
  const SaveFailure failure = *report.failure;
  AfterFailure(console, t, failure.file, failure.error);
  return false;
}

// A way out taken: the end line is made from the run's saves once the
// terminal is given back.
[[noreturn]] void EndNormally(ProgramTables& t) {
  CloseGameImage(t.image);
  throw ProgramExit{0, {}};
}

// The rows of text written from the start of the output row, in what stays
// on the screen, on the note rows left from there.
void WriteWords(KeptText& kept, const Screen& s, std::string_view text) {
  const int rows = LayoutOf(s).menu.noteLastRow - s.row + 1;
  for (const std::string& row : WrapText(text, kScreenCols, rows)) kept.WriteLine(row);
}

// Before the first write in a run into a game file that cannot be the
// game's program: true when the save may go on. A save that would write
// nothing into it asks nothing. The question stays in asked, on the screen
// over what follows it.
bool WriteIntoGameFileAgreed(Console& console, KeptText& asked, ProgramTables& t, const SavePlan& plan) {
  if (plan.doubt.empty() || plan.WritesNoSlots() || t.doubtfulWriteAgreed) return true;
  // The reason under the confirmation, and the choice on a row of its own
  // as the menu's confirmations stand.
  WriteWords(asked, console.screen, plan.doubt + ":");
  asked.WriteLine("S=Save anyway, Anything else goes to main menu.");
  if (ReadChoice(console) != 'S') return false;
  t.doubtfulWriteAgreed = true;
  return true;
}

// How many slots and renames are not saved yet, and what each exit does
// with them; empty when none is.
std::string CountLine(const ProgramTables& t) {
  const int slots = UnsavedSlotCount(t);
  const int renames = UnsavedRenameCount(t);
  const std::string database = PrintableName(t.files.database);
  if (renames == 0) {
    if (slots == 0) return {};
    return slots == 1 ? "1 slot changed; Q S saves it, Esc Q drops it"
                      : std::to_string(slots) + " slots changed; Q S saves them, Esc Q drops them";
  }
  if (slots == 0)
    return Counted(renames, "rename", "renames") + " changed; Q S or Esc Q writes " + (renames == 1 ? "it" : "them") +
           " to " + database;
  return Counted(slots, "slot", "slots") + " and " + Counted(renames, "rename", "renames") +
         " changed; Q S saves them, Esc Q only the " + (renames == 1 ? "rename" : "renames");
}

// The menu, and on a row of its own that the menu leaves blank how many
// slots and renames are not yet saved; the output position stays on the
// note row.
void DrawMenuWithCount(Screen& s, const ProgramTables& t) {
  DrawMainMenu(s);
  const std::string count = CountLine(t);
  if (count.empty()) return;
  const MenuLayout& at = LayoutOf(s).menu;
  WriteTextAt(s, at.unsavedCountRow, 1, count);
  MoveCursor(s, at.noteRow, 1);
}

// Under the confirmation of Esc: what Q there gives up, and what it writes;
// empty when nothing is unsaved.
std::string LostLine(const ProgramTables& t) {
  const int slots = UnsavedSlotCount(t);
  const int renames = UnsavedRenameCount(t);
  const std::string image = PrintableName(t.files.image);
  const std::string written = Counted(renames, "rename", "renames") + (renames == 1 ? " is" : " are") +
                              " written to " + PrintableName(t.files.database);
  if (renames == 0) {
    if (slots == 0) return {};
    return (slots == 1 ? std::string("The 1 slot changed will be lost; ")
                       : "The " + std::to_string(slots) + " slots changed will be lost; ") +
           image + " stays as it is.";
  }
  if (slots == 0) return "The " + written + "; " + image + " stays as it is.";
  return "The " + Counted(slots, "slot change", "slot changes") + " will be lost; the " + written + ".";
}

// What R did, and the way back from it.
std::string RestoredLine(int changed) {
  if (changed == 0) return "R: every slot holds its built-in default already; nothing changed.";
  return "R set all forty slots to the built-in defaults (" + std::to_string(changed) +
         " changed" + "); Ctrl+Z in the editor takes it back.";
}

}  // namespace

std::vector<MenuKey> MainMenuKeys() {
  std::vector<MenuKey> keys;
  for (const MenuCommand& c : kMenuCommands) keys.push_back({c.key, c.confirm});
  return keys;
}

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
  WriteTextAt(s, at.loadoutFileKeysRow, 1, "[W]     = Write Loadout File");
  WriteTextAt(s, at.loadoutFileKeysRow + 1, 1, "[L]     = Load Loadout File");
  MoveCursor(s, at.noteRow, 1);
}

void QuitAndAbort(Console& console, ProgramTables& t) {
  if (SavedAsPlanned(console, t, PlanSave(t, {.database = &t.db, .keep = t.keepOriginal}))) EndNormally(t);
}

void QuitAndSave(Console& console, ProgramTables& t) {
  SavePlan plan;
  try {
    plan = PlanSave(t, {.slots = &t.slots, .database = &t.db, .keep = t.keepOriginal});
  } catch (const FileError& e) {
    AfterFailure(console, t, t.files.image, e);
    return;
  }
  KeptText asked(console);
  if (!WriteIntoGameFileAgreed(console, asked, t, plan)) return;
  if (SavedAsPlanned(console, t, plan)) EndNormally(t);
}

void RunMainMenu(Console& console, ProgramTables& t) {
  // Notes stand from the note row until the next key: at the first menu of
  // the run what start-up found, after R what it did.
  std::vector<std::string> notes = t.startNotes;
  // What W or L said, until the next key.
  std::vector<std::string> fileNote;
  const auto draw = [&](Screen& s) {
    DrawMenuWithCount(s, t);
    const MenuLayout& at = LayoutOf(s).menu;
    // One under the other; the confirmations of Esc and Q go over them.
    WriteWrappedRows(s, at.noteRow, at.noteLastRow, notes);
    WriteWrappedRows(s, at.loadoutFileRow, at.loadoutFileLastRow, fileNote);
    MoveCursor(s, at.noteRow, 1);
  };
  const ShownPart menu(console, draw);
  for (;;) {
    draw(console.screen);
    const std::uint8_t choice = ReadChoice(console);
    if (!notes.empty() || !fileNote.empty()) {
      notes.clear();
      fileNote.clear();
      DrawMenuWithCount(console.screen, t);
    }
    const MenuCommand* command = MenuCommandOf(choice);
    if (command == nullptr) continue;
    switch (command->action) {
      case MenuAction::kViewReadme:
        ShowHelp(console, t, "the menu");
        break;
      case MenuAction::kQuitAndAbort: {
        KeptText asked(console);
        asked.WriteLine("Q=quit, Anything else goes to main menu.");
        if (const std::string lost = LostLine(t); !lost.empty()) WriteWords(asked, console.screen, lost);
        if (ReadChoice(console) == command->confirm) QuitAndAbort(console, t);
        break;
      }
      case MenuAction::kQuitAndSave: {
        KeptText asked(console);
        asked.WriteLine("S=Quit and Save, Anything else goes to main menu.");
        if (ReadChoice(console) == command->confirm) QuitAndSave(console, t);
        break;
      }
      case MenuAction::kRestoreDefaults: {
        const SlotChanges changes = RestoreDefaults(t.slots, t.defaults, 1, kSlotCount);
        CommitSlotChanges(t.slots, t.history, changes);
        notes.push_back(RestoredLine(static_cast<int>(changes.size())));
        break;
      }
      case MenuAction::kWriteLoadoutFile:
        fileNote = WriteLoadoutFileAsked(console, t, LayoutOf(console.screen).menu.loadoutFileRow).note;
        break;
      case MenuAction::kLoadLoadoutFile: {
        LoadoutFileResult loaded = LoadLoadoutFileAsked(console, t, LayoutOf(console.screen).menu.loadoutFileRow);
        CommitSlotChanges(t.slots, t.history, loaded.changes);
        fileNote = std::move(loaded.note);
        break;
      }
      case MenuAction::kEdit: {
        EditorTables view = EditorView(t);
        RunLoadoutEditor(console, view);
        break;
      }
    }
  }
}

}  // namespace koredit
