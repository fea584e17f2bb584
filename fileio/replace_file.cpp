#include "fileio/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "fileio/file_error.h"
#include "fileio/file_owner.h"
#include "fileio/link_rule.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

// Every temporary file koredit makes is named so, whatever it stands for:
// a dot (hidden), the fixed mark, six random letters or digits. No name a
// person gives a file of theirs looks like it.
constexpr std::string_view kTemporaryMark = ".koredit-tmp-";
constexpr std::size_t kUniqueLength = 6;
// A temporary file whose lock cannot be tried (a file system without
// flock) is taken for a leftover only after this long.
constexpr time_t kUnlockableLeftoverAge = 10 * 60;

// The folder a file lies in, open for the calls that make and rename its
// temporary file, and the file's name there.
struct Place {
  Folder opened;  // only when it is not the folder the save was given
  int fd = AT_FDCWD;
  std::string base;
};

Place PlaceOf(int folder, const std::string& path, const std::string& name) {
  Place p;
  p.base = BaseName(path);
  if (p.base == path) {
    p.fd = folder;
    return p;
  }
  p.opened = OpenFolder(folder, DirName(path), name);
  p.fd = p.opened.fd();
  return p;
}

// Where the file behind fd lies, as the system itself names it: the place
// is taken only when its name there still leads to that very file.
std::optional<Place> PlaceOfOpenFile(int fd, const FileStatus& st, const std::string& name) {
  std::string path(4096, '\0');
  const ssize_t n = sys::ReadOpenFilePath(fd, path.data(), path.size(), name);
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  if (!IsAbsolutePath(path)) return std::nullopt;
  Place p;
  try {
    p = PlaceOf(AT_FDCWD, path, name);
  } catch (const FileError&) {
    return std::nullopt;
  }
  FileStatus there{};
  if (sys::Fstatat(p.fd, p.base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || IdentityOf(there) != IdentityOf(st))
    return std::nullopt;
  return p;
}

bool IsRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }

