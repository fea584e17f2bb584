/*
 * Records what a run's file calls change under one folder, then rebuilds the disks a power cut
 * could leave at any point among those changes. The hook's first half notes what the call is about
 * to alter, and its second half turns a successful call into entries of changes_, so the two must
 * run in pairs around each call. A file is an index into starts_, found by device and inode
 * number, which keeps its bytes apart from its names. PendingAt finds the changes no flush has
 * covered, OutcomesAt picks which of them land and in what order, and DiskAt replays that choice.
 */
#include "tests/writepaths/simulated_disk.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

#include "fileio/native_calls.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// A name belongs to its folder, so only a flush of the folder makes these last; the changes of
// ChangesBytes wait for a flush of the file instead.
bool ChangesNames(DiskChangeKind k) {
  return k == DiskChangeKind::kCreate || k == DiskChangeKind::kRename || k == DiskChangeKind::kUnlink;
}
bool ChangesBytes(DiskChangeKind k) {
  return k == DiskChangeKind::kWrite || k == DiskChangeKind::kTruncate || k == DiskChangeKind::kMode;
}
bool IsFlush(DiskChangeKind k) { return k == DiskChangeKind::kFlushFile || k == DiskChangeKind::kFlushFolder; }

// "sub/a" gives "sub" and "a" gives "", the same string a flush of the root folder is recorded
// with, so PendingAt can compare the two.
std::string FolderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// The path with its links and dots resolved, in forward slashes; "" when it
// leads nowhere.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? std::string() : resolved.generic_string();
}

// The status of the name itself (a link's, not its file's): unhooked, so
// that the recording's own looks are not recorded.
int StatusOfName(const std::string& path, FileStatus& st) {
  return native::Fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

void Apply(const DiskChange& c, DiskFile& file) {
  switch (c.kind) {
    case DiskChangeKind::kWrite: {
      const auto end = static_cast<std::size_t>(c.offset) + c.bytes.size();
      // A write past the end fills the gap with zero bytes: 4 bytes at 16 in a file of 10 make it
      // 20 long, with 10 to 15 zero. This happens in a replay when an earlier write that
      // lengthened the file was not kept.
      if (file.bytes.size() < end) file.bytes.resize(end, '\0');
      file.bytes.replace(static_cast<std::size_t>(c.offset), c.bytes.size(), c.bytes);
      break;
    }
    // For a truncation the offset field carries the new length, and for a mode change the mode
    // bits.
    case DiskChangeKind::kTruncate: file.bytes.resize(static_cast<std::size_t>(c.offset), '\0'); break;
    case DiskChangeKind::kMode: file.mode = static_cast<mode_t>(c.offset); break;
    default: break;
  }
}

// Two kept changes of one file that give the same bytes in either order.
bool Commute(const DiskChange& a, const DiskChange& b) {
  if (a.kind == DiskChangeKind::kMode || b.kind == DiskChangeKind::kMode) return true;
  // A truncation may cut or zero what a write put there, so its order against a write counts as
  // mattering, wherever the two lie.
  if (a.kind != DiskChangeKind::kWrite || b.kind != DiskChangeKind::kWrite) return false;
  const auto aEnd = a.offset + static_cast<std::int64_t>(a.bytes.size());
  const auto bEnd = b.offset + static_cast<std::int64_t>(b.bytes.size());
  // The ranges are half open: writes of 0 to 512 and of 512 to 1024 only touch, so they commute.
  return aEnd <= b.offset || bEnd <= a.offset;
}

}  // namespace

// Files are keyed by their path below root with forward slashes; folders and links are left out,
// so an empty folder leaves no trace.
DiskState ReadDisk(const fs::path& root) {
  DiskState disk;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    DiskFile f;
    f.bytes.assign(std::istreambuf_iterator<char>(in), {});
    FileStatus st{};
    StatusOfName(entry.path().string(), st);
    // The mask keeps the permission, set-id and sticky bits and drops the file type.
    f.mode = static_cast<mode_t>(st.st_mode & 07777);
    disk[fs::relative(entry.path(), root).generic_string()] = f;
  }
  return disk;
}

