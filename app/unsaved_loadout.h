// The edits of a run that a hang-up, SIGTERM, a break or a save that cannot
// be made ends before they were saved: slot changes and renames, counted
// against the game file and WEAP.DB as they are on disk; kept as a loadout
// text file beside the game file (never in the game file itself), or in the
// user's state folder where the game folder refuses it, holding only what
// the run changed; what a break says of them; the command that applies a
// kept file from where the user stands; the note a later start shows of
// every such file; and their removal once a save has put all of a file's
// edits on disk.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "tui/terminal.h"

namespace koredit {

// How many slots differ from the records the game file holds.
int UnsavedSlotCount(const ProgramTables& tables);
// How many weapons' names differ from those WEAP.DB holds.
int UnsavedRenameCount(const ProgramTables& tables);
// True when either is not 0.
bool HasUnsavedEdits(const ProgramTables& tables);
// "3 slot changes", "1 rename", "3 slot changes and 1 rename".
std::string EditsWords(int slots, int renames);

// The loadout text a keep writes: the slots and weapon names the run
// changed that are not on disk (against the game file and WEAP.DB as the
// run read them, or as its saves wrote them), each whole, and nothing
// else, so that files kept by different runs apply alone or together.
std::string KeptEditsText(const ProgramTables& tables, const std::string& date);

// The command that applies a file of kept edits from the folder koredit was
// started in: its path and the game folder as the user gave it ("koredit
// --import game/cwd/KOR.EXE.unsaved.txt game/cwd"), a file of the state
// folder by its full path; quoted for the shell where it must be (in the
// page, which has no command line: L on the file, HowToApply).
std::string ImportCommand(const ProgramTables& tables, const KeptEdits& kept);

// Keeps the unsaved edits (KeepEditsFile) and returns the line to say on
// standard error: where they are and how to apply them, or why they could
// not be kept.
std::string KeepUnsavedLoadout(const ProgramTables& tables, const std::string& date);

// The keeping for every end that gives no edit up: a break (its screen and
// the note that the terminal is too small say where they went), a hang-up,
// SIGTERM, and Q after a save that failed. Keeps them once, however many
// ends ask.
class UnsavedSlotKeeper final : public BreakKeeper {
 public:
  // The loadout file says it was kept on date.
  UnsavedSlotKeeper(const ProgramTables& tables, std::string date) : tables_(tables), date_(std::move(date)) {}
  std::string Outlook() const override;
  bool HasWorkToKeep() const override;
  std::string KeepForBreak() override;
  // Keeps the edits not saved, the first time it is called with some;
  // returns the line KeepUnsavedLoadout says, empty when nothing was kept or
  // tried.
  const std::string& Keep();
  // What the keeping done said, empty when there was none.
  const std::string& Said() const { return said_; }

 private:
  const ProgramTables& tables_;
  std::string date_;
  bool done_ = false;
  std::string said_;    // for standard error
  std::string screen_;  // for the break screen
};

// The main menu's note of the files of edits earlier runs kept (how to
// apply them: L, or the command), else empty.
std::string UnsavedLoadoutNote(const ProgramTables& tables);

// Removes each file of kept edits whose edits are all on disk now (after a
// save), and keeps its name in tables.keptEditsRemoved.
void RemoveKeptEditsSaved(ProgramTables& tables);

}  // namespace koredit
