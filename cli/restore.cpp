#include "cli/restore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/game_files.h"
#include "game/game_image.h"
#include "game/game_save.h"
#include "loadout/defaults.h"
#include "loadoutfile/slot_lines.h"

namespace koredit {
namespace {

// Up to limit bytes of the open file from its start.
std::string ReadStart(int fd, std::uint64_t size, std::uint64_t limit, const std::string& name) {
  std::string bytes(static_cast<std::size_t>(std::min(size, limit)), '\0');
  bytes.resize(ReadAt(fd, bytes.data(), bytes.size(), 0, name));
  return bytes;
}

bool InRecord(std::size_t offset) {
  if (offset < static_cast<std::size_t>(kSlotAreaStart) || offset > static_cast<std::size_t>(kSlotAreaEnd)) return false;
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto start = static_cast<std::size_t>(SlotPosition(i));
    if (offset >= start && offset < start + kSlotRecordSize) return true;
  }
  return false;
}

// The same byte at offset in both files (a byte past one's end differs
// from any the other holds).
bool SameAt(const std::string& a, const std::string& b, std::size_t offset) {
  if (offset >= a.size() || offset >= b.size()) return offset >= a.size() && offset >= b.size();
  return a[offset] == b[offset];
}

// One line a slot whose record changes, then the bytes outside the
// records that differ. now is the game file read as far as the backup
// goes; nowSize its whole length, all of which past the backup's end goes.
std::vector<std::string> ChangeLines(const std::string& now, std::uint64_t nowSize, const std::string& original,
                                     const std::string& imageName, const std::string& backupName) {
  const HelicopterNames names = BuiltInHelicopterNames();
  const SlotTable slotsNow = SlotTableOfImage(now);
  const SlotTable slotsThen = SlotTableOfImage(original);
  std::vector<std::string> lines;
  for (int i = 1; i <= kSlotCount; ++i) {
    // A record the file is too short to hold reads as all zero, as the
    // editor shows it: it changes only when the backup's is another.
    if (slotsNow[static_cast<std::size_t>(i)] != slotsThen[static_cast<std::size_t>(i)])
      lines.push_back(SlotLabel(names, i) + ": " + RecordText(slotsNow[static_cast<std::size_t>(i)]) + " -> " +
                      RecordText(slotsThen[static_cast<std::size_t>(i)]));
  }
  std::uint64_t outside = nowSize > original.size() ? nowSize - original.size() : 0;
  for (std::size_t offset = 0; offset < std::max(now.size(), original.size()); ++offset)
    if (!InRecord(offset) && !SameAt(now, original, offset)) ++outside;
  if (outside > 0) {
    std::string line = std::to_string(outside) + (outside == 1 ? " byte" : " bytes") + " outside the slot records " +
                       (outside == 1 ? "differs" : "differ");
    if (nowSize != original.size())
      line += " (" + PrintableName(imageName) + " has " + std::to_string(nowSize) + " bytes, " + PrintableName(backupName) +
              " " + std::to_string(original.size()) + ")";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int RunRestore(std::ostream& out, std::ostream& err) {
  GameImage image;
  int backupFd = -1;
  const auto closeAll = [&] {
    CloseGameImage(image);
    if (backupFd >= 0) sys::Close(backupFd, "");
    backupFd = -1;
  };
  try {
    const GameFiles files = FindGameFiles();
    image.name = files.image;
    image.folder = files.folder.fd();
    const std::string backup = BackupName(image);
    bool missing = false;
    try {
      OpenGameImage(image, GameFileAccess::kReadLocked);
    } catch (const FileError& e) {
      if (e.error != ENOENT) throw;
      // The game file gone is what a backup is kept for.
      missing = true;
    }
    struct stat now {};
    if (!missing && sys::Fstat(image.fd, &now, image.name) != 0) throw FileError(errno, image.name);
    BackupFound found = FindBackup(image.folder, backup, missing ? nullptr : &now);
    backupFd = found.fd;
    if (found.state == BackupFound::State::kNone) throw FileError(ENOENT, backup);
    if (found.state == BackupFound::State::kNotABackup) {
      closeAll();
      err << "koredit: " << NotABackupText(backup, found) << "; nothing restored\n";
      return 1;
    }
    if (static_cast<std::uint64_t>(found.st.st_size) > kGameFileCopyMostBytes)
      throw FileError(kErrorTooLarge, backup,
                      PrintableName(backup) + " is larger than 16 MB, the most koredit puts back; nothing restored");
    const std::string original = ReadStart(found.fd, static_cast<std::uint64_t>(found.st.st_size), kGameFileCopyMostBytes, backup);
    if (original.size() != static_cast<std::size_t>(found.st.st_size)) throw FileError(kErrorReadBackMismatch, backup);
    if (missing) {
      RemoveLeftovers(files);
      CreateFileSafely(image.folder, image.name, original, image.name, found.st.st_mode);
      closeAll();
      out << "restored " << PrintableName(image.name) << " from " << PrintableName(backup) << " (" << PrintableName(image.name)
          << " was missing)\n";
      return 0;
    }
    // Read no further than the backup goes: what lies beyond goes anyway.
    const std::string current = ReadStart(image.fd, static_cast<std::uint64_t>(now.st_size), original.size(), image.name);
    if (static_cast<std::uint64_t>(now.st_size) == original.size() && current == original) {
      closeAll();
      out << PrintableName(image.name) << " is the same as " << PrintableName(backup) << ": nothing to restore\n";
      return 0;
    }
    const std::vector<std::string> lines =
        ChangeLines(current, static_cast<std::uint64_t>(now.st_size), original, image.name, backup);
    RemoveLeftovers(files);
    // The file replaced is the one read and locked, or none.
    const FileIdentity locked = IdentityOf(now);
    ReplaceFile(image.folder, image.name, original, image.name, ReplaceRules{WriteInPlace::kNever, &locked});
    closeAll();
    for (const std::string& line : lines) out << line << "\n";
    out << "restored " << PrintableName(image.name) << " from " << PrintableName(backup) << "\n";
    return 0;
  } catch (const FileError& e) {
    closeAll();
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
}

}  // namespace koredit
