// The slot changes of a run that a hang-up or SIGTERM ends before they were
// saved: kept beside the game file as a loadout text file (never in the game
// file itself), and the note a later start shows while that file is there.
#pragma once

#include <string>

#include "app/startup.h"

namespace koredit {

// True when the slots differ from the records the game file holds.
bool HasUnsavedSlotChanges(const ProgramTables& tables);

// Writes the whole loadout as a loadout text file of UnsavedLoadoutName:
// created new, or put in place of an earlier one that koredit kept the same
// way (old bytes or new, never a mix); any other entry of that name is left
// as it is. Returns the line to say on standard error: where the changes
// are and how to apply them, or why they could not be kept.
std::string KeepUnsavedLoadout(const ProgramTables& tables, const std::string& date);

// The main menu's note when a file of UnsavedLoadoutName is in folder (how
// to apply it), else empty.
std::string UnsavedLoadoutNote(int folder, const std::string& imageName);

}  // namespace koredit