// Writes over what is there and makes the folders needed, but removes no file that disk lacks;
// root should be empty for an exact copy.
void WriteDisk(const DiskState& disk, const fs::path& root) {
  for (const auto& [name, file] : disk) {
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.bytes;
    // The owner's read and write bits are added, so that a file recorded without them can still be
    // opened afterwards.
    fs::permissions(path, static_cast<fs::perms>(file.mode | 0600));
  }
}

// The root is resolved once here because Relative and the folder flushes compare it, as text, with
// other resolved paths.
DiskRecording::DiskRecording(const fs::path& root) : root_(Canonical(root.string())) {
  if (root_.empty()) throw std::runtime_error("no folder " + root.string());
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    FileStatus st{};
    if (StatusOfName(entry.path().string(), st) != 0) continue;
    // Two hard links share one inode, so both names get the same index, and a write through either
    // shows under both when replayed.
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    auto known = files_.find(key);
    if (known == files_.end()) {
      std::ifstream in(entry.path(), std::ios::binary);
      starts_.push_back({std::string(std::istreambuf_iterator<char>(in), {}), static_cast<mode_t>(st.st_mode & 07777)});
      known = files_.emplace(key, static_cast<int>(starts_.size()) - 1).first;
    }
    startNames_[fs::relative(entry.path(), root_).generic_string()] = known->second;
  }
  // Both halves capture this, so the recording has to stay at its address for as long as the hook
  // is in use.
  hook_.before = [this](const FileCall& c) { return Before(c); };
  hook_.after = [this](const FileCall& c) { After(c); };
}

std::string DiskRecording::FolderPath(int folder) const {
#ifdef _WIN32
  char path[4096];
  const ssize_t n = native::OpenFilePath(folder, path, sizeof path);
  return n < 0 ? std::string() : Canonical(std::string(path, static_cast<std::size_t>(n)));
#else
  // On Linux this entry is a link to the open folder, so resolving it gives the folder's present
  // path.
  return Canonical("/proc/self/fd/" + std::to_string(folder));
#endif
}

std::int64_t DiskRecording::Position(int fd) const {
#ifdef _WIN32
  const auto found = positions_.find(fd);
  return found == positions_.end() ? 0 : found->second;
#else
  // Moving by zero from the current position reports the offset without changing it.
  return ::lseek(fd, 0, SEEK_CUR);
#endif
}

void DiskRecording::FollowDescriptor(const FileCall& c) {
#ifdef _WIN32
  // Here positions are tracked by hand: opening starts at 0, reads and writes add the bytes they
  // moved, and closing forgets the number, which may be given out again.
  switch (c.kind) {
    case FileCallKind::kOpen:
    case FileCallKind::kMkstemp: positions_[static_cast<int>(c.result)] = 0; break;
    case FileCallKind::kRead:
    case FileCallKind::kWrite: positions_[c.fd] += c.result; break;
    case FileCallKind::kClose: positions_.erase(c.fd); break;
    default: break;
  }
#else
  static_cast<void>(c);
#endif
}

std::string DiskRecording::PathOf(std::string_view file, int folder) const {
  std::string path(file);
  // A path with a root directory stands by itself; any other is completed from the folder
  // descriptor, or from the current folder when that is AT_FDCWD.
  if (fs::path(path).has_root_directory()) return path;
  if (folder != AT_FDCWD) return FolderPath(folder) + "/" + path;
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error) return {};
  return cwd.generic_string() + "/" + path;
}

std::string DiskRecording::Relative(const std::string& path) const {
  const fs::path named(path);
  // Only the parent is resolved: after an unlink or a rename the name itself may be gone, and a
  // link must keep its own name rather than its target's. An empty result means the path lies
  // outside the root.
  const std::string folder = Canonical(named.parent_path().string());
  const std::string base = named.filename().string();
  const std::string root = root_.string();
  if (folder == root) return base;
  // The slash test stops a root of /tmp/a from claiming /tmp/ab/f, while /tmp/a/sub/f gives sub/f.
  if (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '/')
    return folder.substr(root.size() + 1) + "/" + base;
  return {};
}

