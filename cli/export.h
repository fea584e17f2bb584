// koredit --export FILE: the game file's slots as a loadout file, its
// weapons by number or (--names) by name.
#pragma once

#include <ostream>
#include <string>

#include "cli/verb_io.h"
#include "game/loadout_files.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {

// Works on the current folder, reading only; writes file safely (never
// half), or to out for "-". date goes into the file's second line. A file
// there that is not a loadout file is replaced only with others kReplaced
// (--force). Returns the exit status.
int RunExport(const FileArgument& file, const std::string& date, std::ostream& out, std::ostream& err,
              WeaponsBy by = WeaponsBy::kNumber, OtherFiles others = OtherFiles::kKept);

}  // namespace koredit
