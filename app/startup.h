// The tables that live for the whole run, and the start-up sequence that
// loads the game folder into them for the editor and opens its screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/today.h"
#include "docview/readme_viewer.h"
#include "editor/editor_state.h"
#include "game/game_folder.h"
#include "game/loadout_files.h"
#include "picker/picker_state.h"
#include "tui/console.h"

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
  // The records of the game file: as start-up read them, and as they are
  // now (changed only by a save). Both unset until start-up has read them.
  std::optional<SlotTable> slotsAsRead;
  std::optional<SlotTable> slotsOnDisk;
  // The game folder as the user gave it on the command line (empty: the
  // folder koredit was started in), for the commands the program shows.
  std::string folderAsGiven;
  // The files of edits earlier runs kept, as start-up found them, the
  // oldest first; and those of them L has loaded in this run.
  std::vector<KeptEdits> keptEdits;
  std::vector<std::string> keptEditsLoaded;
  // The files of kept edits a save of the run removed, their edits all on
  // disk: what the end line names.
  std::vector<std::string> keptEditsRemoved;
  // The report of each save the run carried out, in order: what the run
  // ends by saying it wrote.
  std::vector<SaveReport> saves;
  // The date the loadout files W writes are stamped with.
  std::string (*today)() = TodaysDate;
  // Shown on the first menu of the run until its first key, one under the
  // other from the note row: what stands in the way of a save, then an
  // earlier run's unsaved changes.
  std::vector<std::string> startNotes;
};

// The editor's view of the tables; its ? key opens the README viewer.
EditorTables EditorView(ProgramTables& tables);

// The README viewer on the game folder's README.DOC, or on the help text
// installed with koredit when the folder has none. A file that cannot be
// read, or a view that runs out of memory, is reported with a key to return
// to backTo ("the menu", "the editor"); nothing else is lost.
void ShowHelp(Console& console, ProgramTables& tables, const std::string& backTo);

// Runs the start-up steps in order, a break checked between any two. A
// failure ends the program through the failure path (ProgramExit) before
// anything is changed on disk.
void StartUp(Console& console, ProgramTables& tables);

}  // namespace koredit
