#include "game/game_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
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
  if (access == GameFileAccess::kReadWriteLocked) RemoveLeftovers(folder.files);
}

bool IsFile(int folder, const std::string& name) {
  struct stat st {};
  return sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Keeps the original when there is none yet: a new file beside the game
// file with its whole content and mode, flushed, put in place and read
// back. Anything of the backup's name is left as it is; an empty game file
// has nothing to keep, and no file there is taken for its backup. Throws
// FileError naming the backup; on failure no backup and no temporary file
// is left.
BackupKept KeepOriginalGameImage(const GameImage& image, std::int64_t size) {
  const std::string backup = BackupName(image.name);
  struct stat st {};
  if (sys::Fstatat(image.folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return S_ISREG(st.st_mode) && size > 0 ? BackupKept::kFoundEarlier : BackupKept::kNonePossible;
  if (errno != ENOENT) throw FileError(errno, backup);
  if (size == 0) return BackupKept::kNonePossible;
  if (sys::Fstat(image.fd, &st, backup) != 0) throw FileError(errno, backup);

  std::string original(static_cast<std::size_t>(st.st_size), '\0');
  if (ReadAt(image.fd, original.data(), original.size(), 0, backup) != original.size())
    throw FileError(kErrorReadBackMismatch, backup);
  try {
    CreateFileSafely(image.folder, backup, original, backup, st.st_mode);
  } catch (const FileError& e) {
    // One made meanwhile by someone else is left as it is, and kept.
    if (e.error == EEXIST) return BackupKept::kFoundEarlier;
    throw;
  }
  // A backup that does not read back as the original would be trusted for
  // ever after: it goes.
  try {
    if (ReadWholeFile(image.folder, backup) != original) throw FileError(kErrorReadBackMismatch, backup);
  } catch (const FileError& e) {
    sys::Unlinkat(image.folder, backup.c_str());
    throw FileError(e.error, backup);
  }
  return BackupKept::kMade;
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
  if (plan.keep == KeepOriginal::kNo) {
    report.backup = IsFile(image.folder, report.backupName) ? BackupKept::kFoundEarlier : BackupKept::kNoneWanted;
  } else if (image.canWrite) {
    // A file that cannot be written gets no backup: the writes fail first.
    report.backup = KeepOriginalGameImage(image, plan.onDisk.fileSize);
  }
  WriteSlotTable(image, *plan.slots, plan.onDisk);
  report.slots = SlotsSaved::kWritten;
  report.written = plan.changes;
  report.lengthened = plan.lengthens;
}

// The same byte at offset in both files (a byte past one's end differs
// from any the other holds).
bool SameAt(const std::string& a, const std::string& b, std::size_t offset) {
  if (offset >= a.size() || offset >= b.size()) return offset >= a.size() && offset >= b.size();
  return a[offset] == b[offset];
}

// Each slot whose record differs between two whole game files, from now's
// record to then's.
SlotChanges DifferingRecords(const std::string& now, const std::string& then) {
  const SlotTable slotsNow = SlotTableOfImage(now);
  const SlotTable slotsThen = SlotTableOfImage(then);
  SlotChanges changes;
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto at = static_cast<std::size_t>(SlotPosition(i));
    bool differs = false;
    for (std::size_t b = 0; b < kSlotRecordSize; ++b) differs = differs || !SameAt(now, then, at + b);
    if (differs) changes.push_back({i, slotsNow[static_cast<std::size_t>(i)], slotsThen[static_cast<std::size_t>(i)]});
  }
  return changes;
}

// How many bytes outside the slot records differ between two files.
std::uint64_t DifferingOutside(const std::string& a, const std::string& b) {
  std::vector<bool> inRecord(std::max(a.size(), b.size()), false);
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto at = static_cast<std::size_t>(SlotPosition(i));
    for (std::size_t k = at; k < at + kSlotRecordSize && k < inRecord.size(); ++k) inRecord[k] = true;
  }
  std::uint64_t outside = 0;
  for (std::size_t at = 0; at < inRecord.size(); ++at)
    if (!inRecord[at] && !SameAt(a, b, at)) ++outside;
  return outside;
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
  step(LoadStep::kDatabaseRead);

  OpenGameFile(t, access);
  step(LoadStep::kGameFileOpened);

  ReadSlotTable(t.image, t.slots);
  t.gameCheck = CheckGameImage(t.image);
  step(LoadStep::kSlotsRead);

  LoadDefaults(t.names, t.defaults);
}

std::string BackupName(const std::string& gameFile) { return gameFile + ".orig"; }

SavePlan PlanSave(const GameFolder& folder, const SaveRequest& request) {
  SavePlan plan;
  plan.database = request.database;
  plan.keep = request.keep;
  plan.doubt = GameFileDoubtText(folder.files.image, folder.gameCheck);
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
  if (plan.database != nullptr) {
    try {
      GameFiles& files = folder.files;
      SaveWeaponDb(*plan.database, files.folder.fd(), files.database, files.databaseFile);
      report.database = DatabaseSaved::kWritten;
    } catch (const FileError& e) {
      report.failure = SaveFailure{folder.files.database, e};
    }
  }
  return report;
}

void GiveUpSave(GameFolder& folder) {
  if (folder.image.created) sys::Unlinkat(folder.image.folder, folder.image.name.c_str());
}

RestoreReport RestoreFromBackup() {
  GameFolder folder;
  folder.files = FindGameFiles();
  RestoreReport report;
  report.gameFile = folder.files.image;
  report.backup = BackupName(report.gameFile);
  // Without a backup there is nothing to do: that is said before the game
  // file is opened.
  const std::string original = ReadWholeFile(folder.files.folder.fd(), report.backup);
  OpenGameFile(folder, GameFileAccess::kReadLocked);
  const GameImage& image = folder.image;
  try {
    struct stat st {};
    if (sys::Fstat(image.fd, &st, image.name) != 0) throw FileError(errno, image.name);
    const FileIdentity locked = IdentityOf(st);
    std::string now(static_cast<std::size_t>(st.st_size), '\0');
    now.resize(ReadAt(image.fd, now.data(), now.size(), 0, image.name));
    report.gameFileSize = now.size();
    report.backupSize = original.size();
    if (now == original) {
      report.wasTheSame = true;
    } else {
      report.slots = DifferingRecords(now, original);
      report.bytesOutsideDiffering = DifferingOutside(now, original);
      // The file replaced is the one read and locked, or none.
      ReplaceFile(image.folder, image.name, original, image.name, ReplaceRules{WriteInPlace::kNever, &locked});
    }
  } catch (const FileError&) {
    CloseGameImage(folder.image);
    throw;
  }
  CloseGameImage(folder.image);
  return report;
}

}  // namespace koredit
