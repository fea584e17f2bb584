#include "game/game_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"

#include "fileio/file_owner.h"
#include "fileio/link_rule.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/database_backup.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

// Opens the game file found in the folder with access; for saving, then
// removes the leftovers of an earlier koredit, under the lock.
void OpenGameFile(GameFolder& folder, GameFileAccess access) {
  folder.image = GameImage{};
  folder.image.name = folder.files.image;
  folder.image.folder = folder.files.folder.fd();
  OpenGameImage(folder.image, access);
  if (access == GameFileAccess::kReadWriteLocked) folder.files.notYours = RemoveLeftovers(folder.files);
}

// The entry of the backup's name, opened without following a link.
struct BackupFound {
  enum class State { kNone, kOriginal, kNotABackup } state = State::kNone;
  std::string reason;  // kNotABackup: "it is a symbolic link", ...
  File file;           // kOriginal: open for reading
  FileStatus st{};
  GameFileCheck check;  // the backup's game-file check; a doubt in kOriginal only when taken anyway
};

BackupFound NotABackup(std::string reason, const GameFileCheck& check = {}) {
  BackupFound found;
  found.state = BackupFound::State::kNotABackup;
  found.reason = std::move(reason);
  found.check = check;
  return found;
}

// What is at the backup's name beside the game file of status gameFile
// and owner gameOwner (nullptr when there is none, so that the backup alone
// is judged). A file there that may not be read is no backup, nor one of
// another owner than the user or the game file's; a failure to look at one
// that may be throws FileError. One that fails the game-file check is taken
// for the original only when doubtful says so.
BackupFound FindBackup(int folder, const std::string& backup, const FileStatus* gameFile, const FileOwner* gameOwner,
                       DoubtfulBackup doubtful = DoubtfulBackup::kRefuse) {
  File file = OpenFile(folder, backup, O_RDONLY | O_NOFOLLOW, backup);
  if (!file.IsOpen()) {
    const int err = errno;
    if (err == ENOENT) return BackupFound{};
    if (err == ELOOP) return NotABackup("it is a symbolic link");
    if (err == ENXIO) return NotABackup("it is not a regular file");
    if (err != EACCES && err != EPERM) throw FileError(err, backup);
    FileStatus st{};
    if (sys::Fstatat(folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return BackupFound{};
    return NotABackup(std::string("it cannot be read (") + std::strerror(err) + ")");
  }
  BackupFound found;
  found.st = StatusOf(file);
  if (S_ISDIR(found.st.st_mode)) return NotABackup("it is a folder");
  if (!S_ISREG(found.st.st_mode)) return NotABackup("it is not a regular file");
  const FileOwner owner = FileOwner::OfOpenFile(file.fd(), backup);
  if (!TrustedAsCopy(owner, gameOwner)) return NotABackup("it is owned by " + owner.Printable());
  if (gameFile != nullptr) {
    if (found.st.st_dev != gameFile->st_dev) return NotABackup("it is on another file system than the game file");
    if (found.st.st_ino == gameFile->st_ino) return NotABackup("it is the game file itself, by a second name");
  }
  char start[2] = {};
  std::size_t got = 0;
  SlotAreaOnDisk area;
  if (found.st.st_size > 0) got = ReadAt(file.fd(), start, sizeof start, 0, backup);
  if (static_cast<std::uint64_t>(found.st.st_size) >= kGameImageLeastSize)
    ReadAt(file.fd(), area.bytes.data(), area.bytes.size(), kGameFileLayout.slotAreaStart, backup);
  const GameFileCheck check = CheckGameFile(std::string_view(start, got), static_cast<std::uint64_t>(found.st.st_size),
                                            false, SlotTableOfArea(area));
  // Only a DOS program of the game's length is ever taken despite the
  // check: its loadout area may be another build's.
  if (check.doubt != GameFileDoubt::kNone &&
      (check.doubt != GameFileDoubt::kNotALoadout || doubtful == DoubtfulBackup::kRefuse))
    return NotABackup(GameFileDoubtReason(check), check);
  found.check = check;
  found.state = BackupFound::State::kOriginal;
  found.file = std::move(file);
  return found;
}

// "16 MB": the most koredit copies of a game file, as its messages say it.
std::string CopyBoundText() { return std::to_string(kGameFileMostBytes / kMegabyte) + " MB"; }

// "kor.exe.orig is not a backup: it is a symbolic link".
std::string NotABackupText(const std::string& backup, const BackupFound& found) {
  return PrintableName(backup) + " is not a backup: " + found.reason;
}

// The game file's original among the names its backups may have: the
// first FindBackup takes, open; and why the first name there that it did
// not take is none.
struct OriginalFound {
  BackupFound found;  // kOriginal, or kNone
  BackupNames names;
  BackupFound notABackup;  // kNotABackup where names.notABackup is there
};

OriginalFound FindOriginal(int folder, const std::string& image, const FileStatus* gameFile,
                           const FileOwner* gameOwner, DoubtfulBackup doubtful = DoubtfulBackup::kRefuse) {
  OriginalFound o;
  o.names = FindBackupNames(folder, image, [&](const std::string& name) {
    BackupFound found = FindBackup(folder, name, gameFile, gameOwner, doubtful);
    switch (found.state) {
      case BackupFound::State::kOriginal: o.found = std::move(found); return BackupLook::kOriginal;
      case BackupFound::State::kNone: return BackupLook::kGone;
      case BackupFound::State::kNotABackup: break;
    }
    if (o.notABackup.state == BackupFound::State::kNone) o.notABackup = std::move(found);
    return BackupLook::kNotABackup;
  });
  return o;
}

// "kor.exe.orig is not a backup: it is owned by uid 65533", of the first
// name there that is none; empty when there is none such.
std::string FirstNotABackup(const OriginalFound& o) {
  return o.names.notABackup.empty() ? std::string() : NotABackupText(o.names.notABackup, o.notABackup);
}

// Keeps the original when there is none yet: a new file beside the game
// file with its whole content and mode, flushed, put in place and read
// back. Anything of the backup's name that is not the original is left as
// it is, and said; an empty game file has nothing to keep, and no file
// there is taken for its backup. Throws FileError naming the backup; on
// failure no backup and no temporary file is left.
BackupKept KeepOriginalGameImage(const GameImage& image, std::int64_t size, std::string& notABackup,
                                 std::string& backupName) {
  FileStatus st{};
  if (size == 0) return BackupKept::kNonePossible;
  if (sys::Fstat(image.file.fd(), &st, backupName) != 0) throw FileError(errno, backupName);
  const FileOwner gameOwner = FileOwner::OfOpenFile(image.file.fd(), image.name);
  const OriginalFound found = FindOriginal(image.folder, image.name, &st, &gameOwner);
  // Anything of a backup's name that is no original is left as it is, and
  // the original kept under the first free name after it.
  notABackup = FirstNotABackup(found);
  if (found.found.state == BackupFound::State::kOriginal) {
    backupName = found.names.original;
    return BackupKept::kFoundEarlier;
  }
  const std::string backup = found.names.free;
  backupName = backup;
  if (static_cast<std::uint64_t>(st.st_size) > kGameFileMostBytes)
    throw FileError(kErrorTooLarge, backup,
                    image.name + " is larger than " + CopyBoundText() + ", the most koredit copies for its backup " + backup);

  std::string original(static_cast<std::size_t>(st.st_size), '\0');
  if (ReadAt(image.file.fd(), original.data(), original.size(), 0, backup) != original.size())
    throw FileError(kErrorReadBackMismatch, backup);
  try {
    CreateFileSafely(image.folder, backup, original, backup, st.st_mode, image.file.fd());
  } catch (const FileError& e) {
    // One made meanwhile by someone else is left as it is, and not taken
    // for the original.
    if (e.error != EEXIST) throw;
    notABackup = PrintableName(backup) + " is not a backup: it was made meanwhile by another program";
    backupName = BackupName(image.name);
    return BackupKept::kNotABackup;
  }
  // A backup that does not read back as the original would be trusted for
  // ever after: it goes.
  try {
    if (ReadWholeFile(image.folder, backup, original.size()) != original) throw FileError(kErrorReadBackMismatch, backup);
  } catch (const FileError& e) {
    sys::Unlinkat(image.folder, backup.c_str());
    throw FileError(e.error, backup);
  }
  return BackupKept::kMade;
}

// Before WEAP.DB is written: its original kept when there is none, unless
// none is wanted. Throws FileError (naming the backup).
BackupKept KeepDatabaseBackup(const GameFiles& files, KeepOriginal keep, SaveReport& report) {
  const int folder = files.folder.fd();
  if (keep == KeepOriginal::kNo) {
    const DatabaseBackupFound found = FindDatabaseBackup(folder, files.database);
    if (found.state != DatabaseBackupThere::kOriginal) return BackupKept::kNoneWanted;
    report.databaseBackupName = found.names.original;
    return BackupKept::kFoundEarlier;
  }
  DatabaseBackupFound kept;
  const DatabaseOriginal outcome = KeepOriginalDatabase(folder, files.database, files.databaseFile, &kept);
  report.databaseNotABackup = kept.notABackup;
  if (!kept.names.original.empty()) report.databaseBackupName = kept.names.original;
  switch (outcome) {
    case DatabaseOriginal::kMade: return BackupKept::kMade;
    case DatabaseOriginal::kFoundEarlier: return BackupKept::kFoundEarlier;
    case DatabaseOriginal::kNotABackup: return BackupKept::kNotABackup;
    case DatabaseOriginal::kNothingToKeep: break;
  }
  return BackupKept::kNonePossible;
}

// The slot part of a save, into report; throws FileError.
void SaveSlots(const GameFolder& folder, const SavePlan& plan, SaveReport& report) {
  const GameImage& image = folder.image;
  // The records on disk, the backup and the writes are all of the file
  // opened at start-up: its name must still lead to it.
  CheckGameImageName(image);
  if (plan.WritesNoSlots()) {
    report.slots = SlotsSaved::kAlreadyOnDisk;
    return;
  }
  // Before anything is copied or written: the backup of a file reached
  // through another user's link would copy it into their folder.
  CheckGameImageLinks(image);
  if (plan.keep == KeepOriginal::kNo) {
    // None is made; an original an earlier run kept is still told of.
    const FileStatus st = StatusOf(image.file);
    const FileOwner gameOwner = FileOwner::OfOpenFile(image.file.fd(), image.name);
    const OriginalFound found = FindOriginal(image.folder, image.name, &st, &gameOwner);
    const bool there = found.found.state == BackupFound::State::kOriginal && plan.onDisk.fileSize > 0;
    report.backup = there ? BackupKept::kFoundEarlier : BackupKept::kNoneWanted;
    if (there) report.backupName = found.names.original;
  } else if (image.canWrite) {
    // A file that cannot be written gets no backup: the writes fail first.
    report.backup = KeepOriginalGameImage(image, plan.onDisk.fileSize, report.notABackup, report.backupName);
  }
  WriteSlotTable(image, *plan.slots, plan.onDisk);
  report.slots = SlotsSaved::kWritten;
  report.written = plan.changes;
  report.lengthened = plan.lengthens;
  if (plan.lengthens) report.lengthenedFrom = static_cast<std::uint64_t>(plan.onDisk.fileSize);
}

// The same byte at offset in both files (a byte past one's end differs
// from any the other holds).
bool SameAt(const std::string& a, const std::string& b, std::size_t offset) {
  if (offset >= a.size() || offset >= b.size()) return offset >= a.size() && offset >= b.size();
  return a[offset] == b[offset];
}

// Each slot whose record changes from now to then: a record past the end
// of a short file reads as 0 0 0, as the editor shows it, and changes only
// when the other's is another.
SlotChanges DifferingRecords(const std::string& now, const std::string& then) {
  return DiffSlotTables(SlotTableOfImage(now), SlotTableOfImage(then));
}

bool InRecord(std::size_t offset) {
  if (offset < static_cast<std::size_t>(kGameFileLayout.slotAreaStart) || offset >= kGameImageLeastSize) return false;
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto at = static_cast<std::size_t>(SlotPosition(i));
    if (offset >= at && offset < at + kSlotRecordSize) return true;
  }
  return false;
}

// How many bytes outside the slot records differ between the game file
// (now, read as far as the backup goes, of nowSize bytes in all) and the
// backup: every byte past the backup's end differs.
std::uint64_t DifferingOutside(const std::string& now, std::uint64_t nowSize, const std::string& backup) {
  std::uint64_t outside = nowSize > backup.size() ? nowSize - backup.size() : 0;
  for (std::size_t at = 0; at < std::max(now.size(), backup.size()); ++at)
    if (!InRecord(at) && !SameAt(now, backup, at)) ++outside;
  return outside;
}

// Up to limit bytes of the open file from its start.
std::string ReadStart(int fd, std::uint64_t size, std::uint64_t limit, const std::string& name) {
  std::string bytes(static_cast<std::size_t>(std::min(size, limit)), '\0');
  bytes.resize(ReadAt(fd, bytes.data(), bytes.size(), 0, name));
  return bytes;
}

// The whole backup of size bytes, which is closed once read, before any
// file is written.
std::string ReadOriginal(File backup, std::uint64_t size) {
  const std::string original = ReadStart(backup.fd(), size, kGameFileMostBytes, backup.name());
  if (original.size() != size) throw FileError(kErrorReadBackMismatch, backup.name());
  return original;
}

}  // namespace

