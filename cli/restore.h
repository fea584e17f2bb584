// koredit --restore: the game file's whole content put back from the
// original kept beside it (kor.exe.orig), safely and under the game file's
// lock, with the slots that change listed on standard output.
#pragma once

#include <ostream>

#include "game/game_folder.h"

namespace koredit {

// Works on the current folder. Returns the exit status: 0 when restored
// or already the same, 1 on a failure (said on err; nothing written). A
// backup whose loadout area fails the game-file check is refused unless
// doubtful says otherwise; put back, the reason is the first line of the
// output.
int RunRestore(DoubtfulBackup doubtful, std::ostream& out, std::ostream& err);

}  // namespace koredit
