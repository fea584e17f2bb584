// koredit --set "SLOT-LINE": slots named on the command line, each a
// helicopter's name and a slot line as a loadout file has it ("Apache 3
// weapon 15 rounds 16", "KOR 5 rounds 99"), all written together, or none,
// exactly as --import writes a file's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/import.h"

namespace koredit {

// Works on the current folder; an error names the setting by its number and
// the column in it ("--set 2:14: ..."). Returns the exit status.
int RunSet(const std::vector<std::string>& settings, DryRun dryRun, KeepOriginal keep, Force force, std::ostream& out,
           std::ostream& err);

}  // namespace koredit
