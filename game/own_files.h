// Whether a file the user names for a loadout file is one of the game
// folder's own: a slip of the keys must never put text over kor.exe, its
// backup, WEAP.DB or README.DOC, nor over a link to one of them; nor may a
// loadout file take, in the game folder, a name one of them or their
// backups may have, where it would be found as the game's file or taken
// for its backup.
#pragma once

#include <optional>
#include <string>

#include "fileio/native_types.h"
#include "game/game_files.h"

namespace koredit {

// The name, as found, of the folder's own file that path (from the current
// folder) leads to, if it leads to one.
std::optional<std::string> OwnFileAt(const GameFiles& files, const std::string& path);
// The same for the file of status target (an open descriptor's, which may
// lead to one as well as a name).
std::optional<std::string> OwnFileOf(const GameFiles& files, const FileStatus& target);

// Whether path (from the current folder) lies in the game folder under a
// name, in any case, that its own files or their backups may have
// (kor.exe, KOR.EXE.orig, weap.db, WEAP.DB.orig, readme.doc), there or not.
bool HasOwnFileName(const GameFiles& files, const std::string& path);

}  // namespace koredit