void LoadTables(GameTables& t, GameFileAccess access, const std::function<void(LoadStep)>& afterStep) {
  const auto step = [&](LoadStep done) {
    if (afterStep) afterStep(done);
  };
  t.files = FindGameFiles();
  t.slots = SlotTable{};
  t.db = WeaponDb{};
  t.files.databaseFile = LoadWeaponDb(t.db, t.files.folder.fd(), t.files.database);
  t.databaseOnDisk = t.db;
  step(LoadStep::kDatabaseRead);

  OpenGameFile(t, access);
  step(LoadStep::kGameFileOpened);

  ReadSlotTable(t.image, t.slots);
  t.gameCheck = CheckGameImage(t.image, t.slots);
  step(LoadStep::kSlotsRead);

  LoadDefaults(t.names, t.defaults);
}

SavePlan PlanSave(const GameFolder& folder, const SaveRequest& request) {
  SavePlan plan;
  plan.database = request.database;
  plan.keep = request.keep;
  plan.doubt = GameFileDoubtText(folder.files.image, folder.gameCheck);
  if (request.database != nullptr) plan.writesDatabase = !SameWeaponNames(*request.database, folder.databaseOnDisk);
  if (request.slots == nullptr) return plan;
  plan.slots = *request.slots;
  plan.onDisk = ReadSlotArea(folder.image);
  plan.changes = DiffSlotTables(SlotTableOfArea(plan.onDisk), *request.slots);
  plan.lengthens = plan.onDisk.held < plan.onDisk.bytes.size();
  return plan;
}

