/*
 * Passes koredit's file calls to Linux system calls, handing errno back to the caller; the int and
 * ssize_t functions report failure as -1. Files are named by descriptor, or by a name relative to
 * an open folder's descriptor. KeepProperties and KeepModifiedTime make a new file resemble an old
 * one, and the rename and link calls then work within a single folder. No state is kept here, but
 * EnterFolder changes the whole process's current folder, from which relative paths and AT_FDCWD
 * resolve.
 */
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fileio/native_calls.h"

namespace koredit::native {
namespace {

// The most an attribute list, and an attribute's value, may hold on Linux.
constexpr std::size_t kAttributeMost = 65536;

bool IsUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

// Permission bits only: a set-ID or sticky bit is never carried onto a
// file koredit writes. A file system without permission bits (a FAT stick)
// refuses the call.
int KeepMode(const struct stat& old, int to) {
  // The mask turns 04755 into 0755, for instance. EPERM also covers a file just given to another
  // owner, whose mode an ordinary user may no longer change.
  if (::fchmod(to, old.st_mode & 0777) == 0 || errno == EPERM || IsUnsupported(errno)) return 0;
  return -1;
}

// The extended attributes of from (the ACL is one of them) onto to; an
// attribute the new file may not be given (another namespace's, one the
// user may not set) is passed over, as are file capabilities, which are
// privileges as the set-ID bits are.
int KeepExtendedAttributes(int from, int to) {
  std::vector<char> list(kAttributeMost);
  const ssize_t listed = ::flistxattr(from, list.data(), list.size());
  if (listed < 0) return IsUnsupported(errno) ? 0 : -1;
  std::vector<char> value(kAttributeMost);
  // The list is names laid end to end, each closed by a zero byte: "user.a" and "user.bc" make
  // listed 15, and at goes 0, 7, 15.
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const std::string attribute(list.data() + at);
    at += attribute.size() + 1;
    if (attribute.empty() || attribute == "security.capability") continue;
    const ssize_t size = ::fgetxattr(from, attribute.c_str(), value.data(), value.size());
    if (size < 0) {
      // ENODATA means the attribute was removed after the list was taken.
      if (errno == ENODATA || IsUnsupported(errno)) continue;
      return -1;
    }
    if (::fsetxattr(to, attribute.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
      if (errno == EPERM || errno == EACCES || IsUnsupported(errno)) continue;
      return -1;
    }
  }
  return 0;
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int Openat(int folder, const char* path, int flags, mode_t mode) { return ::openat(folder, path, flags, mode); }
int Close(int fd) { return ::close(fd); }
// A read or write may do less than asked or stop with EINTR; neither is retried here, so callers
// must loop.
ssize_t Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset) { return ::pread(fd, buffer, size, offset); }
ssize_t Write(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) { return ::pwrite(fd, buffer, size, offset); }
int Fsync(int fd) { return ::fsync(fd); }
int Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int Fstat(int fd, FileStatus* st) { return ::fstat(fd, st); }
int Stat(const char* path, FileStatus* st) { return ::stat(path, st); }
int Fstatat(int folder, const char* path, FileStatus* st, int flags) { return ::fstatat(folder, path, st, flags); }
int Fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
int Flock(int fd, int operation) { return ::flock(fd, operation); }
int Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

// A refused fchown is no failure: it only leaves ownerGiven false. Both ids must match for the
// call to be skipped; with the same user but group 50 against 100, fchown is tried and succeeds if
// the user belongs to group 50. If either fstat fails, ownerGiven is left unset.
int KeepProperties(int from, int to, bool& ownerGiven) {
  struct stat old {};
  struct stat made {};
  if (::fstat(from, &old) != 0 || ::fstat(to, &made) != 0) return -1;
  // Only the owner's own files can be given away.
  ownerGiven = (old.st_uid == made.st_uid && old.st_gid == made.st_gid) || ::fchown(to, old.st_uid, old.st_gid) == 0;
  if (KeepMode(old, to) != 0) return -1;
  return KeepExtendedAttributes(from, to);
}

int KeepModifiedTime(int from, int to) {
  struct stat old {};
  if (::fstat(from, &old) != 0) return -1;
  // The first entry is the access time, left alone; the second is the modified time, to the
  // nanosecond. Any later write to the new file would move it again, so this belongs after the
  // last one.
  const struct timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
  return ::futimens(to, times);
}

// The owner is the user id in decimal, the form ProcessUser gives, so the two can be compared as
// strings.
int OwnerOf(int fd, std::string& owner) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  owner = std::to_string(st.st_uid);
  return 0;
}

std::string ProcessUser() { return std::to_string(::geteuid()); }
std::string OwnerName(const std::string& owner) { return "uid " + owner; }
bool IsSuperuser(const std::string& owner) { return owner == "0"; }

int Renameat(int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); }