bool IsLinkAt(int folder, const std::string& base) {
  FileStatus st{};
  return sys::Fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Permission bits only: a set-ID or sticky bit is never carried onto a file
// koredit writes.
void SetMode(int fd, mode_t mode, const std::string& name) {
  if (sys::Fchmod(fd, mode & 0777, name) != 0) {
    // A file system without permission bits (a FAT stick) refuses the call.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) throw FileError(errno, name);
  }
}

// The descriptor of the file replaced that the caller holds (ReplaceRules'
// held), closed by the time the replacement is over: by the rename that
// puts the new file in its place, or else at the end.
class HeldFile {
 public:
  explicit HeldFile(File* held) : file_(held != nullptr ? std::move(*held) : File{}) {}
  // Renames from over to in folder, handing the held descriptor to the
  // rename where there is one.
  int RenameOver(int folder, const char* from, const char* to) {
    if (!file_.IsOpen()) return sys::Renameat(folder, from, to);
    return sys::RenameatOverHeld(folder, from, to, file_.Release());
  }

 private:
  File file_;
};

// Whether the open file fd is owned by the user koredit runs as, or by one
// ownOwner takes.
bool OwnedByOwn(int fd, const std::string& name, const LeftoverOwners& ownOwner) {
  try {
    const FileOwner owner = FileOwner::OfOpenFile(fd, name);
    return owner == FileOwner::OfProcess() || (ownOwner && ownOwner(owner));
  } catch (const FileError&) {
    return false;
  }
}

void CutTo(int fd, std::size_t size, const std::string& name) {
  int rc;
  do {
    rc = sys::Ftruncate(fd, static_cast<off_t>(size), name);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) throw FileError(errno, name);
}

// The file to be replaced, open: read-write where it may be, else
// write-only; read-only where it cannot be written in place at all (a
// read-only file system, a program running from it), a new file may still
// take its place.
struct OldFile {
  File file;
  bool canRead = false;
  bool canWrite = false;
  FileStatus st{};
};

// Opens base in folder; a link at the name is followed only with follow
// (by the system, under its own link rules, or with rule by the game
// folder's). Returns a file not open, errno set, when nothing could be opened;
// throws for a file the user may not write, or a link the rule refuses.
OldFile OpenOldFile(int folder, const std::string& base, const std::string& name, bool follow,
                    LinkAtName rule = LinkAtName::kFollow) {
  const int nofollow = follow ? 0 : O_NOFOLLOW;
  const auto open = [&](int flags) {
    if (follow && rule == LinkAtName::kGameFolderRule) return OpenByGameFolderRule(folder, base, flags, name);
    return OpenFile(folder, base, flags | nofollow, name);
  };
  OldFile f;
  f.canRead = true;
  f.canWrite = true;
  f.file = open(O_RDWR);
  if (!f.file.IsOpen() && (errno == EACCES || errno == EPERM)) {
    const int refused = errno;
    f.canRead = false;
    f.file = open(O_WRONLY);
    if (!f.file.IsOpen() && (errno == EACCES || errno == EPERM)) {
      // The system's link rules refusing a link are not the file's mode.
      if (follow && IsLinkAt(folder, base)) throw FileError(refused, name);
      throw FileError(kErrorNoWritePermission, name);
    }
  } else if (!f.file.IsOpen() && (errno == EROFS || errno == ETXTBSY)) {
    f.canWrite = false;
    f.file = open(O_RDONLY);
  }
  // A FIFO without a reader refuses a write-only open that must not block.
  if (!f.file.IsOpen() && errno == ENXIO) throw FileError(kErrorNotRegular, name);
  if (!f.file.IsOpen()) return f;
  f.st = StatRegularFile(f.file);
  // The superuser passes every permission check: a file without a single
  // write bit is read-only for it all the same.
  if (FileOwner::OfProcess().IsSuperuser() && (f.st.st_mode & 0222) == 0) throw FileError(kErrorNoWritePermission, name);
  return f;
}

// Writes the new bytes over the old ones in one write, padded with zero
// bytes to the old length, and flushes them; only then cuts the file to the
// new length, and flushes again. A power cut leaves the old bytes, the new
// ones padded, or the new ones, as long as the disk keeps that one write
// whole. Overwriting the blocks the file already has keeps a full disk from
// striking half-way; when a step fails all the same, the old bytes are put
// back (if the file could be read), so that a failed save leaves the old
// file.
void WriteOverInPlace(const OldFile& file, std::string_view bytes, const std::string& name) {
  const auto oldSize = static_cast<std::size_t>(file.st.st_size);
  std::string old;
  if (file.canRead) {
    old.resize(oldSize);
    old.resize(ReadAt(file.file.fd(), old.data(), old.size(), 0, name));
  }
  try {
    std::string padded(bytes);
    if (padded.size() < oldSize) padded.resize(oldSize, '\0');
    WriteAt(file.file.fd(), padded.data(), padded.size(), 0, name);
    SyncFile(file.file.fd(), name);
    if (bytes.size() < oldSize) {
      CutTo(file.file.fd(), bytes.size(), name);
      SyncFile(file.file.fd(), name);
    }
  } catch (const FileError&) {
    try {
      if (file.canRead) {
        WriteAt(file.file.fd(), old.data(), old.size(), 0, name);
        CutTo(file.file.fd(), old.size(), name);
        SyncFile(file.file.fd(), name);
      }
    } catch (const FileError&) {
      // The first failure is the one to report.
    }
    throw;
  }
}

// A new temporary file in folder, locked for as long as it is open, so that
// a clean-up by another koredit leaves it alone: its descriptor, or -1 with
// errno set. One that a clean-up took between its making and its lock is
// let go, and another made.
int MakeTemporaryIn(int folder, std::string& temp, const std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = std::string(kTemporaryMark) + std::string(kUniqueLength, 'X');
    const int fd = sys::Mkstempat(folder, temp.data(), name);
    if (fd < 0) return fd;
    if (sys::Flock(fd, LOCK_EX | LOCK_NB, name) != 0) {
      if (errno != EWOULDBLOCK) return fd;  // no locks here: the age of a leftover decides
      sys::Close(fd, name);
      continue;
    }
    FileStatus st{};
    if (sys::Fstat(fd, &st, name) != 0) {
      const int err = errno;
      sys::Close(fd, name);
      sys::Unlinkat(folder, temp.c_str());
      errno = err;
      return -1;
    }
    if (st.st_nlink > 0) return fd;
    sys::Close(fd, name);
  }
  errno = EEXIST;
  return -1;
}

// Closes the temporary file fd and removes it.
void Discard(int fd, const Place& place, const std::string& temp, const std::string& name) {
  sys::Close(fd, name);
  sys::Unlinkat(place.fd, temp.c_str());
}

