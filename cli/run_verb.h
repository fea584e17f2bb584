// The verbs that need no terminal, run on the game folder the command line
// names.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace koredit {

// Enters the game folder, then runs the verb; returns the exit status (a
// folder that cannot be entered is a failure, said on err).
int RunVerb(const Options& options, std::ostream& out, std::ostream& err);

// Enters options.folder (nothing when empty); false after saying why on err.
bool EnterGameFolder(const Options& options, std::ostream& err);

}  // namespace koredit