// Looking up by inode works whatever name the file was opened by and after it is renamed; -1 means
// a file the recording does not know.
int DiskRecording::FileOfDescriptor(int fd) const {
  FileStatus st{};
  if (native::Fstat(fd, &st) != 0) return -1;
  const auto found = files_.find({st.st_dev, st.st_ino});
  return found == files_.end() ? -1 : found->second;
}

FileCallFault DiskRecording::Before(const FileCall& c) {
  // The caller's own hook is asked first and its fault is passed on at the end; the facts below
  // are gathered either way.
  const FileCallFault fault = before ? before(c) : FileCallFault{};
  existed_ = false;
  fileBefore_ = -1;
  FileStatus st{};
  switch (c.kind) {
    // Once the open has succeeded nothing tells a new file from an old one, so the name is looked
    // for beforehand.
    case FileCallKind::kOpen: existed_ = StatusOfName(PathOf(c.file, c.folder), st) == 0; break;
    // The write moves the position, so its start has to be read now.
    case FileCallKind::kWrite: position_ = Position(c.fd); break;
    case FileCallKind::kRename:
    case FileCallKind::kUnlink: {
      // The file is found through the name about to vanish: the source of a rename, or the name
      // unlinked. After the call it would lead nowhere.
      const std::string path = PathOf(c.kind == FileCallKind::kRename ? c.from : c.file, c.folder);
      if (StatusOfName(path, st) == 0) {
        const auto found = files_.find({st.st_dev, st.st_ino});
        if (found != files_.end()) fileBefore_ = found->second;
      }
      break;
    }
    default: break;
  }
  return fault;
}

void DiskRecording::Add(DiskChange change, const FileCall& call) {
  change.call = std::string(FileCallName(call.kind)) + "(" + std::string(call.file) + ")";
  changes_.push_back(std::move(change));
}

