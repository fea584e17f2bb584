// Whether a file the user names for a loadout file is one of the game
// folder's own: a slip of the keys must never put text over kor.exe,
// WEAP.DB, their backups (the numbered originals too) or README.DOC, nor
// over a link to one of them or a name Windows resolves to one of them (a
// short 8.3 name): the file a name leads to is compared with them by its
// identity. Nor may a loadout file take, in the game folder, a name one of
// them or their backups may have, where it would be found as the game's
// file or taken for its backup; the names are compared as Windows resolves
// them, on every system, as a game folder may be shared with Windows:
// without regard to case, and without the dots and spaces at the end that
// Windows drops ("kor.exe.orig.1." is kor.exe.orig.1).
#pragma once

#include <optional>
#include <string>

#include "fileio/native_types.h"
#include "game/game_files.h"

namespace koredit {

// The name, as found, of the folder's own file that the file of status
// target is (the status of a name opened, or of a descriptor), if it is
// one.
std::optional<std::string> OwnFileOf(const GameFiles& files, const FileStatus& target);

// Whether path (from the current folder) lies in the game folder under a
// name that its own files or their backups may have (kor.exe,
// KOR.EXE.orig, kor.exe.orig.2, weap.db, "WEAP.DB.orig. ",
// weap.db.orig.1, readme.doc), there or not.
bool HasOwnFileName(const GameFiles& files, const std::string& path);

}  // namespace koredit