// Fills the temporary file fd with bytes, lets prepare do what must be done
// before it takes its place, flushes and closes it, then moves it to base
// (over the old file, whose held descriptor the rename is handed, or, with
// over nullptr, only where no file is) and returns the file it is; the
// temporary file is removed on any failure.
template <typename Prepare>
FileIdentity MoveIntoPlace(int fd, const Place& place, const std::string& temp, std::string_view bytes,
                           const std::string& name, Prepare prepare, HeldFile* over) {
  FileStatus st{};
  try {
    if (sys::Fstat(fd, &st, name) != 0) throw FileError(errno, name);
    WriteAll(fd, bytes.data(), bytes.size(), name);
    prepare(fd);
    SyncFile(fd, name);
  } catch (...) {
    Discard(fd, place, temp, name);
    throw;
  }
  // A second descriptor keeps the temporary file locked against a clean-up
  // until it has its place (a lock lasts while any descriptor of the open
  // file does); the first is closed, and checked, before the rename.
  const int lockHolder = sys::Duplicate(fd);
  const auto release = [&] {
    if (lockHolder >= 0) sys::CloseDuplicate(lockHolder);
  };
  if (sys::Close(fd, name) != 0 && errno != EINTR) {
    const int err = errno;
    sys::Unlinkat(place.fd, temp.c_str());
    release();
    throw FileError(err, name);
  }
  const int moved = over != nullptr ? over->RenameOver(place.fd, temp.c_str(), place.base.c_str())
                                    : sys::RenameatNoReplace(place.fd, temp.c_str(), place.base.c_str());
  if (moved != 0) {
    const int err = errno;
    sys::Unlinkat(place.fd, temp.c_str());
    release();
    throw FileError(err, name);
  }
  release();
  SyncFolder(place.fd);
  return IdentityOf(st);
}

// Replaces the open old file: in place where the rules ask for it and a new
// file could not take its place whole, else by a new file renamed over it.
// The old file is closed on the way once it is done with, before the new
// file takes its place.
FileIdentity ReplaceOpenFile(const Place& place, OldFile& old, std::string_view bytes, const std::string& name,
                             const ReplaceRules& rules, HeldFile& held) {
  const bool inPlaceAllowed = rules.inPlace == WriteInPlace::kWhenNeeded && old.canWrite;
  const auto inPlace = [&] {
    WriteOverInPlace(old, bytes, name);
    old.file.Close();
    return IdentityOf(old.st);
  };
  if (inPlaceAllowed && old.st.st_nlink > 1) return inPlace();
  std::string temp;
  const int fd = MakeTemporaryIn(place.fd, temp, name);
  if (fd < 0) {
    const int err = errno;
    if (inPlaceAllowed && IsRefusal(err)) return inPlace();
    throw FileError(err, name);
  }
  // What the old file has goes onto the new one before its bytes do. Only
  // the owner's own files can be given away; where the new file would stay
  // ours, it is kept ours only when the old file cannot be written over
  // instead.
  bool ownerGiven = false;
  if (sys::KeepProperties(old.file.fd(), fd, ownerGiven, name) != 0) {
    const int err = errno;
    Discard(fd, place, temp, name);
    throw FileError(err, name);
  }
  if (!ownerGiven && inPlaceAllowed) {
    Discard(fd, place, temp, name);
    return inPlace();
  }
  return MoveIntoPlace(
      fd, place, temp, bytes, name, [&](int) { old.file.Close(); }, &held);
}

bool IsLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

