// What stands in the way of saving into the game folder, as start-up finds
// it: a read-only file system, a game file or a database that may not be
// written, a folder that refuses the new file a save needs (the backup), and
// a game file that cannot be the game's program. Said at start, so that no
// work is done before the user learns it cannot be saved as it is.
#pragma once

#include <string>
#include <vector>

#include "game/game_folder.h"

namespace koredit {

// The sentences to show, most grave first; none when a save can go ahead.
// A look only: no file is opened for writing, nothing is made. Throws no
// FileError (a check that cannot be made is no warning).
std::vector<std::string> SaveWarnings(const GameTables& tables, KeepOriginal keep);

}  // namespace koredit
