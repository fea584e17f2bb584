// The slot changes of a run that a hang-up, SIGTERM or a break ends before
// they were saved: kept beside the game file as a loadout text file (never
// in the game file itself), what a break says of them, and the note a later
// start shows while that file is there.
#pragma once

#include <string>
#include <utility>

#include "app/startup.h"
#include "tui/terminal.h"

namespace koredit {

// True when the slots differ from the records the game file holds.
bool HasUnsavedSlotChanges(const ProgramTables& tables);
// How many slots differ from the records the game file holds.
int UnsavedSlotCount(const ProgramTables& tables);

// Writes the whole loadout as a loadout text file of UnsavedLoadoutName:
// created new, or put in place of an earlier one that koredit kept the same
// way (old bytes or new, never a mix); any other entry of that name is left
// as it is. Returns the line to say on standard error: where the changes
// are and how to apply them, or why they could not be kept.
std::string KeepUnsavedLoadout(const ProgramTables& tables, const std::string& date);

// The keeping for every end that gives no slot change up: a break (its
// screen and the note that the terminal is too small say where they went),
// a hang-up and SIGTERM. Keeps them once, however many ends ask.
class UnsavedSlotKeeper final : public BreakKeeper {
 public:
  // The loadout file says it was kept on date.
  UnsavedSlotKeeper(const ProgramTables& tables, std::string date) : tables_(tables), date_(std::move(date)) {}
  std::string Outlook() const override;
  std::string KeepForBreak() override;
  // Keeps the slot changes not saved, the first time it is called with
  // some; returns the line KeepUnsavedLoadout says, empty when nothing was
  // kept or tried.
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

// The main menu's note when a file of UnsavedLoadoutName is in the game
// folder (how to apply it), else empty.
std::string UnsavedLoadoutNote(const GameFiles& files);

}  // namespace koredit