void DiskRecording::After(const FileCall& c) {
  if (c.result < 0) return;  // a failed call changes nothing
  // This comes before the switch because reads and closes return early there, yet they change the
  // tracked positions.
  FollowDescriptor(c);
  switch (c.kind) {
    case FileCallKind::kRead:
    case FileCallKind::kPread:
    case FileCallKind::kFstat:
    case FileCallKind::kStat:
    case FileCallKind::kLstat:
    case FileCallKind::kFcntl:
    case FileCallKind::kFlock:
    case FileCallKind::kClose:
    case FileCallKind::kReadlink:
    case FileCallKind::kOpendir:
    case FileCallKind::kReaddir:
    case FileCallKind::kAccess:
    case FileCallKind::kOwner:
    case FileCallKind::kKeepTime:  // a disk here is names, bytes and modes
      return;
    case FileCallKind::kOpen:
    case FileCallKind::kMkstemp: {
      const std::string name = Relative(PathOf(c.file, c.folder));
      if (name.empty()) return;
      FileStatus st{};
      native::Fstat(static_cast<int>(c.result), &st);
      // O_CREAT on a name that was already there creates nothing, so it counts only when Before
      // found no such name.
      const bool creates = c.kind == FileCallKind::kMkstemp || ((c.offset & O_CREAT) != 0 && !existed_);
      if (creates) {
        starts_.push_back({std::string(), static_cast<mode_t>(st.st_mode & 07777)});
        const int file = static_cast<int>(starts_.size()) - 1;
        // This replaces an older entry, as the system may reuse the inode number of a removed
        // file; earlier changes keep the old index and still mean the old file.
        files_[{st.st_dev, st.st_ino}] = file;
        Add({.kind = DiskChangeKind::kCreate, .file = file, .folder = FolderOf(name), .name = name}, c);
      } else if ((c.offset & O_TRUNC) != 0 && (c.offset & O_ACCMODE) != O_RDONLY) {
        Add({.kind = DiskChangeKind::kTruncate, .file = FileOfDescriptor(static_cast<int>(c.result))}, c);
      }
      return;
    }
    case FileCallKind::kWrite:
    case FileCallKind::kPwrite: {
      const int file = FileOfDescriptor(c.fd);
      if (file < 0 || c.result == 0) return;
      const std::int64_t at = c.kind == FileCallKind::kPwrite ? c.offset : position_;
      // The result, not the size asked for, sets the length, so a short write records only the
      // bytes that were written.
      const std::string_view bytes(static_cast<const char*>(c.bytes), static_cast<std::size_t>(c.result));
      for (std::size_t done = 0; done < bytes.size();) {
        std::size_t piece = bytes.size() - done;
        // Each piece ends at the next multiple of tearAt. With 512, a write of 1000 bytes at 300
        // becomes pieces of 212, 512 and 276 bytes.
        if (tearAt != 0) piece = std::min(piece, tearAt - static_cast<std::size_t>(at + static_cast<std::int64_t>(done)) % tearAt);
        Add({.kind = DiskChangeKind::kWrite,
             .file = file,
             .offset = at + static_cast<std::int64_t>(done),
             .bytes = std::string(bytes.substr(done, piece)),
             .sameCall = done > 0},
            c);
        done += piece;
      }
      return;
    }
    case FileCallKind::kFtruncate:
    case FileCallKind::kFchmod: {
      const int file = FileOfDescriptor(c.fd);
      if (file < 0) return;
      Add({.kind = c.kind == FileCallKind::kFtruncate ? DiskChangeKind::kTruncate : DiskChangeKind::kMode,
           .file = file,
           .offset = c.offset},
          c);
      return;
    }
    case FileCallKind::kKeepProperties: {
      // Of what the new file is given, its mode is part of a disk here (the
      // owner, attributes and the like are not: what is checked is names,
      // bytes and modes).
      const int file = FileOfDescriptor(c.fd);
      // The call does not say which mode was given, so it is read back from the file after the
      // fact.
      FileStatus st{};
      if (file < 0 || native::Fstat(c.fd, &st) != 0) return;
      Add({.kind = DiskChangeKind::kMode, .file = file, .offset = st.st_mode & 07777}, c);
      return;
    }
    case FileCallKind::kFsync: {
      FileStatus st{};
      if (native::Fstat(c.fd, &st) != 0) return;
      if (S_ISDIR(st.st_mode)) {
        const std::string folder = FolderPath(c.fd);
        const std::string root = root_.string();
        // A folder's flush covers the names directly in it, not those in its subfolders; folders
        // outside the root are ignored.
        if (folder == root) {
          Add({.kind = DiskChangeKind::kFlushFolder, .folder = ""}, c);
        } else if (folder.compare(0, root.size() + 1, root + "/") == 0) {
          Add({.kind = DiskChangeKind::kFlushFolder, .folder = folder.substr(root.size() + 1)}, c);
        }
        return;
      }
      // Flushing a file settles its bytes and mode but not its name: a new file's creation stays
      // pending until its folder is flushed.
      const int file = FileOfDescriptor(c.fd);
      if (file >= 0) Add({.kind = DiskChangeKind::kFlushFile, .file = file}, c);
      return;
    }
    case FileCallKind::kRename:
    case FileCallKind::kUnlink: {
      const std::string name = Relative(PathOf(c.file, c.folder));
      if (c.kind == FileCallKind::kUnlink) {
        if (!name.empty() && fileBefore_ >= 0)
          Add({.kind = DiskChangeKind::kUnlink, .file = fileBefore_, .folder = FolderOf(name), .name = name}, c);
        return;
      }
      const std::string from = Relative(PathOf(c.from, c.folder));
      if (name.empty() && from.empty()) return;
      // A rename is followed only within one folder, where a single flush settles both names. One
      // that crosses folders or the root's edge, or moves an unknown file, goes to the unfollowed
      // list.
      if (name.empty() || from.empty() || fileBefore_ < 0 || FolderOf(name) != FolderOf(from)) break;
      Add({.kind = DiskChangeKind::kRename, .file = fileBefore_, .folder = FolderOf(name), .name = name, .from = from}, c);
      return;
    }
    default:
      break;
  }
  // Replays miss whatever is listed here, so a caller has to see that the list is empty before
  // relying on DiskAt.
  unfollowed_.push_back(std::string(FileCallName(c.kind)) + "(" + std::string(c.file) + ")");
}

