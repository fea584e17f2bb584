#include "game/game_image.h"

#include <array>
#include <cerrno>
#include <optional>

#include "fileio/folder.h"
#include "fileio/link_rule.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

bool IsRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY; }

using SlotArea = std::array<unsigned char, kSlotAreaSize>;

// The whole slot area as the file holds it, in one read; bytes past the end
// of a short file read as 0. Returns how many bytes the file had there.
std::size_t ReadAreaBytes(const GameImage& image, SlotArea& area) {
  area.fill(0);
  return ReadAt(image.file.fd(), area.data(), area.size(), kGameFileLayout.slotAreaStart, image.name);
}

std::size_t AreaOffset(int slot) { return static_cast<std::size_t>(SlotPosition(slot) - kGameFileLayout.slotAreaStart); }

// A save that fails puts back the area as it was, in one write, and the
// file's length, so that the game reads the old loadout, never one made of
// old and new records. Bytes past the old end of a short file go with the
// cut. The first failure is the one to report, so these calls only try.
void PutBack(const GameImage& image, const SlotAreaOnDisk& before) {
  const int fd = image.file.fd();
  try {
    if (before.held > 0) WriteAt(fd, before.bytes.data(), before.held, kGameFileLayout.slotAreaStart, image.name);
    FileStatus st{};
    if (sys::Fstat(fd, &st, image.name) == 0 && st.st_size > before.fileSize)
      sys::Ftruncate(fd, static_cast<off_t>(before.fileSize), image.name);
    SyncFile(fd, image.name);
  } catch (const FileError&) {
  }
}

// The game file open for saving, each open made by open: read-write, else
// write-only, else read-only, created empty when missing (where mayCreate).
// A missing one is made with O_EXCL, which never follows a link. No file,
// with errno set, when none of the opens succeeds.
template <typename Open>
File OpenForSaving(const Open& open, int folder, const std::string& name, bool mayCreate, bool& canRead, bool& canWrite,
                   bool& made, int& refusal) {
  File file = open(O_RDWR);
  if (!file.IsOpen() && errno == ENOENT && mayCreate) {
    {
      const File created(sys::Openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666),
                         name);
      if (!created.IsOpen() && errno != EEXIST) throw FileError(errno, name);
      made = created.IsOpen();
    }
    // The name itself must reach the disk, or a save into the new file
    // could vanish with it in a power cut.
    if (made) SyncFolder(folder);
    file = open(O_RDWR);
  }
  canRead = true;
  canWrite = true;
  if (!file.IsOpen() && IsRefusal(errno)) {
    file = open(O_WRONLY);
    canRead = false;
    if (!file.IsOpen() && IsRefusal(errno)) {
      refusal = errno;
      file = open(O_RDONLY);
      canRead = true;
      canWrite = false;
    }
  }
  return file;
}

// The game file opened to be written (for saving, or to be replaced whole
// with kReadLocked), its name taken by the game folder's rule for links.
File OpenToWrite(GameImage& image, GameFileAccess access, bool& canRead, bool& canWrite, bool& made, int& refusal) {
  const std::string& name = image.name;
  const int folder = image.folder;
  // A name that turns into a link between the look and the open is looked
  // at again, once.
  for (int attempt = 0;; ++attempt) {
    const LinkAtGameName link = LinkAt(folder, name, name);
    std::optional<FileError> refused = link.refusal;
    if (link.isLink && !refused) {
      try {
        OpenLinkTarget(folder, link, O_PATH, name);
      } catch (const FileError& e) {
        if (e.error != kErrorForeignLink) throw;
        refused = e;  // a link to a link
      }
    }
    if (refused) {
      // Read as the system reads it; never written.
      image.ruleRefusal = refused->what();
      refusal = kErrorForeignLink;
      canRead = true;
      canWrite = false;
      return OpenFile(folder, name, O_RDONLY, name);
    }
    const auto open = [&](int flags) {
      return link.isLink ? OpenLinkTarget(folder, link, flags, name) : OpenFile(folder, name, flags | O_NOFOLLOW, name);
    };
    File file;
    if (access == GameFileAccess::kReadWriteLocked) {
      // A link that leads nowhere is not followed to make a file.
      file = OpenForSaving(open, folder, name, !link.isLink, canRead, canWrite, made, refusal);
    } else {
      file = open(O_RDONLY);
    }
    if (file.IsOpen() || errno != ELOOP || link.isLink || attempt > 0) return file;
  }
}

}  // namespace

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

SlotTable SlotTableOfImage(std::string_view image) {
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char record[kSlotRecordSize] = {};
    const auto start = static_cast<std::size_t>(SlotPosition(i));
    for (std::size_t b = 0; b < kSlotRecordSize && start + b < image.size(); ++b)
      record[b] = static_cast<unsigned char>(image[start + b]);
    slots[static_cast<std::size_t>(i)] = DecodeSlot(record);
  }
  return slots;
}

