// Whether a file the user names for a loadout file is one of the game
// folder's own: a slip of the keys must never put text over kor.exe, its
// backup, WEAP.DB or README.DOC, nor over a link to one of them.
#pragma once

#include <optional>
#include <string>

#include "game/game_files.h"

namespace koredit {

// The name, as found, of the folder's own file that path (from the current
// folder) leads to, if it leads to one.
std::optional<std::string> OwnFileAt(const GameFiles& files, const std::string& path);

}  // namespace koredit
