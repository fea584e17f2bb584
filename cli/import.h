// koredit --import FILE: a loadout file's slots written into the game file
// with everything Q S does (the lock, the backup of the original, the forty
// records at their places, flushed and read back), or with --dry-run only
// the changes it would make.
#pragma once

#include <istream>
#include <ostream>

#include "cli/verb_io.h"
#include "loadout/game_save.h"

namespace koredit {

enum class DryRun { kNo, kYes };

// Works on the current folder; prints the slots it changes. A file with
// any mistake changes nothing: its errors go to err, each on a line of its
// own. Returns the exit status.
int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace koredit
