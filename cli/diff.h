// koredit --diff: the slots whose records differ between the game file and
// the built-in defaults, a loadout file, or another game file (the backup,
// say).
#pragma once

#include <ostream>

#include "cli/verb_io.h"

namespace koredit {

// Works on the current folder, reading only. against.path of "defaults"
// (kAgainstDefaults) compares with the defaults. Returns the exit status.
int RunDiff(const FileArgument& against, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace koredit
