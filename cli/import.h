// koredit --import FILE: a loadout file's slots written into the game file
// with everything Q S does (the lock, the backup of the original, the forty
// records at their places, flushed and read back), or with --dry-run only
// the changes it would make. A game file that cannot be the game's program
// is written into only with --force.
#pragma once

#include <istream>
#include <ostream>

#include "cli/verb_io.h"
#include "game/game_folder.h"

namespace koredit {

enum class DryRun { kNo, kYes };
enum class Force { kNo, kYes };

// Works on the current folder; prints the slots it changes. A file with
// any mistake changes nothing: its errors go to err, each on a line of its
// own. Changes into a game file that fails the check are refused unless
// force says otherwise; the reason is the first line of the output when it
// goes on. Returns the exit status.
int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, Force force, std::istream& in,
              std::ostream& out, std::ostream& err);

}  // namespace koredit
