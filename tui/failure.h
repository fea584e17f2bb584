// The program's way of ending and of reporting a failed save: the message
// naming the failure and the file, the key that acknowledges it, and the
// ProgramExit that carries the end up to main, where the terminal is given
// back.
#pragma once

#include <string>

#include "tui/console.h"

namespace koredit {

// Thrown to end the program; main restores the terminal, prints message (if
// any) on standard error and exits with status.
struct ProgramExit {
  int status = 0;
  std::string message;
  int signal = 0;  // a termination signal to raise again once the terminal is back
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

}  // namespace koredit