SaveReport CarryOutSave(GameFolder& folder, const SavePlan& plan) {
  SaveReport report;
  report.backupName = BackupName(folder.files.image);
  if (plan.slots) {
    try {
      SaveSlots(folder, plan, report);
    } catch (const FileError& e) {
      report.failure = SaveFailure{folder.files.image, e};
      return report;
    }
  }
  report.databaseBackupName = BackupName(folder.files.database);
  if (plan.database != nullptr && plan.writesDatabase) {
    try {
      GameFiles& files = folder.files;
      report.databaseBackup = KeepDatabaseBackup(files, plan.keep, report);
      SaveWeaponDb(*plan.database, files.folder.fd(), files.database, files.databaseFile);
      folder.databaseOnDisk = *plan.database;
      report.database = DatabaseSaved::kWritten;
    } catch (const FileError& e) {
      report.failure = SaveFailure{folder.files.database, e};
    }
  }
  return report;
}

std::vector<std::string> BackupNotes(const GameFolder& folder) {
  std::vector<std::string> notes;
  const auto note = [&](const std::string& notABackup, const std::string& original, const std::string& free) {
    if (notABackup.empty()) return;
    notes.push_back(notABackup + (original.empty() ? "; the first save keeps the original as " + PrintableName(free)
                                                   : "; the original is " + PrintableName(original)));
  };
  try {
    if (folder.image.file.IsOpen()) {
      const FileStatus st = StatusOf(folder.image.file);
      const FileOwner owner = FileOwner::OfOpenFile(folder.image.file.fd(), folder.image.name);
      const OriginalFound found = FindOriginal(folder.image.folder, folder.image.name, &st, &owner);
      note(FirstNotABackup(found), found.names.original, found.names.free);
    }
  } catch (const FileError&) {
  }
  try {
    const DatabaseBackupFound found = FindDatabaseBackup(folder.files.folder.fd(), folder.files.database);
    note(found.notABackup, found.names.original, found.names.free);
  } catch (const FileError&) {
  }
  return notes;
}

