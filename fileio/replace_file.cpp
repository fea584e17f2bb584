#include "fileio/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/file_error.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

struct SaveTarget {
  std::string path;  // the file to replace, with every symbolic link followed
  bool exists = false;
  struct stat st {};
};

std::string ReadLink(const std::string& path, const std::string& name) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = sys::Readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) throw FileError(errno, name);
    if (static_cast<std::size_t>(n) < buffer.size()) return buffer.substr(0, static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// Follows the links by hand, so that a link to a file not yet there still
// leads to the file to create.
SaveTarget ResolveTarget(const std::string& path, const std::string& name) {
  SaveTarget t;
  t.path = path;
  for (int hops = 0;; ++hops) {
    if (sys::Lstat(t.path.c_str(), &t.st) != 0) {
      if (errno == ENOENT) return t;
      throw FileError(errno, name);
    }
    if (!S_ISLNK(t.st.st_mode)) {
      t.exists = true;
      return t;
    }
    if (hops >= 40) throw FileError(ELOOP, name);
    const std::string link = ReadLink(t.path, name);
    t.path = !link.empty() && link.front() == '/' ? link : DirName(t.path) + "/" + link;
  }
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void SetMode(int fd, mode_t mode, const std::string& name) {
  if (sys::Fchmod(fd, mode, name) != 0) {
    // A file system without permission bits (a FAT stick) refuses the call.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) throw FileError(errno, name);
  }
}

void GiveOldFilesMode(int fd, const SaveTarget& t, const std::string& name) {
  mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
  if (t.exists) {
    mode = t.st.st_mode & 07777;
    if (t.st.st_uid != ::geteuid() || t.st.st_gid != ::getegid()) {
      if (sys::Fchown(fd, t.st.st_uid, t.st.st_gid, name) != 0) {
        // Only the owner's own files can be given away; the new one stays ours.
      }
    }
  }
  SetMode(fd, mode, name);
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

// The folder refuses new files but the file itself may be writable: the new
// bytes go over the old ones in one write, padded with zero bytes to the old
// length, and are flushed; only then is the file cut to its new length, and
// flushed again. A power cut leaves the old bytes, the new ones padded, or
// the new ones, as long as the disk keeps that one write whole. Overwriting
// the blocks the file already has keeps a full disk from striking half-way;
// when a step fails all the same, the old bytes are put back (if the file
// could be read), so that a failed save leaves the old file.
void WriteInPlace(const std::string& path, std::string_view bytes, const std::string& name) {
  bool canRead = true;
  int fd = OpenWithoutBlocking(path, O_RDWR | O_NOFOLLOW);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    canRead = false;
    fd = OpenWithoutBlocking(path, O_WRONLY | O_NOFOLLOW);
  }
  if (fd < 0) throw FileError(errno, name);
  const struct stat st = StatRegularFile(fd, name);
  const auto oldSize = static_cast<std::size_t>(st.st_size);
  try {
    std::string old;
    if (canRead) {
      old.resize(oldSize);
      old.resize(ReadAt(fd, old.data(), old.size(), 0, name));
    }
    try {
      std::string padded(bytes);
      if (padded.size() < oldSize) padded.resize(oldSize, '\0');
      WriteAt(fd, padded.data(), padded.size(), 0, name);
      SyncFile(fd, name);
      if (bytes.size() < oldSize) {
        CutTo(fd, bytes.size(), name);
        SyncFile(fd, name);
      }
    } catch (const FileError&) {
      try {
        if (canRead) {
          WriteAt(fd, old.data(), old.size(), 0, name);
          CutTo(fd, old.size(), name);
          SyncFile(fd, name);
        }
      } catch (const FileError&) {
        // The first failure is the one to report.
      }
      throw;
    }
  } catch (...) {
    sys::Close(fd, name);
    throw;
  }
  CloseChecked(fd, name);
}

// A new temporary file beside path: its descriptor, or -1 with errno set.
int MakeTemporaryBeside(const std::string& path, std::string& temp) {
  temp = DirName(path) + "/" + BaseName(path) + ".XXXXXX";
  return sys::Mkstemp(temp.data());
}

// Fills the temporary file fd with bytes, gives it its mode, flushes and
// closes it, then moves it to path (over an old file, or only where none
// is); the temporary file is removed on any failure.
template <typename GiveMode>
void MoveIntoPlace(int fd, const std::string& temp, const std::string& path, std::string_view bytes,
                   const std::string& name, GiveMode giveMode, bool replace) {
  try {
    WriteAll(fd, bytes.data(), bytes.size(), name);
    giveMode(fd);
    SyncFile(fd, name);
  } catch (...) {
    sys::Close(fd, name);
    sys::Unlink(temp.c_str());
    throw;
  }
  if (sys::Close(fd, name) != 0 && errno != EINTR) {
    const int err = errno;
    sys::Unlink(temp.c_str());
    throw FileError(err, name);
  }
  const int moved = replace ? sys::Rename(temp.c_str(), path.c_str()) : sys::RenameNoReplace(temp.c_str(), path.c_str());
  if (moved != 0) {
    const int err = errno;
    sys::Unlink(temp.c_str());
    throw FileError(err, name);
  }
  SyncFolderOf(path);
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& name,
                 WhenFolderRefuses whenRefused) {
  const SaveTarget target = ResolveTarget(path, name);
  if (target.exists && S_ISDIR(target.st.st_mode)) throw FileError(EISDIR, name);
  if (target.exists && !S_ISREG(target.st.st_mode)) throw FileError(kErrorNotRegular, name);

  std::string temp;
  const int fd = MakeTemporaryBeside(target.path, temp);
  if (fd < 0) {
    const int err = errno;
    if (whenRefused == WhenFolderRefuses::kWriteInPlace && target.exists &&
        (err == EACCES || err == EPERM || err == EROFS)) {
      WriteInPlace(target.path, bytes, name);
      return;
    }
    throw FileError(err, name);
  }
  MoveIntoPlace(
      fd, temp, target.path, bytes, name, [&](int file) { GiveOldFilesMode(file, target, name); }, true);
}

void CreateFileSafely(const std::string& path, std::string_view bytes, const std::string& name, mode_t mode) {
  std::string temp;
  const int fd = MakeTemporaryBeside(path, temp);
  if (fd < 0) throw FileError(errno, name);
  MoveIntoPlace(
      fd, temp, path, bytes, name, [&](int file) { SetMode(file, mode, name); }, false);
}

}  // namespace koredit
