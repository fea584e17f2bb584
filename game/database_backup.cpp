#include "game/database_backup.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/text.h"

#include "fileio/link_rule.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

// What one name of the database's backups holds, read without following
// a link: the original's bytes, or why it is none.
struct BackupFound {
  enum class State { kNone, kOriginal, kNotABackup } state = State::kNone;
  std::string bytes;
  std::string reason;  // kNotABackup: "it is owned by uid 65533", ...
};

BackupFound NotABackup(std::string reason) {
  BackupFound found;
  found.state = BackupFound::State::kNotABackup;
  found.reason = std::move(reason);
  return found;
}

// database and databaseOwner: the database's status and owner, nullptr
// when it is not there.
BackupFound FindBackup(int folder, const std::string& backup, const FileStatus* database,
                       const FileOwner* databaseOwner) {
  FileStatus st{};
  if (sys::Fstatat(folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    throw FileError(errno, backup);
  }
  if (S_ISLNK(st.st_mode)) return NotABackup("it is a symbolic link");
  if (!S_ISREG(st.st_mode)) return NotABackup("it is not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > kWeaponDbMostBytes) return NotABackup("it is larger than a weapons database");
  // The database itself under a second name is no copy of it; nor is a
  // file on another file system than the database's.
  if (database != nullptr && IdentityOf(*database) == IdentityOf(st))
    return NotABackup("it is the database itself, by a second name");
  if (database != nullptr && database->st_dev != st.st_dev) return NotABackup("it is on another file system than the database");
  std::string bytes;
  const File file = OpenFile(folder, backup, O_RDONLY | O_NOFOLLOW, backup);
  if (!file.IsOpen()) {
    const int err = errno;
    if (err == ENOENT) return {};
    if (err == ELOOP) return NotABackup("it is a symbolic link");
    if (err != EACCES && err != EPERM) throw FileError(err, backup);
    return NotABackup(std::string("it cannot be read (") + std::strerror(err) + ")");
  }
  // What was opened is what was looked at, no larger than a database.
  const FileStatus opened = StatusOf(file);
  if (IdentityOf(opened) != IdentityOf(st) || static_cast<std::uint64_t>(opened.st_size) > kWeaponDbMostBytes)
    return NotABackup("it changed while it was looked at");
  if (const FileOwner owner = FileOwner::OfOpenFile(file.fd(), backup); !TrustedAsCopy(owner, databaseOwner))
    return NotABackup("it is owned by " + owner.Printable());
  bytes.resize(static_cast<std::size_t>(opened.st_size));
  bytes.resize(ReadAt(file.fd(), bytes.data(), bytes.size(), 0, backup));
  if (!ReadsAsWeaponDb(bytes)) return NotABackup("it does not read as a weapons database");
  BackupFound found;
  found.state = BackupFound::State::kOriginal;
  found.bytes = std::move(bytes);
  return found;
}

// The database's status and owner, where its name leads to one.
struct DatabaseThere {
  std::optional<FileStatus> st;
  std::optional<FileOwner> owner;
};

DatabaseThere LookAtDatabase(int folder, const std::string& name) {
  DatabaseThere there;
  const File file = OpenFile(folder, name, O_RDONLY, name);
  if (!file.IsOpen()) return there;
  there.st = StatusOf(file);
  there.owner = FileOwner::OfOpenFile(file.fd(), name);
  return there;
}

// The original among the names of the database's backups, judged beside
// the database as there is.
DatabaseBackupFound FindAmongBackups(int folder, const std::string& name, const DatabaseThere& database) {
  DatabaseBackupFound result;
  std::string firstReason;
  result.names = FindBackupNames(folder, name, [&](const std::string& backup) {
    BackupFound found =
        FindBackup(folder, backup, database.st ? &*database.st : nullptr, database.owner ? &*database.owner : nullptr);
    switch (found.state) {
      case BackupFound::State::kOriginal: result.bytes = std::move(found.bytes); return BackupLook::kOriginal;
      case BackupFound::State::kNone: return BackupLook::kGone;
      case BackupFound::State::kNotABackup: break;
    }
    if (firstReason.empty()) firstReason = found.reason;
    return BackupLook::kNotABackup;
  });
  if (!result.names.notABackup.empty())
    result.notABackup = PrintableName(result.names.notABackup) + " is not a backup: " + firstReason;
  result.state = !result.names.original.empty()     ? DatabaseBackupThere::kOriginal
                 : !result.names.notABackup.empty() ? DatabaseBackupThere::kNotABackup
                                                    : DatabaseBackupThere::kNone;
  return result;
}

}  // namespace

DatabaseBackupFound FindDatabaseBackup(int folder, const std::string& name) {
  return FindAmongBackups(folder, name, LookAtDatabase(folder, name));
}

DatabaseOriginal KeepOriginalDatabase(int folder, const std::string& name, const FileIdentity& file,
                                      DatabaseBackupFound* kept) {
  DatabaseBackupFound unused;
  DatabaseBackupFound& found = kept != nullptr ? *kept : unused;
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
  found = FindAmongBackups(folder, name, DatabaseThere{st, FileOwner::OfOpenFile(database.fd(), name)});
  if (found.state == DatabaseBackupThere::kOriginal) return DatabaseOriginal::kFoundEarlier;
  // Anything of a backup's name that is no original is left as it is, and
  // the original kept under the first free name after it.
  const std::string backup = found.names.free;
  try {
    CreateFileSafely(folder, backup, original, backup, st.st_mode, database.fd());
  } catch (const FileError& e) {
    // One made meanwhile by someone else is left as it is.
    if (e.error != EEXIST) throw;
    found.notABackup = PrintableName(backup) + " is not a backup: it was made meanwhile by another program";
    return DatabaseOriginal::kNotABackup;
  }
  // A backup that does not read back as the original would be trusted for
  // ever after: it goes.
  try {
    if (ReadWholeFile(folder, backup) != original) throw FileError(kErrorReadBackMismatch, backup);
  } catch (const FileError& e) {
    sys::Unlinkat(folder, backup.c_str());
    throw FileError(e.error, backup);
  }
  found.names.original = backup;
  return DatabaseOriginal::kMade;
}

DatabaseRestore PlanDatabaseRestore(int folder, const std::string& name) {
  DatabaseRestore r;
  r.database = name;
  r.backup = BackupName(name);
  FileStatus st{};
  std::string now;
  DatabaseThere there;
  r.databaseThere = true;
  try {
    now = ReadWholeFile(folder, name, kWeaponDbMostBytes, &st);
    there = LookAtDatabase(folder, name);
  } catch (const FileError& e) {
    if (e.error != ENOENT) throw;
    r.databaseThere = false;
  }
  r.read = IdentityOf(st);
  DatabaseBackupFound found = FindAmongBackups(folder, name, there);
  if (found.state != DatabaseBackupThere::kOriginal) return r;
  r.backup = found.names.original;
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
