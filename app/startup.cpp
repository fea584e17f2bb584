/*
 * Fills the run's tables from the game folder, takes the copies that unsaved edits are later
 * measured against, and gathers the notes for the first menu. StartUp has to come first: the help
 * view and the editor's view work on the tables it fills. A file error ends the run during
 * start-up, but in the help view it is only shown and the user goes back.
 */
#include "app/startup.h"

#include "app/loadout_file_keys.h"
#include "app/unsaved_loadout.h"
#include "base/text.h"
#include "docview/window_kit.h"
#include "fileio/failure_text.h"
#include "game/loadout_files.h"
#include "game/save_outlook.h"
#include "tui/colours.h"
#include "tui/failure.h"
#include "tui/keyboard.h"
#include "tui/shown_parts.h"
#include "weapondb/db_file.h"

namespace koredit {

// The three callbacks hold t by reference, so the view must not outlive the tables.
EditorTables EditorView(ProgramTables& t) {
  const auto showReadme = [&t](Console& console) { ShowHelp(console, t, "the editor"); };
  const auto write = [&t](Console& console, int row) { return WriteLoadoutFileAsked(console, t, row); };
  const auto load = [&t](Console& console, int row) { return LoadLoadoutFileAsked(console, t, row); };
  return EditorTables{t.slots,  t.defaults, t.names,   t.db,       t.picker, t.pickerLines,
                      t.editor, t.history,  showReadme, write, load};
}

void ShowHelp(Console& console, ProgramTables& t, const std::string& backTo) {
  try {
    ShowReadme(console, t.readme, t.files.readme, InstalledHelpText());
  } catch (const FileError& e) {
    // The message stands on the screen the viewer cleared.
    const ShownPart cleared(console, [](Screen& s) { ClearScreen(s); });
    ReportFailure(console, FailureMessage(e), backTo);
  }
}

void StartUp(Console& console, ProgramTables& t) {
  CheckBreak(console);
  InitPickerState(t.picker, t.pickerLines);
  const auto betweenSteps = [&](LoadStep done) {
    CheckBreak(console);
    // The screen is cleared only at the step that reports the game file open; at the other steps
    // this does no more than check for a break.
    if (done == LoadStep::kGameFileOpened) {
      colour::Use(console.screen, colour::kNormal);
      ClearScreen(console.screen);
      ShowCursor(console.screen, false);
    }
  };
  try {
    LoadTables(t, GameFileAccess::kReadWriteLocked, betweenSteps);
  } catch (const FileError& e) {
    EndWithFailure(console, FailureMessage(e));
  } catch (const DbFormatError& e) {
    EndWithFailure(console, PrintableName(e.what()));
  }
  // Reached only when the whole load succeeded. Until slotsOnDisk is set, UnsavedSlotCount gives
  // 0, so an end during loading counts no slot as changed.
  t.slotsAsRead = t.slots;
  t.slotsOnDisk = t.slots;
  t.startNotes = SaveWarnings(t, t.keepOriginal);
  std::vector<std::string> notYours;
  // Has to be set before UnsavedLoadoutNote, which reads t.keptEdits. Its own complaints wait in
  // notYours so that they come after that note.
  t.keptEdits = KeptEditsFiles(t.files, &notYours);
  if (std::string unsaved = UnsavedLoadoutNote(t); !unsaved.empty()) t.startNotes.push_back(std::move(unsaved));
  for (std::string& note : notYours) t.startNotes.push_back(std::move(note));
  for (const std::string& note : t.files.notYours) t.startNotes.push_back(note);
  CreateReadmeTables(t.readme);
  WkInit(t.readme.kit);
  CheckBreak(console);
}

}  // namespace koredit
