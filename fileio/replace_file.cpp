#include "fileio/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "fileio/file_error.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

constexpr std::string_view kTemporaryMark = ".koredit-";
constexpr std::size_t kUniqueLength = 6;
// The most an attribute list, and an attribute's value, may hold on Linux.
constexpr std::size_t kAttributeMost = 65536;

struct SaveTarget {
  std::string path;  // the file to replace, within the folder, with every symbolic link followed
  bool exists = false;
  bool throughLink = false;
  struct stat st {};
};

std::string ReadLink(int folder, const std::string& path, const std::string& name) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = sys::Readlinkat(folder, path.c_str(), buffer.data(), buffer.size());
    if (n < 0) throw FileError(errno, name);
    if (static_cast<std::size_t>(n) < buffer.size()) return buffer.substr(0, static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// Follows the links by hand, so that the file replaced is the one a link
// leads to, in the folder it lies in.
SaveTarget ResolveTarget(int folder, const std::string& path, const std::string& name) {
  SaveTarget t;
  t.path = path;
  for (int hops = 0;; ++hops) {
    if (sys::Fstatat(folder, t.path.c_str(), &t.st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return t;
      throw FileError(errno, name);
    }
    if (!S_ISLNK(t.st.st_mode)) {
      t.exists = true;
      return t;
    }
    if (hops >= 40) throw FileError(ELOOP, name);
    t.throughLink = true;
    const std::string link = ReadLink(folder, t.path, name);
    t.path = !link.empty() && link.front() == '/' ? link : DirName(t.path) + "/" + link;
  }
}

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
  if (path.find('/') == std::string::npos) {
    p.fd = folder;
    return p;
  }
  p.opened = OpenFolder(folder, DirName(path), name);
  p.fd = p.opened.fd();
  return p;
}

bool IsRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Permission bits only: a set-ID or sticky bit is never carried onto a file
// koredit writes.
void SetMode(int fd, mode_t mode, const std::string& name) {
  if (sys::Fchmod(fd, mode & 0777, name) != 0) {
    // A file system without permission bits (a FAT stick) refuses the call.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) throw FileError(errno, name);
  }
}

// Gives the new file fd the old one's owner and group; false when they
// cannot both be given.
bool GiveOwner(int fd, const struct stat& old, const std::string& name) {
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return true;
  return sys::Fchown(fd, old.st_uid, old.st_gid, name) == 0;
}

// The extended attributes of from (the ACL is one of them) onto to; an
// attribute the new file may not be given (another namespace's, one the
// user may not set) is passed over, as are file capabilities, which are
// privileges as the set-ID bits are.
void CopyAttributes(int from, int to, const std::string& name) {
  std::vector<char> list(kAttributeMost);
  const ssize_t listed = sys::Flistxattr(from, list.data(), list.size(), name);
  if (listed < 0) {
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return;
    throw FileError(errno, name);
  }
  std::vector<char> value(kAttributeMost);
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const std::string attribute(list.data() + at);
    at += attribute.size() + 1;
    if (attribute.empty() || attribute == "security.capability") continue;
    const ssize_t size = sys::Fgetxattr(from, attribute.c_str(), value.data(), value.size(), name);
    if (size < 0) {
      if (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP) continue;
      throw FileError(errno, name);
    }
    if (sys::Fsetxattr(to, attribute.c_str(), value.data(), static_cast<std::size_t>(size), name) != 0) {
      if (errno == EPERM || errno == EACCES || errno == ENOTSUP || errno == EOPNOTSUPP) continue;
      throw FileError(errno, name);
    }
  }
}

void CloseChecked(int fd, const std::string& name) {
  if (sys::Close(fd, name) != 0 && errno != EINTR) throw FileError(errno, name);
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
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  struct stat st {};
};

