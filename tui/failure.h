// The program's way of ending and of reporting a failure: the message
// naming the failure and the file, the key that acknowledges it, the choice
// offered after a failed save, and the ProgramExit that carries the end up
// to main, where the terminal is given back.
#pragma once

#include <string>

#include "tui/console.h"

namespace koredit {

// Thrown to end the program; main restores the terminal, prints message (if
// any) on standard error and report (if any) on standard output, and exits
// with status.
struct ProgramExit {
  int status = 0;
  std::string message;
  int signal = 0;      // a termination signal to raise again once the terminal is back
  std::string report = {};  // after a normal end: what was written
};

constexpr int kExitFailure = 1;

// Writes the message at the output position, then on a new line "Hit any key
// to return to system"; after one key ends the program with a failure status.
[[noreturn]] void EndWithFailure(Console& console, const std::string& message);
// Writes the message, then "Hit any key to return to the menu", and returns
// after one key.
void ReportFailedSave(Console& console, const std::string& message);
// Writes the message, then "Hit any key to return to " and backTo ("the
// editor"), and returns after one key.
void ReportFailure(Console& console, const std::string& message, const std::string& backTo);

enum class AfterFailedSave { kQuit, kBackToMenu };
// Writes the message, then "Q=quit without saving, Anything else goes to main
// menu.", and reads one character as the menu's confirmations do: Q or q
// answers kQuit, anything else kBackToMenu.
AfterFailedSave AskAfterFailedSave(Console& console, const std::string& message);

}  // namespace koredit
