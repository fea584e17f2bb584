// The last steps of a run, once the terminal is given back: the unsaved slot
// changes kept when a hang-up or SIGTERM ended it (a break kept them before
// its screen was drawn), the game file closed, and
// what main is then to print and raise. main holds the ending signals off
// around these steps and does the printing and the raising itself.
#pragma once

#include <string>
#include <vector>

#include "app/startup.h"
#include "app/unsaved_loadout.h"
#include "ending/program_exit.h"

namespace koredit {

struct RunEnd {
  std::vector<std::string> errorLines;  // for standard error, in this order, each after "koredit: "
  std::string reportLine;               // for standard output after them, unless empty
  int signal = 0;                       // raised again, by its default action, once all is printed
  int status = 0;                       // the exit status when no signal ends the process
};

// Keeps the slot changes the game file does not hold (through keeper, the
// tables') when a hang-up or SIGTERM ended the run, still under the game
// file's lock, then closes the game file. The lines are end's message, then
// the line about the changes kept, now or by a break before, and after a
// way out of the menu what the run's saves wrote.
RunEnd FinishRun(const ProgramExit& end, ProgramTables& tables, UnsavedSlotKeeper& keeper);

}  // namespace koredit
