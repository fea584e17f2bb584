#include "game/database_backup.h"

#include <cerrno>

#include "fileio/link_rule.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

// The original of the database, when the backup's name holds one: its
// bytes, read without following a link.
struct BackupFound {
  enum class State { kNone, kOriginal, kNotABackup } state = State::kNone;
  std::string bytes;
};

BackupFound FindBackup(int folder, const std::string& backup, const FileStatus* database) {
  BackupFound found;
  FileStatus st{};
  if (sys::Fstatat(folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return found;
    throw FileError(errno, backup);
  }
  found.state = BackupFound::State::kNotABackup;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kWeaponDbMostBytes) return found;
  // The database itself under a second name is no copy of it; nor is a
  // file on another file system than the database's.
  if (database != nullptr && (IdentityOf(*database) == IdentityOf(st) || database->st_dev != st.st_dev)) return found;
  std::string bytes;
  try {
    const File file = OpenFile(folder, backup, O_RDONLY | O_NOFOLLOW, backup);
    if (!file.IsOpen()) return found;
    // What was opened is what was looked at, no larger than a database.
    const FileStatus opened = StatusOf(file);
    if (IdentityOf(opened) != IdentityOf(st) || static_cast<std::uint64_t>(opened.st_size) > kWeaponDbMostBytes)
      return found;
    bytes.resize(static_cast<std::size_t>(opened.st_size));
    bytes.resize(ReadAt(file.fd(), bytes.data(), bytes.size(), 0, backup));
  } catch (const FileError&) {
    return found;
  }
  WeaponDb db{};
  if (ParseWeaponDb(bytes, db)) return found;
  found.state = BackupFound::State::kOriginal;
  found.bytes = std::move(bytes);
  return found;
}

}  // namespace

bool DatabaseBytesOnDisk(int folder, const std::string& name, std::string_view bytes) {
  FileStatus st{};
  if (sys::Fstatat(folder, name.c_str(), &st, 0) != 0) {
    if (errno == ENOENT) return false;
    throw FileError(errno, name);
  }
  if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != bytes.size()) return false;
  return ReadWholeFile(folder, name, bytes.size()) == bytes;
}

DatabaseBackupThere FindDatabaseBackup(int folder, const std::string& name) {
  FileStatus st{};
  const bool databaseThere = sys::Fstatat(folder, name.c_str(), &st, 0) == 0;
  switch (FindBackup(folder, BackupName(name), databaseThere ? &st : nullptr).state) {
    case BackupFound::State::kNone: return DatabaseBackupThere::kNone;
    case BackupFound::State::kOriginal: return DatabaseBackupThere::kOriginal;
    case BackupFound::State::kNotABackup: break;
  }
  return DatabaseBackupThere::kNotABackup;
}

bool DatabaseOriginalThere(int folder, const std::string& name) {
  return FindDatabaseBackup(folder, name) == DatabaseBackupThere::kOriginal;
}

DatabaseOriginal KeepOriginalDatabase(int folder, const std::string& name, const FileIdentity& file) {
  const std::string backup = BackupName(name);
  FileStatus st{};
  std::string original;
  // Open until its copy is made, which is given its time; by the game
  // folder's rule for links, so that no file another user's link leads to
  // is copied into the folder.
  const File database = OpenByGameFolderRule(folder, name, O_RDONLY, name);
  if (!database.IsOpen()) {
    const int err = errno;
    // Gone from the folder: it is written anew, with nothing to keep. A
    // name that is still there is another file than the one read (a link
    // that leads nowhere, say), as the save would find it too.
    FileStatus entry{};
    if (err == ENOENT && sys::Fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return DatabaseOriginal::kNothingToKeep;
    if (err == ENOENT) throw ChangedSinceStart(name, S_ISLNK(entry.st_mode));
    throw FileError(err, name);
  }
  st = StatRegularFile(database);
  CheckSecondLinks(folder, database.fd(), st, name);
  if (static_cast<std::uint64_t>(st.st_size) > kWeaponDbMostBytes) throw FileError(kErrorTooLarge, name);
  original.resize(static_cast<std::size_t>(st.st_size));
  if (ReadAt(database.fd(), original.data(), original.size(), 0, name) != original.size())
    throw FileError(kErrorReadBackMismatch, name);
  // The original is of the file read at start-up, or of none.
  CheckLeadsTo(folder, name, file, name);
  if (IdentityOf(st) != file) throw ChangedSinceStart(name, false);
  switch (FindBackup(folder, backup, &st).state) {
    case BackupFound::State::kOriginal: return DatabaseOriginal::kFoundEarlier;
    case BackupFound::State::kNotABackup: return DatabaseOriginal::kNotABackup;
    case BackupFound::State::kNone: break;
  }
  try {
    CreateFileSafely(folder, backup, original, backup, st.st_mode, database.fd());
  } catch (const FileError& e) {
    // One made meanwhile by someone else is left as it is.
    if (e.error == EEXIST) return DatabaseOriginal::kNotABackup;
    throw;
  }
  // A backup that does not read back as the original would be trusted for
  // ever after: it goes.
  try {
    if (ReadWholeFile(folder, backup) != original) throw FileError(kErrorReadBackMismatch, backup);
  } catch (const FileError& e) {
    sys::Unlinkat(folder, backup.c_str());
    throw FileError(e.error, backup);
  }
  return DatabaseOriginal::kMade;
}

DatabaseRestore PlanDatabaseRestore(int folder, const std::string& name) {
  DatabaseRestore r;
  r.database = name;
  r.backup = BackupName(name);
  FileStatus st{};
  std::string now;
  r.databaseThere = true;
  try {
    now = ReadWholeFile(folder, name, kWeaponDbMostBytes, &st);
  } catch (const FileError& e) {
    if (e.error != ENOENT) throw;
    r.databaseThere = false;
  }
  BackupFound found = FindBackup(folder, r.backup, r.databaseThere ? &st : nullptr);
  if (found.state != BackupFound::State::kOriginal) return r;
  r.backupThere = true;
  if (r.databaseThere && now == found.bytes) {
    r.wasTheSame = true;
    return r;
  }
  WeaponDb before{};
  WeaponDb after{};
  ParseWeaponDb(now, before);  // a database that does not read names no weapon
  ParseWeaponDb(found.bytes, after);
  for (int i = 1; i <= kWeaponCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const bool wasNamed = before[at].present != 0;
    const bool isNamed = after[at].present != 0;
    if (wasNamed != isNamed || (isNamed && before[at].name != after[at].name))
      r.names.push_back({i, before[at], after[at]});
  }
  r.read = IdentityOf(st);
  r.original = std::move(found.bytes);
  return r;
}

void CarryOutDatabaseRestore(int folder, const DatabaseRestore& plan) {
  if (!plan.backupThere || plan.wasTheSame) return;
  ReplaceFile(folder, plan.database, plan.original, plan.database,
              ReplaceRules{WriteInPlace::kWhenNeeded, plan.databaseThere ? &plan.read : nullptr, LinkAtName::kGameFolderRule});
}

DatabaseRestore RestoreDatabase(int folder, const std::string& name) {
  DatabaseRestore r = PlanDatabaseRestore(folder, name);
  CarryOutDatabaseRestore(folder, r);
  return r;
}

}  // namespace koredit
