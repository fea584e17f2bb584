// WEAP.DB's original and its way back. A save writes the database only when
// the bytes it would write differ from those on disk, and before the first
// write that changes it keeps the file as it is then beside it, named after
// it as found with ".orig" added (WEAP.DB.orig): made once, read back,
// never replaced. Which file of that name is the original: only a regular
// file (never a link), on the database's file system, not the database
// itself under another name, owned by the user or the database's owner,
// that reads as a weapons database; a later one takes the first free name
// after it (WEAP.DB.orig.1, ...) when that name holds anything else.
// --restore puts it back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_owner.h"
#include "fileio/folder.h"
#include "game/game_files.h"
#include "weapondb/weapon_db.h"

namespace koredit {

enum class DatabaseOriginal {
  kMade,          // kept now, before the first write that changes the database
  kFoundEarlier,  // kept by an earlier save, left as it is
  kNotABackup,    // a file of the free name made meanwhile by another program: left as it is, none made
  kNothingToKeep, // the database is gone from the folder: there is no original to keep
};

enum class DatabaseBackupThere { kNone, kOriginal, kNotABackup };

// What the names of the database's backups hold (WEAP.DB.orig, then
// WEAP.DB.orig.1, ...): the original is the first that is a regular file
// (never a link) owned by the user or by the database's owner, on the
// database's file system, not the database itself, and that reads as a
// weapons database (ReadsAsWeaponDb).
struct DatabaseBackupFound {
  DatabaseBackupThere state = DatabaseBackupThere::kNone;  // kNotABackup: none is, but something is there
  BackupNames names;       // names.original: the original's name
  std::string notABackup;  // "WEAP.DB.orig is not a backup: it is owned by uid 65533", escaped for printing
  std::string bytes;       // the original's
};

// Keeps the original when there is none yet: the bytes of the database of
// name in folder as they are now (the file must still be file, the one
// read at start-up, and one the game folder's rule for links lets be
// written), as a new file with its mode and time under the first free name
// of its backups, flushed, put in place and read back. kept, when given,
// tells which name holds the original and what was not taken for one.
// Throws FileError naming the backup (or the database, when its name leads
// to another file now or the rule refuses it); on failure no backup and no
// temporary file is left.
DatabaseOriginal KeepOriginalDatabase(int folder, const std::string& name, const FileIdentity& file,
                                      DatabaseBackupFound* kept = nullptr);

// Throws FileError only for a failure to look at a name itself.
DatabaseBackupFound FindDatabaseBackup(int folder, const std::string& name);

struct WeaponNameChange {
  int weapon = 0;  // 1 to 100
  WeaponDbEntry before;
  WeaponDbEntry after;
};

struct DatabaseRestore {
  std::string database;  // the names as found
  std::string backup;
  bool backupThere = false;  // an original of the database is there
  bool wasTheSame = false;   // the database held the backup's bytes: nothing written
  std::vector<WeaponNameChange> names;  // each entry that differs, from the database's to the backup's
  bool databaseThere = false;  // WEAP.DB was there to be read, as file read
  FileIdentity read;
  std::string original;  // the backup's bytes
};

// The first half of RestoreDatabase: both files read and compared, nothing
// written. Throws FileError.
DatabaseRestore PlanDatabaseRestore(int folder, const std::string& name);
// The second: the original put back as planned (nothing when it is not
// there or is the same). Throws FileError.
void CarryOutDatabaseRestore(int folder, const DatabaseRestore& plan);

// Puts the original back over the database of name in folder when it is
// there and differs: a new file renamed over it (written in place where a
// new file could not take its place whole, as a save does). Throws
// FileError; the database is whole, old or new.
DatabaseRestore RestoreDatabase(int folder, const std::string& name);

}  // namespace koredit