// Point i means that the first i changes had been made. Pieces of one torn write share a point: if
// change 1 continues the call of change 0, three changes give points 0, 2 and 3. Partial writes
// still arise, since each piece can be kept or lost by itself.
std::vector<std::size_t> DiskRecording::CrashPoints() const {
  std::vector<std::size_t> points;
  for (std::size_t i = 0; i <= changes_.size(); ++i) {
    if (i == changes_.size() || !changes_[i].sameCall) points.push_back(i);
  }
  return points;
}

std::vector<std::size_t> DiskRecording::PendingAt(std::size_t point) const {
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < point; ++i) {
    const DiskChange& c = changes_[i];
    if (IsFlush(c.kind)) continue;
    bool flushed = false;
    // Only a flush after the change and before the point counts. After a create, a write and a
    // file flush, the create alone is pending at point 3; a folder flush next leaves nothing
    // pending at point 4.
    for (std::size_t j = i + 1; j < point && !flushed; ++j) {
      const DiskChange& f = changes_[j];
      flushed = ChangesNames(c.kind) ? f.kind == DiskChangeKind::kFlushFolder && f.folder == c.folder
                                     : f.kind == DiskChangeKind::kFlushFile && f.file == c.file;
    }
    if (!flushed) pending.push_back(i);
  }
  return pending;
}

DiskState DiskRecording::DiskAt(std::size_t point, const std::vector<std::size_t>& kept) const {
  DiskState disk;
  DiskAt(point, kept, disk);
  return disk;
}

// kept must hold indices from PendingAt(point). Its order decides how bytes land, but name changes
// are replayed in the order they were made, wherever they stand in it.
void DiskRecording::DiskAt(std::size_t point, const std::vector<std::size_t>& kept, DiskState& disk) const {
  const std::vector<std::size_t> pending = PendingAt(point);
  const std::set<std::size_t> pendingSet(pending.begin(), pending.end());
  const std::set<std::size_t> keptSet(kept.begin(), kept.end());
  const auto happens = [&](std::size_t i) { return pendingSet.count(i) == 0 || keptSet.count(i) != 0; };

  // Names are settled first and bytes filled in after, because a name can last without its data:
  // if a new file's rename is kept and its write lost, the target name shows an empty file.
  std::map<std::string, int> names = startNames_;
  for (std::size_t i = 0; i < point; ++i) {
    const DiskChange& c = changes_[i];
    if (!ChangesNames(c.kind) || !happens(i)) continue;
    if (c.kind == DiskChangeKind::kCreate) {
      names[c.name] = c.file;
    } else if (c.kind == DiskChangeKind::kRename) {
      names[c.name] = c.file;
      const auto old = names.find(c.from);
      // The old name goes only if it still means this file; its creation may have been lost, or
      // the name may belong to another file on this disk.
      if (old != names.end() && old->second == c.file) names.erase(old);
    } else {
      const auto old = names.find(c.name);
      if (old != names.end() && old->second == c.file) names.erase(old);
    }
  }

  // The caller may pass in the disk of an earlier outcome, so names that do not exist in this one
  // are dropped.
  for (auto it = disk.begin(); it != disk.end();) it = names.count(it->first) == 0 ? disk.erase(it) : std::next(it);
  for (const auto& [name, file] : names) {
    // Assigned over what disk held, so that its memory is used again.
    DiskFile& f = disk[name];
    f.bytes.assign(starts_[static_cast<std::size_t>(file)].bytes);
    f.mode = starts_[static_cast<std::size_t>(file)].mode;
    // Flushed changes first, in their order, then the kept ones in the
    // order they landed.
    for (std::size_t i = 0; i < point; ++i) {
      if (changes_[i].file == file && ChangesBytes(changes_[i].kind) && pendingSet.count(i) == 0) Apply(changes_[i], f);
    }
    // Applying these last keeps the true order against flushed changes: a flush covers every
    // earlier change of its file, so whatever is pending came after all that was flushed.
    for (const std::size_t i : kept) {
      if (changes_[i].file == file && ChangesBytes(changes_[i].kind)) Apply(changes_[i], f);
    }
  }
}