FileIdentity ReplaceFile(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                         const ReplaceRules& rules) {
  HeldFile held(rules.held);
  Place place = PlaceOf(folder, path, name);
  // The name itself first, never through a link, so that nothing is looked
  // up twice between a check and the write.
  OldFile old = OpenOldFile(place.fd, place.base, name, false);
  bool throughLink = false;
  if (!old.file.IsOpen() && errno == ELOOP) {
    // A link the user keeps is followed as the system follows it for the
    // user (its rules for links in shared folders included); a link that
    // leads nowhere is never followed to make a file.
    throughLink = true;
    old = OpenOldFile(place.fd, place.base, name, true, rules.link);
  }
  if (!old.file.IsOpen()) {
    const int err = errno;
    if (err != ENOENT || throughLink) throw FileError(err, name);
    // A file removed since it was read is made anew, never over one put
    // there meanwhile.
    std::string temp;
    const int fd = MakeTemporaryIn(place.fd, temp, name);
    if (fd < 0) throw FileError(errno, name);
    const mode_t mode = static_cast<mode_t>(0666) & ~sys::CreationMask();
    try {
      return MoveIntoPlace(
          fd, place, temp, bytes, name, [&](int file) { SetMode(file, mode, name); }, nullptr);
    } catch (const FileError& e) {
      if (e.error == EEXIST && rules.mustBe != nullptr) throw ChangedSinceStart(name, false);
      throw;
    }
  }
  // Checked on the open file itself, so that nothing can be put in its
  // place between the check and the writes.
  if (rules.mustBe != nullptr && IdentityOf(old.st) != *rules.mustBe) throw ChangedSinceStart(name, throughLink);
  if (rules.link == LinkAtName::kGameFolderRule && !throughLink) CheckSecondLinks(place.fd, old.file.fd(), old.st, name);
  if (throughLink) {
    // The new file goes beside the file the link leads to, where that
    // folder takes it; else the file is written over in place, where
    // that is allowed.
    std::optional<Place> target = PlaceOfOpenFile(old.file.fd(), old.st, name);
    if (!target) {
      if (rules.inPlace != WriteInPlace::kWhenNeeded || !old.canWrite) throw FileError(kErrorLinkNotReplaced, name);
      WriteOverInPlace(old, bytes, name);
      old.file.Close();
      return IdentityOf(old.st);
    }
    place = std::move(*target);
  }
  return ReplaceOpenFile(place, old, bytes, name, rules, held);
}

void CreateFileSafely(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                      mode_t mode, int like) {
  const Place place = PlaceOf(folder, path, name);
  std::string temp;
  const int fd = MakeTemporaryIn(place.fd, temp, name);
  if (fd < 0) throw FileError(errno, name);
  MoveIntoPlace(
      fd, place, temp, bytes, name,
      [&](int file) {
        if (like < 0) {
          SetMode(file, mode, name);
          return;
        }
        // Made by the superuser in a player's folder, a copy is the
        // player's, as its original is.
        bool ownerGiven = false;
        if (sys::KeepProperties(like, file, ownerGiven, name) != 0) throw FileError(errno, name);
        // After the bytes, which set the time anew. A time that cannot be
        // given costs the copy nothing of what it keeps.
        sys::KeepModifiedTime(like, file, name);
      },
      nullptr);
}

bool IsTemporaryFileName(std::string_view entry) {
  if (entry.size() != kTemporaryMark.size() + kUniqueLength || entry.substr(0, kTemporaryMark.size()) != kTemporaryMark)
    return false;
  return std::all_of(entry.end() - kUniqueLength, entry.end(), IsLetterOrDigit);
}

std::vector<std::string> TemporaryFilesIn(int folder) {
  std::vector<std::string> found;
  FolderListing* listing = sys::Opendirat(folder);
  if (listing == nullptr) return found;
  while (const FolderEntry* entry = sys::Readdir(listing, ".")) {
    if (IsTemporaryFileName(entry->d_name)) found.emplace_back(entry->d_name);
  }
  sys::Closedir(listing);
  return found;
}

void RemoveLeftoverTemporaryFile(int folder, const std::string& entry, const LeftoverTaker& take,
                                 const LeftoverOwners& ownOwner) {
  if (!IsTemporaryFileName(entry)) return;
  const int fd = OpenWithoutBlocking(folder, entry, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return;
  FileStatus st{};
  bool leftover =
      sys::Fstat(fd, &st, entry) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && OwnedByOwn(fd, entry, ownOwner);
  if (leftover && sys::Flock(fd, LOCK_EX | LOCK_NB, entry) != 0) {
    // Locked: a koredit is writing it. Where no lock can be taken at all,
    // only an old one is a leftover.
    leftover = errno != EWOULDBLOCK && st.st_mtime + kUnlockableLeftoverAge < ::time(nullptr);
  }
  FileStatus there{};
  if (leftover && !(take && take(fd, entry)) &&
      sys::Fstatat(folder, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && IdentityOf(there) == IdentityOf(st))
    sys::Unlinkat(folder, entry.c_str());
  sys::Close(fd, entry);
}

void RemoveLeftoverTemporaryFiles(int folder) {
  for (const std::string& entry : TemporaryFilesIn(folder)) RemoveLeftoverTemporaryFile(folder, entry, {});
}

}  // namespace koredit
