// The game folder, opened once, and its three files: the names koredit
// opens them by, found once, before any of them is opened, and used
// everywhere after that (the opens, the saves, the backup and every
// message), each within the folder opened. A game folder often comes from
// DOS, where names have no case, so each file is found as DOS would find
// it: KOR.EXE or Kor.Exe answers to kor.exe. The temporary files an earlier
// koredit left beside them (killed in the middle of a save) are found too.
// And where the help text installed with koredit is, for a folder without
// README.DOC.
#pragma once

#include <string>
#include <vector>

#include "fileio/folder.h"
#include "game/game_image.h"
#include "weapondb/weapon_db.h"

namespace koredit {

inline constexpr char kReadmeFileName[] = "README.DOC";

struct GameFiles {
  Folder folder;  // the current folder when none has been opened
  std::string image = kGameImageName;
  std::string database = kWeaponDbName;
  std::string readme = kReadmeFileName;
  FileIdentity databaseFile;  // the file the database's name led to when it was read
  // koredit's own temporary files of the database, the game file and their
  // backups, found in the folder.
  std::vector<std::string> leftovers;
};

// Of the folder's entries, the one that answers to name: the entry of that
// exact name; else the only one equal to it without regard to ASCII case;
// else name itself (a file that is not there). Several such entries and no
// exact one throw FileError (kErrorAmbiguousName) naming them all.
std::string FindDosName(const std::vector<std::string>& entries, const std::string& name);

// Opens the current folder and finds its files. Throws FileError when the
// folder cannot be opened or listed (a folder that may be entered but not
// read keeps the exact names) or a name is ambiguous.
GameFiles FindGameFiles();

// Removes the leftovers that are regular files owned by the user; call it
// holding the game file's lock, so that no other koredit is saving there.
void RemoveLeftovers(const GameFiles& files);

// The help text installed with koredit, shown for a game folder without
// README.DOC: PREFIX/share/koredit/README.DOC for the program installed as
// PREFIX/bin/koredit. The program run from its build tree shows the help
// text of its sources. Empty when the program's own path cannot be read.
std::string InstalledHelpText();
// The same for the program at programPath.
std::string InstalledHelpTextFor(const std::string& programPath);

}  // namespace koredit
