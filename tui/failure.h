// Reporting a failure on the screen: the message naming the failure and the
// file, the key that acknowledges it (the end of the run through
// ProgramExit, or back to the screen named), and the choice offered after a
// failed save.
#pragma once

#include <string>

#include "ending/program_exit.h"
#include "tui/console.h"

namespace koredit {

// Writes the message at the output position, then on a new line the detail
// when there is one (it is shown only, not carried by the end), then "Hit
// any key to return to system"; after one key ends the program with a
// failure status.
[[noreturn]] void EndWithFailure(Console& console, const std::string& message, const std::string& detail = {});
// Writes the message, then "Hit any key to return to " and backTo ("the
// editor"), and returns after one key.
void ReportFailure(Console& console, const std::string& message, const std::string& backTo);

enum class AfterFailedSave { kQuit, kBackToMenu };
// Writes the message, then "Q=quit without saving, Anything else goes to main
// menu.", and reads one character as the menu's confirmations do: Q or q
// answers kQuit, anything else kBackToMenu.
AfterFailedSave AskAfterFailedSave(Console& console, const std::string& message);

}  // namespace koredit
