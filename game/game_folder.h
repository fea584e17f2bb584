// The game folder as the editor and the verbs both use it, and the one
// place that decides what is done to its files. It is opened once with an
// access mode: the folder, the names found in it, WEAP.DB read, the game
// file open (for saving: created empty when missing, and locked), its slots
// read and the file checked. A save is planned against the slot records on
// disk (read once) and the check, then carried out or given up; carried
// out, it keeps the backup of the original first, writes the slot area,
// then WEAP.DB, and reports what it did. The game file is put back from its
// backup the same way. The callers print what the reports say.
//
// Which file of the backup's name is the original: only a regular file
// (opened without following a link), on the game file's file system, not
// the game file itself (another device and inode than a second name of it
// has), that passes the game-file check. Anything else of that name blocks
// no save and is never written over, and is never put back, but for a DOS
// program whose loadout area alone fails the check, which --restore
// --force puts back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fileio/file_error.h"
#include "game/game_check.h"
#include "game/game_files.h"
#include "game/database_backup.h"
#include "game/game_image.h"
#include "loadout/defaults.h"
#include "loadout/slot_edits.h"
#include "loadout/slots.h"
#include "weapondb/weapon_db.h"

namespace koredit {

struct GameFolder {
  GameFiles files;          // the folder, opened once, and the names found in it
  GameImage image;          // the game file, open
  GameFileCheck gameCheck;  // whether the game file can be the game's program, as opened
  // The names WEAP.DB holds: as loading read them, then as the last save
  // that wrote it wrote them. A save writes WEAP.DB only when the names
  // asked for differ from these.
  WeaponDb databaseOnDisk{};
};

// The game folder and the tables read from it.
struct GameTables : GameFolder {
  SlotTable slots{};
  DefaultTable defaults{};
  HelicopterNames names{};
  WeaponDb db{};
};

// The steps of loading, in their order; the caller may act between them.
enum class LoadStep { kDatabaseRead, kGameFileOpened, kSlotsRead };

// Opens the current folder and finds its files, reads WEAP.DB, opens the
// game file with access (for saving: then removes koredit's own leftover
// temporary files, under the lock), reads its slots and checks it, then
// fills the defaults and names. Throws FileError or DbFormatError; WEAP.DB
// is read before the game file is opened, so a database that fails leaves
// the game file unopened (and uncreated). The game file stays open:
// CloseGameImage(tables.image).
void LoadTables(GameTables& tables, GameFileAccess access, const std::function<void(LoadStep)>& afterStep = {});

// The most of a game file koredit reads whole: to copy it for its backup,
// to put a backup back, or to compare the game file with (the game's is
// 237,813 bytes).
constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::uint64_t kGameFileMostBytes = 16 * kMegabyte;

enum class KeepOriginal { kYes, kNo };

// What a save is to write.
struct SaveRequest {
  const SlotTable* slots = nullptr;     // the records for the game file; nullptr: it is left as it is
  const WeaponDb* database = nullptr;   // the names for WEAP.DB; nullptr: it is left as it is
  KeepOriginal keep = KeepOriginal::kYes;  // koredit --no-backup: kNo
};

struct SavePlan {
  std::optional<SlotTable> slots;      // the records to write into the game file
  const WeaponDb* database = nullptr;  // the names to write into WEAP.DB (the caller's, kept alive)
  KeepOriginal keep = KeepOriginal::kYes;
  SlotAreaOnDisk onDisk;  // the slot area as the plan read it
  SlotChanges changes;    // each slot whose record on disk differs: from that record to the new one
  bool lengthens = false;  // the file ends before the slot area does: writing the slots lengthens it
  // Why the game file cannot be the game's program ("kor.exe is not a DOS
  // program of 237,813 bytes or more (it is 5,000 bytes)"); empty when it can.
  std::string doubt;
  // The names asked for are not those WEAP.DB holds (a rename, a mark, a
  // name blanked): it is to be written (and its original kept first). A
  // table unchanged is not written, nor backed up, whatever the form of the
  // file it was read from (another order of lines, LF line ends, a
  // byte-order mark).
  bool writesDatabase = false;

