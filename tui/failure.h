// Reporting a failure on the screen: the message naming the failure and the
// file, and the key that acknowledges it (the end of the run through
// ProgramExit, or back to the screen named).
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

}  // namespace koredit