void OpenGameImage(GameImage& image, GameFileAccess access) {
  const std::string& name = image.name;
  FileStatus st{};
  if (sys::Fstatat(image.folder, name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw FileError(kErrorNotRegular, name);
  }
  bool canRead = true;
  bool canWrite = false;
  bool created = false;
  int refusal = 0;
  File file = access == GameFileAccess::kReadOnly ? OpenFile(image.folder, name, O_RDONLY, name)
                                                 : OpenToWrite(image, access, canRead, canWrite, created, refusal);
  if (!file.IsOpen()) throw FileError(errno, name);
  // Opened without blocking so that a FIFO cannot hang the open; it is
  // refused here.
  StatRegularFile(file);
  const int flags = sys::Fcntl(file.fd(), F_GETFL, 0, name);
  if (flags >= 0) sys::Fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK, name);
  // An advisory lock keeps a second editor off the same file; flock, unlike
  // fcntl locks, is not dropped when some other descriptor is closed.
  if (access != GameFileAccess::kReadOnly && sys::Flock(file.fd(), LOCK_EX | LOCK_NB, name) != 0)
    throw FileError(errno == EWOULDBLOCK ? kErrorLockHeld : errno, name);
  image.file = std::move(file);
  image.canRead = canRead;
  image.canWrite = canWrite;
  image.created = created;
  image.writeRefusal = refusal == kErrorForeignLink                                 ? refusal
                       : canWrite || access != GameFileAccess::kReadWriteLocked ? 0
                       : refusal != 0                                          ? refusal
                                                                               : EACCES;
}

void ReadSlotTable(const GameImage& image, SlotTable& slots) {
  if (!image.canRead) throw FileError(EACCES, image.name);
  SlotAreaOnDisk area;
  ReadAreaBytes(image, area.bytes);
  slots = SlotTableOfArea(area);
}

SlotAreaOnDisk ReadSlotArea(const GameImage& image) {
  if (!image.canRead) throw FileError(EACCES, image.name);
  SlotAreaOnDisk area;
  FileStatus st{};
  if (sys::Fstat(image.file.fd(), &st, image.name) != 0) throw FileError(errno, image.name);
  area.fileSize = st.st_size;
  area.held = ReadAreaBytes(image, area.bytes);
  return area;
}

SlotTable SlotTableOfArea(const SlotAreaOnDisk& area) {
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = DecodeSlot(area.bytes.data() + AreaOffset(i));
  return slots;
}

SlotArea SlotAreaOfTable(const SlotTable& slots, const SlotAreaOnDisk& before) {
  SlotArea area = before.bytes;
  for (int i = 1; i <= kSlotCount; ++i) EncodeSlot(slots[static_cast<std::size_t>(i)], area.data() + AreaOffset(i));
  return area;
}

void WriteSlotTable(const GameImage& image, const SlotTable& slots, const SlotAreaOnDisk& before) {
  CheckGameImageLinks(image);
  if (!image.canWrite) throw FileError(image.writeRefusal != 0 ? image.writeRefusal : EACCES, image.name);
  // The unused bytes between the groups go back as they were read.
  const SlotArea area = SlotAreaOfTable(slots, before);
  try {
    if (!image.canRead) {
      // A file that cannot be read has nothing known to put back, nor
      // unused bytes to write.
      for (int h = 1; h <= kHelicopterCount; ++h) {
        const auto start = static_cast<std::size_t>(kGameFileLayout.GroupStart(h) - kGameFileLayout.slotAreaStart);
        const auto size = static_cast<std::size_t>(kGameFileLayout.groupRecords[static_cast<std::size_t>(h - 1)] * kSlotRecordSize);
        WriteAt(image.file.fd(), area.data() + start, size, kGameFileLayout.GroupStart(h), image.name);
      }
      SyncFile(image.file.fd(), image.name);
      return;
    }
    WriteAt(image.file.fd(), area.data(), area.size(), kGameFileLayout.slotAreaStart, image.name);
    SyncFile(image.file.fd(), image.name);
    SlotArea after;
    if (ReadAreaBytes(image, after) != after.size() || after != area) throw FileError(kErrorReadBackMismatch, image.name);
  } catch (const FileError&) {
    if (image.canRead) PutBack(image, before);
    throw;
  }
}

void CheckGameImageName(const GameImage& image) {
  CheckLeadsTo(image.folder, image.name, IdentityOf(StatusOf(image.file)), image.name);
}

void CheckGameImageLinks(const GameImage& image) {
  if (image.writeRefusal == kErrorForeignLink) throw FileError(kErrorForeignLink, image.name, image.ruleRefusal);
  CheckSecondLinks(image.folder, image.file.fd(), StatusOf(image.file), image.name);
}

void CloseGameImage(GameImage& image) { image.file = File{}; }

}  // namespace koredit