// Takes over held and closes it whether or not the rename worked, so the caller must not use or
// close it afterwards. It stays open until the rename is done.
int RenameatOverHeld(int folder, const char* from, const char* to, int held) {
  const int rc = ::renameat(folder, from, folder, to);
  // close may overwrite errno, which must still tell why the rename failed.
  const int err = errno;
  ::close(held);
  errno = err;
  return rc;
}

int RenameatNoReplace(int folder, const char* from, const char* to) {
  // The kernel checks and renames in one step, failing with EEXIST if the new name is taken; a
  // separate check would leave a gap.
  return ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
}

int Linkat(int folder, const char* from, const char* to) { return ::linkat(folder, from, folder, to, 0); }

FolderListing* Opendirat(int folder) {
  // Opening "." anew gives the listing its own read position, which a duplicated descriptor would
  // share with folder. On success fdopendir owns fd, and Closedir closes it.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return listing;
}

// Null means either the end or an error, so a caller telling them apart must clear errno first.
FolderEntry* Readdir(FolderListing* folder) { return ::readdir(folder); }
void Closedir(FolderListing* folder) { ::closedir(folder); }
// With no flags, a folder is refused rather than removed.
int Unlinkat(int folder, const char* path) { return ::unlinkat(folder, path, 0); }
int Mkdirat(int folder, const char* path, mode_t mode) { return ::mkdirat(folder, path, mode); }

// An unset variable gives nullopt, one set to nothing an empty string.
std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HomeOfProcessUser() {
  const passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0') return std::nullopt;
  // Copied because getpwuid's result may be overwritten by the next lookup.
  return std::string(user->pw_dir);
}
// AT_EACCESS checks with the effective ids, as an open would, instead of the real ones.
int Faccessat(int folder, const char* path, int mode) { return ::faccessat(folder, path, mode, AT_EACCESS); }

ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size) {
  return ::readlinkat(folder, path, buffer, size);
}

// The empty path reads the link fd itself stands for, so fd must have been opened with O_PATH and
// O_NOFOLLOW.
ssize_t ReadLinkOf(int fd, char* buffer, std::size_t size) { return ::readlinkat(fd, "", buffer, size); }

bool OnPseudoFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case 0x62656570:  // configfs
      return true;
    default:
      return false;
  }
}

mode_t CreationMask() {
  // umask can only be read by setting it, so the old mask is put straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The copy shares its file position and flock lock with fd, unlike one from Reopen.
int Duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int Reopen(int fd, int flags) {
  // Opening through /proc reaches the same file even after it was renamed or removed, with a fresh
  // position and the access flags ask for.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), flags);
}

bool RandomBytes(void* buffer, std::size_t size) {
  // Without waiting for the kernel's generator to be ready; a short answer counts as failure, and
  // the buffer must then not be used.
  return ::getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

int CurrentFolder(std::string& path) {
  std::string here(4096, '\0');
  while (::getcwd(here.data(), here.size()) == nullptr) {
    if (errno != ERANGE) return -1;
    // ERANGE means the path did not fit, so the buffer goes from 4096 to 8192 and on.
    here.resize(here.size() * 2);
  }
  // Cuts off the unused zero bytes after the path.
  here.resize(std::strlen(here.c_str()));
  path = std::move(here);
  return 0;
}

int EnterFolder(const char* path) { return ::chdir(path); }

ssize_t ProgramPath(char* buffer, std::size_t size) { return ::readlink("/proc/self/exe", buffer, size); }

// As with the other link reads, the result has no closing zero byte and is cut silently at size.
// For a removed file Linux adds " (deleted)" to the path.
ssize_t OpenFilePath(int fd, char* buffer, std::size_t size) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::readlink(self.c_str(), buffer, size);
}

}  // namespace koredit::native