void GiveUpSave(GameFolder& folder) {
  if (folder.image.created) sys::Unlinkat(folder.image.folder, folder.image.name.c_str());
}

RestoreReport RestoreFromBackup(DoubtfulBackup doubtful) {
  GameFolder folder;
  folder.files = FindGameFiles();
  RestoreReport report;
  report.gameFile = folder.files.image;
  report.backup = BackupName(report.gameFile);
  report.database.database = folder.files.database;
  report.database.backup = BackupName(folder.files.database);
  const int where = folder.files.folder.fd();
  try {
    LoadWeaponDb(report.names, where, folder.files.database);
  } catch (const FileError&) {
    report.names = WeaponDb{};
  } catch (const DbFormatError&) {
    report.names = WeaponDb{};
  }
  // Whether the database has an original to put back, known before any
  // file is written; anything else of its backup's name is refused, as the
  // game file's is.
  const DatabaseBackupFound databaseBackup = FindDatabaseBackup(where, folder.files.database);
  if (databaseBackup.state == DatabaseBackupThere::kNotABackup)
    throw FileError(kErrorNotABackup, databaseBackup.names.notABackup, databaseBackup.notABackup + "; nothing restored");
  const bool databaseOriginal = databaseBackup.state == DatabaseBackupThere::kOriginal;
  // Both originals are read before either file is written.
  if (databaseOriginal) {
    report.database = PlanDatabaseRestore(where, folder.files.database);
    if (!report.database.backupThere)
      throw FileError(kErrorNotABackup, report.database.backup,
                      PrintableName(report.database.backup) + " could not be read as " +
                          PrintableName(folder.files.database) + "'s original; nothing restored");
  }
  bool missing = false;
  try {
    OpenGameFile(folder, GameFileAccess::kReadLocked);
  } catch (const FileError& e) {
    if (e.error != ENOENT) throw;
    // The game file gone is what a backup is kept for.
    missing = true;
    folder.image = GameImage{};
  }
  const GameImage& image = folder.image;
  FileStatus now{};
  if (!missing) now = StatusOf(image.file);
  // Nothing is put back through a link, or into a file of several links,
  // that the game folder's rule refuses: both files looked at before either
  // is written.
  try {
    if (!missing) CheckGameImageLinks(image);
    const std::string& database = folder.files.database;
    if (databaseOriginal && report.database.databaseThere) {
      // The database read is the one there still, and the rule lets it be.
      bool throughLink = false;
      const File there = OpenByGameFolderRule(where, database, O_PATH, database, &throughLink);
      if (!there.IsOpen()) throw FileError(errno, database);
      const FileStatus st = StatusOf(there);
      if (IdentityOf(st) != report.database.read) throw ChangedSinceStart(database, throughLink);
      if (!throughLink) CheckSecondLinks(where, there.fd(), st, database);
    } else if (databaseOriginal) {
      CheckByGameFolderRule(where, database, database);
    }
  } catch (const FileError& e) {
    if (e.error != kErrorForeignLink) throw;
    throw FileError(e.error, e.file, std::string(e.what()) + "; nothing restored");
  }
  std::optional<FileOwner> gameOwner;
  if (!missing) gameOwner = FileOwner::OfOpenFile(image.file.fd(), image.name);
  OriginalFound originals =
      FindOriginal(where, report.gameFile, missing ? nullptr : &now, gameOwner ? &*gameOwner : nullptr, doubtful);
  BackupFound& found = originals.found;
  if (found.state == BackupFound::State::kOriginal) report.backup = originals.names.original;
  // Without an original there is nothing to do, but for the database's
  // (when no entry of a name of the game file's backups is there at all);
  // anything of such a name is refused, with why.
  if (found.state != BackupFound::State::kOriginal && !originals.names.notABackup.empty())
    throw FileError(kErrorNotABackup, originals.names.notABackup,
                    FirstNotABackup(originals) + "; nothing restored" +
                        (originals.notABackup.check.doubt == GameFileDoubt::kNotALoadout ? " (--force restores it anyway)"
                                                                                        : ""));
  if (found.state == BackupFound::State::kNone && !databaseOriginal) throw FileError(ENOENT, report.backup);
  report.backupThere = found.state == BackupFound::State::kOriginal;
  report.backupDoubt = GameFileDoubtText(report.backup, found.check);
  if (report.backupThere) {
    const auto backupSize = static_cast<std::uint64_t>(found.st.st_size);
    if (backupSize > kGameFileMostBytes)
      throw FileError(kErrorTooLarge, report.backup,
                      report.backup + " is larger than " + CopyBoundText() + ", the most koredit puts back; nothing restored");
    const std::string original = ReadOriginal(std::move(found.file), backupSize);
    report.backupSize = backupSize;
    if (missing) {
      // Under no lock, as there is no file to hold it on: the new file
      // never takes the place of one made meanwhile.
      RemoveLeftovers(folder.files);
      CreateFileSafely(where, report.gameFile, original, report.gameFile, found.st.st_mode);
      report.gameFileWasMissing = true;
    } else {
      // Read no further than the backup goes: what lies beyond it goes.
      const std::string current =
          ReadStart(image.file.fd(), static_cast<std::uint64_t>(now.st_size), backupSize, image.name);
      report.gameFileSize = static_cast<std::uint64_t>(now.st_size);
      if (report.gameFileSize == backupSize && current == original) {
        report.wasTheSame = true;
      } else {
        report.slots = DifferingRecords(current, original);
        report.bytesOutsideDiffering = DifferingOutside(current, report.gameFileSize, original);
        RemoveLeftovers(folder.files);
        // The file replaced is the one read and locked, or none; the game
        // file held open goes with it.
        const FileIdentity locked = IdentityOf(now);
        ReplaceFile(image.folder, image.name, original, image.name,
                    ReplaceRules{.inPlace = WriteInPlace::kNever,
                                 .mustBe = &locked,
                                 .link = LinkAtName::kGameFolderRule,
                                 .held = &folder.image.file});
      }
    }
  }
  if (databaseOriginal) CarryOutDatabaseRestore(where, report.database);
  return report;
}


}  // namespace koredit
