/*
 * Gathers the start-up warnings by looking at links, permissions and existing names, without
 * trying a save. SaveWarnings first applies the link rule to the game file and the database, then
 * turns their write refusals into error numbers, where 0 means no refusal. Those numbers decide
 * which sentences follow, and whether the folder's readiness to take new backup files matters at
 * all. Doubts about the game file and notes on backups come last.
 */
#include "game/save_outlook.h"

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "fileio/file_owner.h"
#include "fileio/link_rule.h"
#include "fileio/system_calls.h"
#include "game/database_backup.h"

namespace koredit {
namespace {

constexpr char kNotSaved[] = "loadouts can be viewed and exported, not saved.";

std::string Said(int error) { return std::string(" (") + std::strerror(error) + ")"; }

// 0 when name in folder may be written, else the error that says why not.
// The superuser passes every permission check, but the saves take a file
// without a single write bit as read-only for it all the same.
int WriteRefusal(int folder, const std::string& name) {
  // A missing name counts as no refusal, since there is no file whose permissions could forbid the
  // write.
  if (sys::Faccessat(folder, name.c_str(), W_OK) != 0) return errno == ENOENT ? 0 : errno;
  FileStatus st{};
  // For the superuser, mode 0444 has no bit of 0222 and gives EACCES, while 0644 leaves 0200 and
  // gives 0. A folder is not a regular file, so "." skips this test.
  if (FileOwner::OfProcess().IsSuperuser() && sys::Fstatat(folder, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & 0222) == 0)
    return EACCES;
  return 0;
}

bool Exists(int folder, const std::string& name) {
  FileStatus st{};
  // A link that leads nowhere still takes the name, so links are not followed. An error other than
  // ENOENT also counts as there, which keeps a failed look from causing a backup warning.
  return sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

}  // namespace

std::vector<std::string> SaveWarnings(const GameTables& t, KeepOriginal keep) {
  std::vector<std::string> warnings;
  const int folder = t.files.folder.fd();
  // The game folder's rule for links refuses a save through a name: said
  // as it will be said then.
  std::string linkRefusal = t.image.ruleRefusal;
  try {
    if (linkRefusal.empty() && t.image.file.IsOpen()) CheckGameImageLinks(t.image);
  } catch (const FileError& e) {
    linkRefusal = e.what();
  }
  if (!linkRefusal.empty()) warnings.push_back(PrintableName(linkRefusal) + ": Q S cannot save.");
  try {
    CheckByGameFolderRule(folder, t.files.database, t.files.database);
  } catch (const FileError& e) {
    warnings.push_back(PrintableName(e.what()) + ": weapon renames cannot be saved.");
  }
  // A link refusal has already been reported as blocking the save, so it gives 0 here and the file
  // is not warned about twice. An image that cannot be written but has no recorded error gets
  // EACCES.
  const int imageRefusal = !linkRefusal.empty()  ? 0
                           : t.image.canWrite    ? 0
                           : t.image.writeRefusal != 0 ? t.image.writeRefusal
                                                       : EACCES;
  const int databaseRefusal = WriteRefusal(folder, t.files.database);
  // One EROFS speaks for the whole folder, so the later checks are skipped; link warnings already
  // added stay in the list.
  if (imageRefusal == EROFS || databaseRefusal == EROFS) {
    warnings.push_back(std::string("This folder is read-only") + Said(EROFS) + ": " + kNotSaved);
    return warnings;
  }
  if (imageRefusal != 0 && databaseRefusal != 0) {
    warnings.push_back(t.files.image + " and " + t.files.database + " may not be written" + Said(imageRefusal) + ": " +
                       kNotSaved);
  } else if (imageRefusal != 0) {
    warnings.push_back(t.files.image + " may not be written" + Said(imageRefusal) + ": " + kNotSaved);
  } else if (keep == KeepOriginal::kYes) {
    // The first save that changes a file keeps its original as a new file
    // beside it.
    if (const int refusal = WriteRefusal(folder, "."); refusal != 0) {
      // A backup is needed only for a game file that was there before, holds bytes and has no
      // backup yet; a file just created empty has no original to keep.
      const bool image = !t.image.created && t.gameCheck.size > 0 && !Exists(folder, BackupName(t.files.image));
      const bool database = databaseRefusal == 0 && !Exists(folder, BackupName(t.files.database));
      const std::string start = "This folder refuses new files" + Said(refusal) + ", so ";
      if (image && database) {
        warnings.push_back(start + BackupName(t.files.image) + " and " + BackupName(t.files.database) +
                           " cannot be made: Q S cannot save, nor either exit a rename (koredit --no-backup saves "
                           "without them).");
      } else if (image) {
        warnings.push_back(start + BackupName(t.files.image) +
                           " cannot be made: Q S cannot save (koredit --no-backup saves without it).");
      } else if (database) {
        warnings.push_back(start + BackupName(t.files.database) +
                           " cannot be made: a rename cannot be saved (koredit --no-backup saves without it).");
      }
    }
  }
  // With both files refused, the joint sentence above has covered the database, so this one is
  // only for an image without a write refusal of its own.
  if (databaseRefusal != 0 && imageRefusal == 0)
    warnings.push_back(t.files.database + " may not be written" + Said(databaseRefusal) +
                       ": weapon renames cannot be saved.");
  if (t.gameCheck.doubt != GameFileDoubt::kNone)
    warnings.push_back(GameFileDoubtText(t.files.image, t.gameCheck) + ": Q S asks before it writes into it.");
  for (std::string& note : BackupNotes(t)) warnings.push_back(std::move(note));
  return warnings;
}

}  // namespace koredit
