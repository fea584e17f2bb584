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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_owner.h"
#include "fileio/folder.h"
#include "game/game_image.h"
#include "weapondb/weapon_db.h"

namespace koredit {

inline constexpr char kReadmeFileName[] = "README.DOC";

struct GameFiles {
  Folder folder;  // the current folder when none has been opened
  std::string folderPath;  // the folder's full path, as the system gives it; empty when it cannot be told
  std::string image = kGameImageName;
  std::string database = kWeaponDbName;
  std::string readme = kReadmeFileName;
  FileIdentity databaseFile;  // the file the database's name led to when it was read
  // koredit's temporary files found in the folder.
  std::vector<std::string> leftovers;
  // The files of koredit's forms left alone as another user's, said at
  // start: "kor.exe.unsaved.txt is not yours: left alone (it is owned by
  // uid 65533)".
  std::vector<std::string> notYours;
};

// The backup's name of the game file or the database: its name, as found,
// with ".orig" added.
std::string BackupName(const std::string& fileName);

// Whether a file of owner is trusted as a copy of a file of fileOwner
// (nullptr when there is none): another user may put any bytes in a folder
// they may write, so only the user koredit runs as, the file's own owner
// and the superuser (who could write the file itself) are.
bool TrustedAsCopy(const FileOwner& owner, const FileOwner* fileOwner);

// The one rule for a file koredit may have left beside the game file
// imageName in folder (the unsaved edits, whatever name they have, and its
// temporary files): it is taken for koredit's own only when its owner is
// the user koredit runs as, the game file's owner (under sudo, the
// player's) or the superuser. Any other is another user's, said at start
// (NotYoursNote) and left alone.
bool LeftByOwnUser(const FileOwner& owner, int folder, const std::string& imageName);
// "kor.exe.unsaved.txt is not yours: left alone (it is owned by uid 65533)".
std::string NotYoursNote(const std::string& name, const FileOwner& owner);

// What a name of the backups holds, as the one who looks at it finds it.
enum class BackupLook { kOriginal, kNotABackup, kGone };

// The names a backup of fileName may have, in the order they are taken for
// the original: BackupName, then ".1", ".2", ... added to it. Each name
// that is there, up to the first free one, is handed to look until one is
// the original (a name found gone meanwhile is the free one). Throws
// FileError when a name cannot be looked at, or kErrorTooLarge when the
// numbers run out.
struct BackupNames {
  std::string original;   // the first name taken for the original; empty when none is
  std::string free;       // when none is: the first name not there, where an original is kept
  std::string notABackup;  // the first name there that was not taken, when one was not
};
BackupNames FindBackupNames(int folder, const std::string& fileName,
                            const std::function<BackupLook(const std::string& name)>& look);

// Of the folder's entries, the one that answers to name: the entry of that
// exact name; else the only one equal to it without regard to ASCII case;
// else name itself (a file that is not there). Several such entries and no
// exact one throw FileError (kErrorAmbiguousName) naming them all.
std::string FindDosName(const std::vector<std::string>& entries, const std::string& name);

// A file named on the command line, found from the current folder (the one
// koredit was started in): name itself when it is "-" or an absolute path,
// else the current folder's path and name. Throws FileError naming it when
// the current folder cannot be told.
std::string PathFromCurrentFolder(const std::string& name);
// Makes folder the current one, the game folder every later call works in;
// a file named for it (KOR.EXE dropped onto koredit.exe, WEAP.DB, any file
// of the game folder) makes its folder the current one. Throws FileError
// naming it.
void EnterGameFolder(const std::string& folder);

// The current folder's full path when it holds no game database (WEAP.DB,
// found as DOS would): a folder koredit was started in that is no game
// folder, such as koredit.exe's own when it is double-clicked. nullopt when
// the database is there, or when that cannot be told.
std::optional<std::string> FolderWithoutDatabase();

// Opens the current folder and finds its files. Throws FileError when the
// folder cannot be opened or listed (a folder that may be entered but not
// read keeps the exact names) or a name is ambiguous.
GameFiles FindGameFiles();

// The files that keep the edits a run ended without saving (a break, a
// hang-up, SIGTERM, a save that could not be made): the game file's name,
// as found, with ".unsaved.txt" added, and where that name is taken the
// next free one of ".unsaved-1.txt", ".unsaved-2.txt", ... (number 1, 2,
// ...); and the second line that marks one koredit kept, followed by the
// file's own name.
std::string UnsavedLoadoutName(const std::string& imageName, int number = 0);
// The number of name among UnsavedLoadoutName's names for imageName (0 for
// ".unsaved.txt"); nullopt for any other name.
std::optional<int> UnsavedLoadoutNumber(std::string_view name, const std::string& imageName);
inline constexpr std::string_view kUnsavedLoadoutMark =
    "# Unsaved slot changes, kept when koredit was ended; apply them with: koredit --import ";
// Whether the first line of a file (its first bytes) is a loadout file's
// header ("# koredit loadout 1"), read as UTF-8 or as UTF-16 with a
// byte-order mark.
bool StartsAsLoadoutFile(std::string_view start);
// Whether the first bytes of a file are those of edits kept for the game
// file imageName: a loadout file whose second line is the mark and one of
// UnsavedLoadoutName's names for it.
bool KeptAsUnsavedLoadout(std::string_view start, const std::string& imageName);

// The one check of whether the file at name in folder is edits koredit kept
// for the game file imageName, to be offered, applied and removed once they
// are on disk (then which file, in kept): of koredit's form and left by the
// user's own (LeftByOwnUser); anything else there is left alone (a file of
// koredit's form that is another user's: then whose, in notYours, for the
// note that says so). A file that cannot be looked at is not.
bool KeptByKoredit(int folder, const std::string& name, const std::string& imageName, FileIdentity* kept,
                   std::optional<FileOwner>* notYours = nullptr);

// Removes the leftovers (see RemoveLeftoverTemporaryFile) of the user's
// and of the game file's owner (LeftByOwnUser); call it holding the game
// file's lock. A leftover that holds the whole of edits being kept (killed
// before it had its name) is given the first free name of
// UnsavedLoadoutName instead, never one that is taken. Gives the notes of
// the ones left alone as another user's.
std::vector<std::string> RemoveLeftovers(const GameFiles& files);

// The first of UnsavedLoadoutName's names for imageName that no entry of
// folder has (whatever that entry is), from number on; throws FileError
// when the folder cannot be looked in.
std::string FreeUnsavedLoadoutName(int folder, const std::string& imageName, int number = 0);

// The help text installed with koredit, shown for a game folder without
// README.DOC: PREFIX/share/koredit/README.DOC for the program installed as
// PREFIX/bin/koredit, and on Windows koredit-help.txt beside koredit.exe. The
// program run from its build tree shows the help text of its sources. Empty when the program's own path cannot be read.
std::string InstalledHelpText();
// The same for the program at programPath.
std::string InstalledHelpTextFor(const std::string& programPath);

}  // namespace koredit