std::vector<std::vector<std::size_t>> OutcomesAt(const DiskRecording& recording, std::size_t point, std::size_t limit,
                                                 std::size_t samples, std::uint32_t seed) {
  const std::vector<DiskChange>& changes = recording.changes();
  const std::vector<std::size_t> pending = recording.PendingAt(point);

  // The kept changes in the order they came, then every order in which the
  // writes to each file may land (one where they commute).
  const auto orders = [&](const std::vector<std::size_t>& keptInOrder, std::size_t most) {
    // Changes of names go to the front of each list and are never permuted, which is harmless as
    // DiskAt replays them by index.
    std::vector<std::size_t> fixed;
    std::map<int, std::vector<std::size_t>> byFile;
    for (const std::size_t i : keptInOrder) {
      if (ChangesBytes(changes[i].kind)) {
        byFile[changes[i].file].push_back(i);
      } else {
        fixed.push_back(i);
      }
    }
    // Starting from one list lets each file multiply the count: two files with two conflicting
    // writes each give 1, then 2, then 4 lists.
    std::vector<std::vector<std::size_t>> result{fixed};
    for (auto& [file, group] : byFile) {
      bool commute = true;
      for (std::size_t a = 0; a < group.size() && commute; ++a)
        for (std::size_t b = a + 1; b < group.size() && commute; ++b) commute = Commute(changes[group[a]], changes[group[b]]);
      std::vector<std::vector<std::size_t>> next;
      // The group begins in ascending order, the first permutation, so next_permutation visits all
      // of them: 3 conflicting writes give 6 orders. A group that commutes passes once.
      do {
        for (const auto& r : result) {
          auto joined = r;
          joined.insert(joined.end(), group.begin(), group.end());
          next.push_back(std::move(joined));
          // The lists may be incomplete here, lacking later files, but there is one more than the
          // limit, which makes the caller discard them and draw samples.
          if (next.size() > most) return next;
        }
      } while (!commute && std::next_permutation(group.begin(), group.end()));
      result = std::move(next);
    }
    return result;
  };

  std::vector<std::vector<std::size_t>> outcomes;
  // Up to 16 pending changes mean at most 65536 subsets, which the 32-bit mask holds easily; with
  // more, sampling starts at once.
  if (pending.size() <= 16) {
    // Bit b keeps pending[b]: with changes 2, 5 and 7 pending, mask 5 keeps 2 and 7, and mask 0
    // keeps none.
    for (std::uint32_t mask = 0; mask < (1u << pending.size()) && outcomes.size() <= limit; ++mask) {
      std::vector<std::size_t> kept;
      for (std::size_t b = 0; b < pending.size(); ++b)
        if ((mask >> b) & 1u) kept.push_back(pending[b]);
      for (auto& o : orders(kept, limit)) outcomes.push_back(std::move(o));
    }
    if (outcomes.size() <= limit) return outcomes;
  }

  // Too many: the extremes, then random ones (mt19937 gives the same
  // numbers everywhere; the draws below use no distribution).
  outcomes.clear();
  // Nothing kept and everything kept in order are always among the samples and count towards their
  // number.
  outcomes.push_back({});
  outcomes.push_back(pending);
  std::mt19937 random(seed);
  while (outcomes.size() < samples) {
    std::vector<std::size_t> kept;
    for (const std::size_t i : pending)
      if (random() & 1u) kept.push_back(i);
    std::map<int, std::vector<std::size_t>> byFile;
    std::vector<std::size_t> order;
    for (const std::size_t i : kept) {
      if (ChangesBytes(changes[i].kind)) {
        byFile[changes[i].file].push_back(i);
      } else {
        order.push_back(i);
      }
    }
    for (auto& [file, group] : byFile) {
      // Swapping from the end down gives each file's changes a random order, even where the order
      // makes no difference.
      for (std::size_t k = group.size(); k > 1; --k) std::swap(group[k - 1], group[random() % k]);
      order.insert(order.end(), group.begin(), group.end());
    }
    // Draws are not compared with one another, so the same outcome can appear more than once.
    outcomes.push_back(std::move(order));
  }
  return outcomes;
}

}  // namespace koredit
