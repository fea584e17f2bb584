// A simulated disk under a folder of the test's own: a file-call hook that
// records every change a run makes to the files there (creating, writing,
// cutting, giving a mode, renaming, removing) and every flush of a file or
// of a folder, and the disks a power cut at any point of that run may
// leave. What was flushed before the cut is there; of what came after the
// last flush of its file (or, for a name made, moved or removed, of its
// folder) any part may be lost, and the writes to one file that are kept
// may have landed in any order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileio/system_calls.h"

namespace koredit {

enum class DiskChangeKind : std::uint8_t {
  kCreate,       // a new, empty file under a name
  kWrite,        // bytes at an offset
  kTruncate,     // the file cut (or lengthened with zeros) to a length
  kMode,         // the file's permission bits
  kRename,       // a name given the file another name had
  kUnlink,       // a name removed
  kFlushFile,    // the file's bytes and mode on the disk
  kFlushFolder,  // the folder's names on the disk
};

struct DiskChange {
  DiskChangeKind kind = DiskChangeKind::kCreate;
  int file = -1;       // the file concerned, as the recording numbers files
  std::string folder{};  // a change of names or a folder flush: the folder, relative to the root ("" for the root)
  std::string name{};    // the name made, removed, or moved to (relative to the root)
  std::string from{};    // rename: the name moved from
  std::int64_t offset = 0;  // write: where; truncate: the length; mode: the mode
  std::string bytes{};        // write
  std::string call{};         // the call it came from, "pwrite(kor.exe)", for messages
  bool sameCall = false;      // a later piece of the write before it (see tearAt)
};

// A disk as the program would find it: each name under the root (relative
// to it) with its bytes and mode.
struct DiskFile {
  std::string bytes;
  mode_t mode = 0644;
  bool operator==(const DiskFile&) const = default;
};
using DiskState = std::map<std::string, DiskFile>;

// Reads the regular files under root (its subfolders too).
DiskState ReadDisk(const std::filesystem::path& root);
// Makes the files of disk under root, which must be empty.
void WriteDisk(const DiskState& disk, const std::filesystem::path& root);

class DiskRecording {
 public:
  // The disk as it stands under root now is the run's start.
  explicit DiskRecording(const std::filesystem::path& root);
  DiskRecording(const DiskRecording&) = delete;  // the hook points at this one
  DiskRecording& operator=(const DiskRecording&) = delete;

  // Records the calls it sees; before may fail a call first (a failed call
  // changes nothing).
  FileCallHook& hook() { return hook_; }
  std::function<FileCallFault(const FileCall&)> before;
  // When not 0, a write may also be torn: it is recorded as one piece for
  // each block of this many bytes of the file it covers, and each piece may
  // reach the disk or not on its own.
  std::size_t tearAt = 0;

  const std::vector<DiskChange>& changes() const { return changes_; }
  // Calls that may change a disk but that the recording cannot follow: a
  // run that makes one cannot be simulated.
  const std::vector<std::string>& unfollowed() const { return unfollowed_; }

  // The points at which the power may go: before each call that changed the
  // disk, and at the end (a cut inside a torn write is one after it with its
  // later pieces lost).
  std::vector<std::size_t> CrashPoints() const;

  // The changes pending at a cut just before change number point (0 to
  // changes().size()): those not flushed since, flushes excepted.
  std::vector<std::size_t> PendingAt(std::size_t point) const;

  // The disk after a cut before change point, with exactly the pending
  // changes kept (indexes from PendingAt, a subset, in the order the
  // writes to each file landed in).
  DiskState DiskAt(std::size_t point, const std::vector<std::size_t>& kept) const;
  // The same into disk, reusing what it holds.
  void DiskAt(std::size_t point, const std::vector<std::size_t>& kept, DiskState& disk) const;

 private:
  struct Start {
    std::string bytes;
    mode_t mode = 0;
  };

  FileCallFault Before(const FileCall& call);
  void After(const FileCall& call);
  void Add(DiskChange change, const FileCall& call);
  std::string Relative(const std::string& path) const;  // "" outside the root
  std::string PathOf(std::string_view file, int folder) const;  // absolute
  int FileOfDescriptor(int fd) const;                   // -1: not a file under the root
  // Where an open folder is, as the system says, and where the next write
  // of a descriptor goes: the system says on Linux; on Windows the
  // recording follows the calls that open, read, write and close it.
  std::string FolderPath(int folder) const;
  std::int64_t Position(int fd) const;
  void FollowDescriptor(const FileCall& call);

  std::filesystem::path root_;
  std::vector<Start> starts_;               // each file's bytes and mode at the start (a created one: none)
  std::map<std::string, int> startNames_;   // the names at the start
  // The system's files (device or volume, and inode or file index) to the
  // recording's numbers.
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> files_;
  std::vector<DiskChange> changes_;
  std::vector<std::string> unfollowed_;
  FileCallHook hook_;

  // What a call's before-hook found for its after-hook.
  bool existed_ = false;
  int fileBefore_ = -1;
  std::int64_t position_ = 0;
#ifdef _WIN32
  std::map<int, std::int64_t> positions_;
#endif
};

// The outcomes of the pending work at one cut: every one where there are
// at most limit, otherwise samples of them drawn from seed (the same on
// every run), the two extremes (nothing kept, everything kept in order)
// among them. Each is a list of kept changes, in the order they landed.
std::vector<std::vector<std::size_t>> OutcomesAt(const DiskRecording& recording, std::size_t point, std::size_t limit,
                                                 std::size_t samples, std::uint32_t seed);

}  // namespace koredit
