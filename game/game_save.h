// Saving the slots into the game file as Q S and a loadout import do it:
// nothing at all when the forty records already stand on disk as they are
// in memory; otherwise, before the first save in a folder, a copy of the
// whole game file as koredit first found it (the original, kept beside it
// as kor.exe.orig and never replaced), then the forty records; and a report
// of what the save did on disk. Which file of the backup's name is the
// original: only a regular file (never a link), on the game file's file
// system, not the game file itself, that passes the game-file check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "game/game_image.h"
#include "loadout/slots.h"

namespace koredit {

enum class KeepOriginal { kYes, kNo };

// The most of a game file koredit copies for its backup, or compares and
// puts back under --restore (the game's is 237,813 bytes).
constexpr std::uint64_t kGameFileCopyMostBytes = 16 * 1024 * 1024;

// The backup's name: the game file's, as found, with ".orig" added.
std::string BackupName(const GameImage& image);

// The entry of the backup's name, opened without following a link.
struct BackupFound {
  enum class State { kNone, kOriginal, kNotABackup } state = State::kNone;
  std::string reason;  // kNotABackup: "it is a symbolic link", ...
  int fd = -1;         // kOriginal: open for reading (the caller closes it)
  struct stat st {};
};
// What is at the backup's name beside the game file gameFile (its status;
// nullptr when there is no game file, so that only the backup itself is
// judged). Throws FileError only for a failure of the folder itself.
BackupFound FindBackup(int folder, const std::string& backupName, const struct stat* gameFile);
// "kor.exe.orig is not a backup: it is a symbolic link".
std::string NotABackupText(const std::string& backupName, const BackupFound& found);

// What a save did on disk.
struct SaveReport {
  bool written = false;  // false: the records on disk were the table already
  // The slots whose five bytes on disk changed (a record the file was too
  // short to hold counts as changed).
  std::array<bool, kSlotCount + 1> changed{};
  enum class Backup { kNone, kMade, kEarlier } backup = Backup::kNone;
  std::string noBackupWhy;  // with kNone: why, when there is a reason to say
  std::uint64_t lengthenedFrom = 0;  // the file's length before, when the save lengthened it
  bool lengthened = false;
  int ChangedCount() const;
};

// True when the file holds the whole slot area and its forty records are
// slots'. Throws FileError.
bool SlotRecordsOnDisk(const GameImage& image, const SlotTable& slots);

// The save: throws FileError (the game file's name leads to another file
// than the one opened, the backup, the writes), leaving the loadout old or
// new, whole. A name of the backup's that holds no original blocks nothing
// and is never written over: the save goes on without one and says why.
SaveReport SaveGameImage(const GameImage& image, const SlotTable& slots, KeepOriginal keep);

}  // namespace koredit
