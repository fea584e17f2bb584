#include "loadout/game_image.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

bool IsRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY; }

// The whole slot area as the file holds it, in one read; bytes past the end
// of a short file read as 0. Returns how many bytes the file had there.
using SlotArea = std::array<unsigned char, kSlotAreaEnd - kSlotAreaStart + 1>;

std::size_t ReadSlotArea(const GameImage& image, SlotArea& area) {
  area.fill(0);
  return ReadAt(image.fd, area.data(), area.size(), kSlotAreaStart, image.name);
}

std::size_t AreaOffset(int slot) { return static_cast<std::size_t>(SlotPosition(slot) - kSlotAreaStart); }

// A record is stored whole or not at all: when its write fails after a part
// of it went out (a full disk), the bytes it held are put back, so that the
// game never reads a weapon made of two records. Bytes past the old end of
// a short file have nothing to go back to.
void WriteRecord(const GameImage& image, int slot, const unsigned char record[kSlotRecordSize], const SlotArea& before,
                 std::size_t had) {
  const std::size_t offset = AreaOffset(slot);
  try {
    WriteAt(image.fd, record, kSlotRecordSize, SlotPosition(slot), image.name);
  } catch (const FileError&) {
    try {
      const std::size_t held = had > offset ? std::min<std::size_t>(had - offset, kSlotRecordSize) : 0;
      if (held > 0) WriteAt(image.fd, before.data() + offset, held, SlotPosition(slot), image.name);
    } catch (const FileError&) {
      // The first failure is the one to report.
    }
    throw;
  }
}

// The open descriptor of a file that may be written: read-write, else
// write-only, else read-only, created empty when missing.
int OpenForSaving(const std::string& name, bool& canRead, bool& canWrite) {
  int fd = OpenWithoutBlocking(name, O_RDWR);
  if (fd < 0 && errno == ENOENT) {
    const int created = sys::Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0 && errno != EEXIST) throw FileError(errno, name);
    if (created >= 0) sys::Close(created, name);
    fd = OpenWithoutBlocking(name, O_RDWR);
  }
  canRead = true;
  canWrite = true;
  if (fd < 0 && IsRefusal(errno)) {
    fd = OpenWithoutBlocking(name, O_WRONLY);
    canRead = false;
    if (fd < 0 && IsRefusal(errno)) {
      fd = OpenWithoutBlocking(name, O_RDONLY);
      canRead = true;
      canWrite = false;
    }
  }
  return fd;
}

}  // namespace

std::int64_t SlotPosition(int slot) {
  return kSlotAreaStart + 5 * (slot - 1) + (HelicopterOfSlot(slot) - 1);
}

void EncodeSlot(const LoadoutSlot& slot, unsigned char out[kSlotRecordSize]) {
  const auto code = static_cast<std::uint16_t>(slot.code);
  const auto rounds = static_cast<std::uint16_t>(slot.rounds);
  out[0] = static_cast<unsigned char>(code & 0xFF);
  out[1] = static_cast<unsigned char>(code >> 8);
  out[2] = static_cast<unsigned char>(rounds & 0xFF);
  out[3] = static_cast<unsigned char>(rounds >> 8);
  out[4] = slot.shots;
}

LoadoutSlot DecodeSlot(const unsigned char in[kSlotRecordSize]) {
  LoadoutSlot slot;
  slot.code = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
  slot.rounds = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[2] | (in[3] << 8)));
  slot.shots = in[4];
  return slot;
}

void OpenGameImage(GameImage& image, GameFileAccess access) {
  const std::string& name = image.name;
  struct stat st {};
  if (sys::Stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw FileError(kErrorNotRegular, name);
  }
  bool canRead = true;
  bool canWrite = false;
  const int fd = access == GameFileAccess::kReadWriteLocked ? OpenForSaving(name, canRead, canWrite)
                                                             : OpenWithoutBlocking(name, O_RDONLY);
  if (fd < 0) throw FileError(errno, name);
  // Opened without blocking so that a FIFO cannot hang the open; it is
  // refused here.
  StatRegularFile(fd, name);
  const int flags = sys::Fcntl(fd, F_GETFL, 0, name);
  if (flags >= 0) sys::Fcntl(fd, F_SETFL, flags & ~O_NONBLOCK, name);
  // An advisory lock keeps a second editor off the same file; flock, unlike
  // fcntl locks, is not dropped when some other descriptor is closed.
  if (access != GameFileAccess::kReadOnly && sys::Flock(fd, LOCK_EX | LOCK_NB, name) != 0) {
    const int err = errno;
    sys::Close(fd, name);
    throw FileError(err == EWOULDBLOCK ? kErrorLockHeld : err, name);
  }
  image.fd = fd;
  image.canRead = canRead;
  image.canWrite = canWrite;
}

void ReadSlotTable(const GameImage& image, SlotTable& slots) {
  if (!image.canRead) throw FileError(EACCES, image.name);
  SlotArea area;
  ReadSlotArea(image, area);
  for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = DecodeSlot(area.data() + AreaOffset(i));
}

void WriteSlotTable(const GameImage& image, const SlotTable& slots) {
  if (!image.canWrite) throw FileError(EACCES, image.name);
  SlotArea before;
  const std::size_t had = image.canRead ? ReadSlotArea(image, before) : 0;
  std::array<unsigned char, kSlotCount * kSlotRecordSize> written{};
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char* record = written.data() + (i - 1) * kSlotRecordSize;
    EncodeSlot(slots[static_cast<std::size_t>(i)], record);
    WriteRecord(image, i, record, before, had);
  }
  SyncFile(image.fd, image.name);
  // Reading back is only possible on a descriptor that can read; a
  // write-only file is trusted once flushed.
  if (!image.canRead) return;
  SlotArea after;
  if (ReadSlotArea(image, after) != after.size()) throw FileError(kErrorReadBackMismatch, image.name);
  for (int i = 1; i <= kSlotCount; ++i) {
    if (std::memcmp(after.data() + AreaOffset(i), written.data() + (i - 1) * kSlotRecordSize, kSlotRecordSize) != 0) {
      throw FileError(kErrorReadBackMismatch, image.name);
    }
  }
}

void CloseGameImage(GameImage& image) {
  if (image.fd >= 0) sys::Close(image.fd, image.name);
  image.fd = -1;
}

}  // namespace koredit