  // True when the game file is left as it is: no slots asked for, or their
  // records stand on disk already, the whole area there.
  bool WritesNoSlots() const { return !slots || (changes.empty() && !lengthens); }
};

// Reads the slot area once (when slots are asked for) and compares it with
// them. Throws FileError (the game file's).
SavePlan PlanSave(const GameFolder& folder, const SaveRequest& request);

enum class SlotsSaved {
  kLeft,           // the game file as it was: none asked for, or a failure came first
  kAlreadyOnDisk,  // the records on disk were those asked for: nothing written
  kWritten,        // the slot area written, flushed and read back
};

enum class BackupKept {
  kNoneNeeded,    // no slot record written, so no backup looked for
  kMade,          // the whole game file as it was, kept before its first record was written
  kFoundEarlier,  // a file of its name from an earlier save, left as it is
  kNoneWanted,    // --no-backup, and none there
  // The game file was empty: nothing to keep, and a file of the backup's
  // name is not its backup.
  kNonePossible,
  // Something of the backup's name is not the original (a link, a second
  // name of the game file, a loadout file, a folder...): left as it is.
  kNotABackup,
};

enum class DatabaseSaved {
  kUnchanged,  // not asked for, or its names on disk were those asked for: not written
  kWritten,
};

struct SaveFailure {
  std::string file;  // the file not saved, as found: the game file (its backup's failure too) or WEAP.DB
  FileError error;
};

struct SaveReport {
  SlotsSaved slots = SlotsSaved::kLeft;
  SlotChanges written;      // the records written, from the ones on disk
  bool lengthened = false;  // the game file now holds the whole slot area, which it did not before
  std::uint64_t lengthenedFrom = 0;  // when lengthened: its length before
  BackupKept backup = BackupKept::kNoneNeeded;
  // As found: the game file's name with ".orig", or the numbered name
  // (".orig.1", ...) that holds the original, made or found.
  std::string backupName;
  // Why a name of the backups there is not the original ("kor.exe.orig is
  // not a backup: it is a symbolic link"), escaped for printing: with
  // kNotABackup, why none was made; with kMade or kFoundEarlier, why the
  // original is under a numbered name.
  std::string notABackup;
  DatabaseSaved database = DatabaseSaved::kUnchanged;
  // WEAP.DB's original, kept as WEAP.DB.orig before the first write that
  // changes it, as the game file's is (kNoneNeeded: the database not written).
  BackupKept databaseBackup = BackupKept::kNoneNeeded;
  std::string databaseBackupName;  // as found: the database's name with ".orig" (or ".orig.1", ...)
  // Why a name of the database's backups there is not its original, when one is not.
  std::string databaseNotABackup;
  std::optional<SaveFailure> failure;  // the step that failed (none after it was tried); none when all was done

  // The backup beside the game file, made or found; empty when there is none.
  std::string BackupThere() const {
    return backup == BackupKept::kMade || backup == BackupKept::kFoundEarlier ? backupName : std::string();
  }
  // The same for the database's.
  std::string DatabaseBackupThere() const {
    return databaseBackup == BackupKept::kMade || databaseBackup == BackupKept::kFoundEarlier ? databaseBackupName
                                                                                               : std::string();
  }
};

// Carries out plan, in order: the game file's name checked to lead still to
// the file opened, the backup (before the first save that writes into a
// game file that is not empty, unless plan.keep says none), the slot area
// in one write (nothing when the records stand on disk already), then, when
// its names change, WEAP.DB's original kept (unless plan.keep says none; a
// backup that cannot be made is a failed save of WEAP.DB) and WEAP.DB
// replaced, its names then those on disk. A failure stops it there: the
// report says what was done before and what failed, and every file is
// whole, old or new.
SaveReport CarryOutSave(GameFolder& folder, const SavePlan& plan);

// Where the originals are, said at start when a name of the backups holds
// something else: "kor.exe.orig is not a backup: it is owned by uid 65533;
// the original is kor.exe.orig.1" (or "; the first save keeps the original
// as kor.exe.orig.1"), the game file's first, then the database's. None
// when each original is, or will be, under its plain name. A look only:
// throws no FileError.
std::vector<std::string> BackupNotes(const GameFolder& folder);

// A planned save that will not be made leaves the folder as it was found:
// a game file that opening it for saving created empty goes again.
void GiveUpSave(GameFolder& folder);

struct RestoreReport {
  std::string gameFile;  // the names as found
  std::string backup;
  bool backupThere = true;  // false: only the database had a backup to put back
  // Why the backup put back fails the game-file check ("kor.exe.orig's
  // loadout area does not read as a loadout: ..."); empty when it passes.
  std::string backupDoubt;
  bool wasTheSame = false;  // the game file held the backup's bytes: nothing written
  bool gameFileWasMissing = false;  // the backup put back as the game file, which was not there
  // Each slot whose record changes, from the game file's record to the
  // backup's (a record past the end of a short file reads as 0 0 0).
  SlotChanges slots;
  std::uint64_t bytesOutsideDiffering = 0;  // outside the slot records, a byte past the shorter file's end counted
  std::uint64_t gameFileSize = 0;
  std::uint64_t backupSize = 0;
  DatabaseRestore database;  // WEAP.DB put back from WEAP.DB.orig, when that is there
  // The weapons' names of WEAP.DB as the restore found it, before anything
  // was put back: what both sides of each slot line are named with; none
  // (each weapon unknown) when it could not be read.
  WeaponDb names{};
};

// Whether --restore takes a backup whose loadout area fails the game-file
// check: only when the user says so (--force).
enum class DoubtfulBackup { kRefuse, kPutBack };

// Puts back each of the current folder's files whose backup is there and
// differs, under the game file's lock (a second koredit refused): the game
// file's backup found (only the original, by the rules above, at most
// kGameFileMostBytes) and read, the game file opened locked, read as far
// as the backup goes and compared, then replaced whole by a new file renamed
// over it (a link stays a link, the file it leads to replaced beside it),
// the name checked to lead still to the file locked; a game file that is
// missing gets the backup as a new file. Then WEAP.DB from its original the
// same way. With neither backup there, the failure to find the game file's
// is thrown. Throws FileError (kErrorNotABackup for a file of the backup's
// name that is no original, what() saying why); the file it names is as it
// was, the game file already put back stays so. A backup whose only fault
// is its loadout area is put back when doubtful says so.
RestoreReport RestoreFromBackup(DoubtfulBackup doubtful = DoubtfulBackup::kRefuse);

}  // namespace koredit
