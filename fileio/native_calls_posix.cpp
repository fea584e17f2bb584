/*
 * Hands each call to the Linux system call behind it, so results and errno reach the caller as the
 * kernel left them, short reads and writes included. Most functions are stateless one-liners; the
 * longer ones build a /proc path, retry with a larger buffer or keep errno across cleanup.
 * Descriptors are plain kernel ones, owned by the caller until Close, and a listing from Opendirat
 * goes to Readdir and ends with Closedir.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "fileio/native_calls.h"

namespace koredit::native {

int Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int Openat(int folder, const char* path, int flags, mode_t mode) { return ::openat(folder, path, flags, mode); }
int Close(int fd) { return ::close(fd); }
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
int Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int Renameat(int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); }

int RenameatNoReplace(int folder, const char* from, const char* to) {
  const int rc = ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
  return rc != 0 && (errno == EINVAL || errno == ENOSYS) ? ::renameat(folder, from, folder, to) : rc;
}

FolderListing* Opendirat(int folder) {
  // Opening "." anew gives the listing its own read position, and Closedir then closes this
  // descriptor, not the caller's.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    // close may overwrite errno, and the caller needs fdopendir's reason.
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return listing;
}

// Null means the end or an error; errno tells them apart only if the caller zeroed it first.
FolderEntry* Readdir(FolderListing* folder) { return ::readdir(folder); }
void Closedir(FolderListing* folder) { ::closedir(folder); }
int Unlinkat(int folder, const char* path) { return ::unlinkat(folder, path, 0); }
// AT_EACCESS checks the effective ids, which open uses, instead of the real ones.
int Faccessat(int folder, const char* path, int mode) { return ::faccessat(folder, path, mode, AT_EACCESS); }

// The result is not NUL-terminated, and a longer target is cut to size without an error.
ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size) {
  return ::readlinkat(folder, path, buffer, size);
}

ssize_t Flistxattr(int fd, char* list, std::size_t size) { return ::flistxattr(fd, list, size); }

ssize_t Fgetxattr(int fd, const char* attribute, void* value, std::size_t size) {
  return ::fgetxattr(fd, attribute, value, size);
}

int Fsetxattr(int fd, const char* attribute, const void* value, std::size_t size) {
  return ::fsetxattr(fd, attribute, value, size, 0);
}

uid_t EffectiveUserId() { return ::geteuid(); }
gid_t EffectiveGroupId() { return ::getegid(); }

mode_t CreationMask() {
  // The mask can be read only by setting it, so it is put back at once; it belongs to the whole
  // process.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The copy shares the file position and flock lock with fd; Reopen gives separate ones.
int Duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int Reopen(int fd, int flags) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), flags);
}

bool RandomBytes(void* buffer, std::size_t size) {
  // GRND_NONBLOCK fails instead of waiting for the entropy pool; a partial fill also counts as
  // failure.
  return ::getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

int CurrentFolder(std::string& path) {
  std::string here(4096, '\0');
  while (::getcwd(here.data(), here.size()) == nullptr) {
    // Only a short buffer is retried, 4096 bytes then 8192; other errors leave path untouched.
    if (errno != ERANGE) return -1;
    here.resize(here.size() * 2);
  }
  here.resize(std::strlen(here.c_str()));
  path = std::move(here);
  return 0;
}

int EnterFolder(const char* path) { return ::chdir(path); }

ssize_t ProgramPath(char* buffer, std::size_t size) { return ::readlink("/proc/self/exe", buffer, size); }

ssize_t OpenFilePath(int fd, char* buffer, std::size_t size) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::readlink(self.c_str(), buffer, size);
}

}  // namespace koredit::native
