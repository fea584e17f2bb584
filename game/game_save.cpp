#include "game/game_save.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/game_check.h"

namespace koredit {
namespace {

using SlotArea = std::array<unsigned char, kSlotAreaEnd - kSlotAreaStart + 1>;

// The slot area as the file holds it, and how many of its bytes it holds.
std::size_t ReadArea(const GameImage& image, SlotArea& area) {
  area.fill(0);
  return ReadAt(image.fd, area.data(), area.size(), kSlotAreaStart, image.name);
}

BackupFound NotABackup(std::string reason, int fd = -1) {
  if (fd >= 0) sys::Close(fd, "");
  BackupFound found;
  found.state = BackupFound::State::kNotABackup;
  found.reason = std::move(reason);
  return found;
}

// Keeps the original when there is none yet (an empty game file has
// nothing to keep): a new file beside the game file with its whole content
// and mode, flushed, put in place and read back.
void MakeBackup(const GameImage& image, const std::string& backup, const struct stat& st) {
  if (!image.canRead) throw FileError(EACCES, backup);
  if (static_cast<std::uint64_t>(st.st_size) > kGameFileCopyMostBytes)
    throw FileError(kErrorTooLarge, backup,
                    PrintableName(image.name) + " is larger than 16 MB, the most koredit copies for its backup " +
                        PrintableName(backup));
  std::string original(static_cast<std::size_t>(st.st_size), '\0');
  if (ReadAt(image.fd, original.data(), original.size(), 0, backup) != original.size())
    throw FileError(kErrorReadBackMismatch, backup);
  CreateFileSafely(image.folder, backup, original, backup, st.st_mode);
  // A backup that does not read back as the original would be trusted for
  // ever after: it goes.
  try {
    if (ReadWholeFile(image.folder, backup, original.size()) != original) throw FileError(kErrorReadBackMismatch, backup);
  } catch (const FileError& e) {
    sys::Unlinkat(image.folder, backup.c_str());
    throw FileError(e.error, backup);
  }
}

}  // namespace

std::string BackupName(const GameImage& image) { return image.name + ".orig"; }

BackupFound FindBackup(int folder, const std::string& backupName, const struct stat* gameFile) {
  const int fd = OpenWithoutBlocking(folder, backupName, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return BackupFound{};
    if (err == ELOOP) return NotABackup("it is a symbolic link");
    if (err == ENXIO) return NotABackup("it is not a regular file");
    if (err != EACCES && err != EPERM) throw FileError(err, backupName);
    // A file there that may not be read is no backup; a name that is not
    // there is none at all.
    struct stat st {};
    if (sys::Fstatat(folder, backupName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return BackupFound{};
    return NotABackup(std::string("it cannot be read (") + std::strerror(err) + ")");
  }
  BackupFound found;
  if (sys::Fstat(fd, &found.st, backupName) != 0) {
    const int err = errno;
    sys::Close(fd, backupName);
    throw FileError(err, backupName);
  }
  if (S_ISDIR(found.st.st_mode)) return NotABackup("it is a folder", fd);
  if (!S_ISREG(found.st.st_mode)) return NotABackup("it is not a regular file", fd);
  if (gameFile != nullptr) {
    if (found.st.st_dev != gameFile->st_dev) return NotABackup("it is on another file system than the game file", fd);
    if (found.st.st_ino == gameFile->st_ino) return NotABackup("it is the game file itself, by a second name", fd);
  }
  char start[2] = {};
  std::size_t got = 0;
  try {
    if (found.st.st_size > 0) got = ReadAt(fd, start, sizeof start, 0, backupName);
  } catch (const FileError&) {
    sys::Close(fd, backupName);
    throw;
  }
  const GameFileCheck check = CheckGameFile(std::string_view(start, got), static_cast<std::uint64_t>(found.st.st_size), false);
  if (check.doubt != GameFileDoubt::kNone) return NotABackup(GameFileDoubtReason(check), fd);
  found.state = BackupFound::State::kOriginal;
  found.fd = fd;
  return found;
}

std::string NotABackupText(const std::string& backupName, const BackupFound& found) {
  return PrintableName(backupName) + " is not a backup: " + found.reason;
}

int SaveReport::ChangedCount() const {
  int n = 0;
  for (int i = 1; i <= kSlotCount; ++i) n += changed[static_cast<std::size_t>(i)] ? 1 : 0;
  return n;
}

bool SlotRecordsOnDisk(const GameImage& image, const SlotTable& slots) {
  if (!image.canRead) return false;
  SlotArea area{};
  if (ReadArea(image, area) != area.size()) return false;
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char record[kSlotRecordSize];
    EncodeSlot(slots[static_cast<std::size_t>(i)], record);
    if (std::memcmp(area.data() + (SlotPosition(i) - kSlotAreaStart), record, kSlotRecordSize) != 0) return false;
  }
  return true;
}

SaveReport SaveGameImage(const GameImage& image, const SlotTable& slots, KeepOriginal keep) {
  // The records on disk, the backup and the writes are all of the file
  // opened at start-up: its name must still lead to it.
  CheckGameImageName(image);
  SaveReport report;
  struct stat st {};
  if (sys::Fstat(image.fd, &st, image.name) != 0) throw FileError(errno, image.name);
  // The records as the file holds them, read once for the whole save.
  SlotArea before{};
  const std::size_t had = image.canRead ? ReadArea(image, before) : 0;
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char record[kSlotRecordSize];
    EncodeSlot(slots[static_cast<std::size_t>(i)], record);
    const auto at = static_cast<std::size_t>(SlotPosition(i) - kSlotAreaStart);
    report.changed[static_cast<std::size_t>(i)] =
        !image.canRead || at + kSlotRecordSize > had || std::memcmp(before.data() + at, record, kSlotRecordSize) != 0;
  }
  if (report.ChangedCount() == 0) return report;

  const std::string backup = BackupName(image);
  if (keep == KeepOriginal::kNo) {
    // None is made; one an earlier run kept is still there to be told of.
    BackupFound found = FindBackup(image.folder, backup, &st);
    if (found.fd >= 0) sys::Close(found.fd, backup);
    if (found.state == BackupFound::State::kOriginal) report.backup = SaveReport::Backup::kEarlier;
  } else if (image.canWrite) {
    // A file that cannot be written gets no backup: the writes fail first.
    BackupFound found = FindBackup(image.folder, backup, &st);
    if (found.fd >= 0) sys::Close(found.fd, backup);
    switch (found.state) {
      case BackupFound::State::kOriginal: report.backup = SaveReport::Backup::kEarlier; break;
      case BackupFound::State::kNotABackup: report.noBackupWhy = NotABackupText(backup, found); break;
      case BackupFound::State::kNone:
        if (st.st_size == 0) break;  // nothing to keep
        try {
          MakeBackup(image, backup, st);
          report.backup = SaveReport::Backup::kMade;
        } catch (const FileError& e) {
          // One made meanwhile by someone else is left as it is, and not
          // taken for the original.
          if (e.error != EEXIST) throw;
          report.noBackupWhy = PrintableName(backup) + " was made meanwhile by another program";
        }
        break;
    }
  }
  WriteSlotTable(image, slots);
  report.written = true;
  if (static_cast<std::uint64_t>(st.st_size) < kGameImageLeastSize) {
    report.lengthened = true;
    report.lengthenedFrom = static_cast<std::uint64_t>(st.st_size);
  }
  return report;
}

}  // namespace koredit
