// The last steps of a run, once the terminal is given back: the unsaved
// edits kept when a hang-up, SIGTERM or the terminal closing ended it (a
// break, or Q after a save that failed, kept them before), the game file
// closed, and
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

// Whether the end keeps what a hang-up keeps: a hang-up, SIGTERM, or the
// terminal gone without a signal (its window closed: the input ended or
// failed first), which is a hang-up too.
bool EndsAsHangUp(const ProgramExit& end);

// Keeps the edits the game file and WEAP.DB do not hold (through keeper,
// the tables') when the run ends as a hang-up, still under the game file's
// lock, then closes the game file. The lines are end's message, then the
// line about the edits kept, now or before, and after a way out of the menu
// what the run's saves wrote (and the files of kept edits they removed),
// after any other end that a game file the run created stays empty.
RunEnd FinishRun(const ProgramExit& end, ProgramTables& tables, UnsavedSlotKeeper& keeper);

}  // namespace koredit
