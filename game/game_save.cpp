#include "game/game_save.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"

namespace koredit {

std::string BackupName(const GameImage& image) { return image.name + ".orig"; }

bool SlotRecordsOnDisk(const GameImage& image, const SlotTable& slots) {
  if (!image.canRead) return false;
  std::array<unsigned char, kSlotAreaSize> area{};
  if (ReadAt(image.fd, area.data(), area.size(), kGameFileLayout.slotAreaStart, image.name) != area.size()) return false;
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char record[kSlotRecordSize];
    EncodeSlot(slots[static_cast<std::size_t>(i)], record);
    if (std::memcmp(area.data() + (SlotPosition(i) - kGameFileLayout.slotAreaStart), record, kSlotRecordSize) != 0) return false;
  }
  return true;
}

void KeepOriginalGameImage(const GameImage& image) {
  const std::string backup = BackupName(image);
  struct stat st {};
  if (sys::Fstatat(image.folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return;
  if (errno != ENOENT) throw FileError(errno, backup);
  if (sys::Fstat(image.fd, &st, backup) != 0) throw FileError(errno, backup);
  if (st.st_size == 0) return;
  if (!image.canRead) throw FileError(EACCES, backup);

  std::string original(static_cast<std::size_t>(st.st_size), '\0');
  if (ReadAt(image.fd, original.data(), original.size(), 0, backup) != original.size())
    throw FileError(kErrorReadBackMismatch, backup);
  try {
    CreateFileSafely(image.folder, backup, original, backup, st.st_mode);
  } catch (const FileError& e) {
    // One made meanwhile by someone else is left as it is, and kept.
    if (e.error == EEXIST) return;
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
}

SaveOutcome SaveGameImage(const GameImage& image, const SlotTable& slots, KeepOriginal keep) {
  // The records on disk, the backup and the writes are all of the file
  // opened at start-up: its name must still lead to it.
  CheckGameImageName(image);
  if (SlotRecordsOnDisk(image, slots)) return SaveOutcome::kUnchanged;
  // A file that cannot be written gets no backup: the writes fail first.
  if (keep == KeepOriginal::kYes && image.canWrite) KeepOriginalGameImage(image);
  WriteSlotTable(image, slots);
  return SaveOutcome::kWritten;
}

}  // namespace koredit