OldFile OpenOldFile(int folder, const std::string& base, const std::string& name) {
  OldFile f;
  f.canRead = true;
  f.canWrite = true;
  f.fd = OpenWithoutBlocking(folder, base, O_RDWR | O_NOFOLLOW);
  if (f.fd < 0 && (errno == EACCES || errno == EPERM)) {
    f.canRead = false;
    f.fd = OpenWithoutBlocking(folder, base, O_WRONLY | O_NOFOLLOW);
    if (f.fd < 0 && (errno == EACCES || errno == EPERM)) throw FileError(kErrorNoWritePermission, name);
  } else if (f.fd < 0 && (errno == EROFS || errno == ETXTBSY)) {
    f.canWrite = false;
    f.fd = OpenWithoutBlocking(folder, base, O_RDONLY | O_NOFOLLOW);
  }
  if (f.fd < 0) throw FileError(errno, name);
  f.st = StatRegularFile(f.fd, name);
  // The superuser passes every permission check: a file without a single
  // write bit is read-only for it all the same.
  if (::geteuid() == 0 && (f.st.st_mode & 0222) == 0) {
    sys::Close(f.fd, name);
    throw FileError(kErrorNoWritePermission, name);
  }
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
void WriteInPlace(const OldFile& file, std::string_view bytes, const std::string& name) {
  const auto oldSize = static_cast<std::size_t>(file.st.st_size);
  std::string old;
  if (file.canRead) {
    old.resize(oldSize);
    old.resize(ReadAt(file.fd, old.data(), old.size(), 0, name));
  }
  try {
    std::string padded(bytes);
    if (padded.size() < oldSize) padded.resize(oldSize, '\0');
    WriteAt(file.fd, padded.data(), padded.size(), 0, name);
    SyncFile(file.fd, name);
    if (bytes.size() < oldSize) {
      CutTo(file.fd, bytes.size(), name);
      SyncFile(file.fd, name);
    }
  } catch (const FileError&) {
    try {
      if (file.canRead) {
        WriteAt(file.fd, old.data(), old.size(), 0, name);
        CutTo(file.fd, old.size(), name);
        SyncFile(file.fd, name);
      }
    } catch (const FileError&) {
      // The first failure is the one to report.
    }
    throw;
  }
}

// A new temporary file beside base in folder: its descriptor, or -1 with
// errno set.
int MakeTemporaryBeside(int folder, const std::string& base, std::string& temp) {
  temp = base + std::string(kTemporaryMark) + std::string(kUniqueLength, 'X');
  return sys::Mkstempat(folder, temp.data());
}

// Fills the temporary file fd with bytes, lets prepare give it its mode and
// the rest, flushes and closes it, then moves it to base (over an old file,
// or only where none is) and returns the file it is; the temporary file is
// removed on any failure.
template <typename Prepare>
FileIdentity MoveIntoPlace(int fd, const Place& place, const std::string& temp, std::string_view bytes,
                           const std::string& name, Prepare prepare, bool replace) {
  struct stat st {};
  try {
    if (sys::Fstat(fd, &st, name) != 0) throw FileError(errno, name);
    WriteAll(fd, bytes.data(), bytes.size(), name);
    prepare(fd);
    SyncFile(fd, name);
  } catch (...) {
    sys::Close(fd, name);
    sys::Unlinkat(place.fd, temp.c_str());
    throw;
  }
  if (sys::Close(fd, name) != 0 && errno != EINTR) {
    const int err = errno;
    sys::Unlinkat(place.fd, temp.c_str());
    throw FileError(err, name);
  }
  const int moved = replace ? sys::Renameat(place.fd, temp.c_str(), place.base.c_str())
                            : sys::RenameatNoReplace(place.fd, temp.c_str(), place.base.c_str());
  if (moved != 0) {
    const int err = errno;
    sys::Unlinkat(place.fd, temp.c_str());
    throw FileError(err, name);
  }
  SyncFolder(place.fd);
  return IdentityOf(st);
}

// Replaces the open old file: in place where the rules ask for it and a new
// file could not take its place whole, else by a new file renamed over it.
// The old file is closed on the way (its fd set to -1) once it is done
// with, before the new file takes its place.
FileIdentity ReplaceOpenFile(const Place& place, OldFile& old, std::string_view bytes, const std::string& name,
                             const ReplaceRules& rules) {
  const bool inPlaceAllowed = rules.inPlace == WriteInPlace::kWhenNeeded && old.canWrite;
  const auto inPlace = [&] {
    WriteInPlace(old, bytes, name);
    CloseChecked(std::exchange(old.fd, -1), name);
    return IdentityOf(old.st);
  };
  if (inPlaceAllowed && old.st.st_nlink > 1) return inPlace();
  std::string temp;
  const int fd = MakeTemporaryBeside(place.fd, place.base, temp);
  if (fd < 0) {
    const int err = errno;
    if (inPlaceAllowed && IsRefusal(err)) return inPlace();
    throw FileError(err, name);
  }
  // Only the owner's own files can be given away; where the new file would
  // stay ours, it is kept ours only when the old file cannot be written
  // over instead.
  if (!GiveOwner(fd, old.st, name) && inPlaceAllowed) {
    sys::Close(fd, name);
    sys::Unlinkat(place.fd, temp.c_str());
    return inPlace();
  }
  return MoveIntoPlace(
      fd, place, temp, bytes, name,
      [&](int file) {
        SetMode(file, old.st.st_mode, name);
        CopyAttributes(old.fd, file, name);
        CloseChecked(std::exchange(old.fd, -1), name);
      },
      true);
}

bool IsLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

FileIdentity ReplaceFile(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                         const ReplaceRules& rules) {
  const SaveTarget target = ResolveTarget(folder, path, name);
  if (!target.exists) {
    // A link that leads nowhere is not followed to make a file; a file
    // removed since it was read is made anew, never over one put there
    // meanwhile.
    if (target.throughLink) throw FileError(ENOENT, name);
    const Place place = PlaceOf(folder, target.path, name);
    std::string temp;
    const int fd = MakeTemporaryBeside(place.fd, place.base, temp);
    if (fd < 0) throw FileError(errno, name);
    const mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
    try {
      return MoveIntoPlace(
          fd, place, temp, bytes, name, [&](int file) { SetMode(file, mode, name); }, false);
    } catch (const FileError& e) {
      if (e.error == EEXIST && rules.mustBe != nullptr) throw ChangedSinceStart(name, false);
      throw;
    }
  }
  if (S_ISDIR(target.st.st_mode)) throw FileError(EISDIR, name);
  if (!S_ISREG(target.st.st_mode)) throw FileError(kErrorNotRegular, name);
  // A file that is not the one read is not even opened.
  if (rules.mustBe != nullptr && IdentityOf(target.st) != *rules.mustBe) throw ChangedSinceStart(name, target.throughLink);

  const Place place = PlaceOf(folder, target.path, name);
  OldFile old = OpenOldFile(place.fd, place.base, name);
  try {
    // Checked again on the open file itself, so that nothing can be put in
    // its place between the check and the writes.
    if (rules.mustBe != nullptr && IdentityOf(old.st) != *rules.mustBe)
      throw ChangedSinceStart(name, target.throughLink);
    return ReplaceOpenFile(place, old, bytes, name, rules);
  } catch (...) {
    if (old.fd >= 0) sys::Close(old.fd, name);
    throw;
  }
}

void CreateFileSafely(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                      mode_t mode) {
  const Place place = PlaceOf(folder, path, name);
  std::string temp;
  const int fd = MakeTemporaryBeside(place.fd, place.base, temp);
  if (fd < 0) throw FileError(errno, name);
  MoveIntoPlace(
      fd, place, temp, bytes, name, [&](int file) { SetMode(file, mode, name); }, false);
}

bool IsTemporaryFileOf(std::string_view entry, std::string_view of) {
  if (entry.size() != of.size() + kTemporaryMark.size() + kUniqueLength) return false;
  if (entry.substr(0, of.size()) != of || entry.substr(of.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
  for (const char c : entry.substr(entry.size() - kUniqueLength)) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

void RemoveOwnTemporaryFile(int folder, const std::string& entry) {
  struct stat st {};
  if (sys::Fstatat(folder, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) sys::Unlinkat(folder, entry.c_str());
}

}  // namespace koredit
