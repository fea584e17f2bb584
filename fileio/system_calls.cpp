#include "fileio/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace koredit {
namespace {

FileCallHook* gHook = nullptr;

// Runs one call under the hook: a fault fails it with errno set and
// failValue returned; otherwise make(storeAtMost) makes it. errno as the
// call left it survives the after-hook.
std::int64_t ResultValue(long long result) { return result; }
std::int64_t ResultValue(const void* result) { return result == nullptr ? -1 : 0; }

template <typename Result, typename Make>
Result Hooked(FileCall call, Result failValue, Make make) {
  FileCallFault fault;
  if (gHook->before) fault = gHook->before(call);
  Result result;
  int err;
  if (fault.error != 0) {
    result = failValue;
    err = fault.error;
  } else {
    errno = 0;
    result = make(fault.storeAtMost);
    err = errno;
  }
  call.result = ResultValue(result);
  if (gHook->after) gHook->after(call);
  errno = err;
  return result;
}

// Fills the six X at the end of pattern with letters and digits, from the
// system's random source, or from the clock and the process when it has
// none to give.
void FillUniqueEnd(char* pattern) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  unsigned char noise[6];
  if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15u);
    for (unsigned char& b : noise) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  char* end = pattern + std::strlen(pattern);
  for (int i = 0; i < 6; ++i) end[i - 6] = kLetters[noise[i] % (sizeof kLetters - 1)];
}

int MakeUniqueFile(int folder, char* pattern) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    FillUniqueEnd(pattern);
    const int fd = ::openat(folder, pattern, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

const char* FileCallName(FileCallKind kind) {
  switch (kind) {
    case FileCallKind::kOpen: return "open";
    case FileCallKind::kRead: return "read";
    case FileCallKind::kPread: return "pread";
    case FileCallKind::kPwrite: return "pwrite";
    case FileCallKind::kWrite: return "write";
    case FileCallKind::kFsync: return "fsync";
    case FileCallKind::kFstat: return "fstat";
    case FileCallKind::kStat: return "stat";
    case FileCallKind::kLstat: return "lstat";
    case FileCallKind::kFcntl: return "fcntl";
    case FileCallKind::kFlock: return "flock";
    case FileCallKind::kClose: return "close";
    case FileCallKind::kMkstemp: return "mkstemp";
    case FileCallKind::kRename: return "rename";
    case FileCallKind::kUnlink: return "unlink";
    case FileCallKind::kReadlink: return "readlink";
    case FileCallKind::kFchmod: return "fchmod";
    case FileCallKind::kFchown: return "fchown";
    case FileCallKind::kFtruncate: return "ftruncate";
    case FileCallKind::kOpendir: return "opendir";
    case FileCallKind::kReaddir: return "readdir";
    case FileCallKind::kListXattr: return "flistxattr";
    case FileCallKind::kGetXattr: return "fgetxattr";
    case FileCallKind::kSetXattr: return "fsetxattr";
    case FileCallKind::kAccess: return "faccessat";
  }
  return "?";
}

bool StoresBytes(FileCallKind kind) { return kind == FileCallKind::kWrite || kind == FileCallKind::kPwrite; }

FileCallHook* SetFileCallHook(FileCallHook* hook) {
  FileCallHook* previous = gHook;
  gHook = hook;
  return previous;
}

namespace sys {

int Open(const char* path, int flags, mode_t mode) {
  if (gHook == nullptr) return ::open(path, flags, mode);
  return Hooked({.kind = FileCallKind::kOpen, .file = path, .offset = flags}, -1, [&](std::size_t) { return ::open(path, flags, mode); });
}

int Openat(int folder, const char* path, int flags, mode_t mode) {
  if (gHook == nullptr) return ::openat(folder, path, flags, mode);
  return Hooked({.kind = FileCallKind::kOpen, .file = path, .folder = folder, .offset = flags}, -1,
                [&](std::size_t) { return ::openat(folder, path, flags, mode); });
}

int Mkstempat(int folder, char* pattern, std::string_view standsFor) {
  if (gHook == nullptr) return MakeUniqueFile(folder, pattern);
  return Hooked({.kind = FileCallKind::kMkstemp, .file = pattern, .folder = folder, .from = standsFor}, -1,
                [&](std::size_t) { return MakeUniqueFile(folder, pattern); });
}

int Close(int fd, std::string_view file) {
  if (gHook == nullptr) return ::close(fd);
  // A close that fails still releases the descriptor, as the system's does.
  FileCall call{.kind = FileCallKind::kClose, .file = file, .fd = fd};
  FileCallFault fault;
  if (gHook->before) fault = gHook->before(call);
  errno = 0;
  int result = ::close(fd);
  int err = errno;
  if (fault.error != 0) {
    result = -1;
    err = fault.error;
  }
  call.result = result;
  if (gHook->after) gHook->after(call);
  errno = err;
  return result;
}

ssize_t Read(int fd, void* buffer, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return ::read(fd, buffer, size);
  return Hooked({.kind = FileCallKind::kRead, .file = file, .size = size, .fd = fd}, ssize_t{-1}, [&](std::size_t) { return ::read(fd, buffer, size); });
}

ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset, std::string_view file) {
  if (gHook == nullptr) return ::pread(fd, buffer, size, offset);
  return Hooked({.kind = FileCallKind::kPread, .file = file, .size = size, .fd = fd, .offset = offset}, ssize_t{-1},
                [&](std::size_t) { return ::pread(fd, buffer, size, offset); });
}

ssize_t Write(int fd, const void* buffer, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return ::write(fd, buffer, size);
  return Hooked({.kind = FileCallKind::kWrite, .file = file, .size = size, .fd = fd, .bytes = buffer}, ssize_t{-1},
                [&](std::size_t most) { return ::write(fd, buffer, std::min(size, most)); });
}

ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset, std::string_view file) {
  if (gHook == nullptr) return ::pwrite(fd, buffer, size, offset);
  return Hooked({.kind = FileCallKind::kPwrite, .file = file, .size = size, .fd = fd, .bytes = buffer, .offset = offset},
                ssize_t{-1},
                [&](std::size_t most) { return ::pwrite(fd, buffer, std::min(size, most), offset); });
}

int Fsync(int fd, std::string_view file) {
  if (gHook == nullptr) return ::fsync(fd);
  return Hooked({.kind = FileCallKind::kFsync, .file = file, .fd = fd}, -1, [&](std::size_t) { return ::fsync(fd); });
}

int Ftruncate(int fd, off_t length, std::string_view file) {
  if (gHook == nullptr) return ::ftruncate(fd, length);
  return Hooked({.kind = FileCallKind::kFtruncate, .file = file, .fd = fd, .offset = length}, -1, [&](std::size_t) { return ::ftruncate(fd, length); });
}

int Fstat(int fd, struct stat* st, std::string_view file) {
  if (gHook == nullptr) return ::fstat(fd, st);
  return Hooked({.kind = FileCallKind::kFstat, .file = file, .fd = fd}, -1, [&](std::size_t) { return ::fstat(fd, st); });
}

int Stat(const char* path, struct stat* st) {
  if (gHook == nullptr) return ::stat(path, st);
  return Hooked({.kind = FileCallKind::kStat, .file = path}, -1, [&](std::size_t) { return ::stat(path, st); });
}

int Fstatat(int folder, const char* path, struct stat* st, int flags) {
  if (gHook == nullptr) return ::fstatat(folder, path, st, flags);
  const FileCallKind kind = (flags & AT_SYMLINK_NOFOLLOW) != 0 ? FileCallKind::kLstat : FileCallKind::kStat;
  return Hooked({.kind = kind, .file = path, .folder = folder}, -1, [&](std::size_t) { return ::fstatat(folder, path, st, flags); });
}

int Fcntl(int fd, int command, int argument, std::string_view file) {
  if (gHook == nullptr) return ::fcntl(fd, command, argument);
  return Hooked({.kind = FileCallKind::kFcntl, .file = file, .fd = fd}, -1, [&](std::size_t) { return ::fcntl(fd, command, argument); });
}

int Flock(int fd, int operation, std::string_view file) {
  if (gHook == nullptr) return ::flock(fd, operation);
  return Hooked({.kind = FileCallKind::kFlock, .file = file, .fd = fd}, -1, [&](std::size_t) { return ::flock(fd, operation); });
}

int Fchmod(int fd, mode_t mode, std::string_view file) {
  if (gHook == nullptr) return ::fchmod(fd, mode);
  return Hooked({.kind = FileCallKind::kFchmod, .file = file, .fd = fd, .offset = mode}, -1, [&](std::size_t) { return ::fchmod(fd, mode); });
}

int Fchown(int fd, uid_t owner, gid_t group, std::string_view file) {
  if (gHook == nullptr) return ::fchown(fd, owner, group);
  return Hooked({.kind = FileCallKind::kFchown, .file = file, .fd = fd}, -1, [&](std::size_t) { return ::fchown(fd, owner, group); });
}

int Renameat(int folder, const char* from, const char* to) {
  if (gHook == nullptr) return ::renameat(folder, from, folder, to);
  return Hooked({.kind = FileCallKind::kRename, .file = to, .folder = folder, .from = from}, -1,
                [&](std::size_t) { return ::renameat(folder, from, folder, to); });
}

int RenameatNoReplace(int folder, const char* from, const char* to) {
  const auto rename = [&](std::size_t) {
    const int rc = ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
    return rc != 0 && (errno == EINVAL || errno == ENOSYS) ? ::renameat(folder, from, folder, to) : rc;
  };
  if (gHook == nullptr) return rename(0);
  return Hooked({.kind = FileCallKind::kRename, .file = to, .folder = folder, .from = from}, -1, rename);
}

DIR* Opendirat(int folder) {
  const auto open = [&](std::size_t) -> DIR* {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
      const int err = errno;
      ::close(fd);
      errno = err;
    }
    return listing;
  };
  if (gHook == nullptr) return open(0);
  return Hooked({.kind = FileCallKind::kOpendir, .file = ".", .folder = folder}, static_cast<DIR*>(nullptr), open);
}

dirent* Readdir(DIR* folder, std::string_view path) {
  errno = 0;
  if (gHook == nullptr) return ::readdir(folder);
  return Hooked({.kind = FileCallKind::kReaddir, .file = path}, static_cast<dirent*>(nullptr), [&](std::size_t) { return ::readdir(folder); });
}

void Closedir(DIR* folder) { ::closedir(folder); }

int Unlinkat(int folder, const char* path) {
  if (gHook == nullptr) return ::unlinkat(folder, path, 0);
  return Hooked({.kind = FileCallKind::kUnlink, .file = path, .folder = folder}, -1, [&](std::size_t) { return ::unlinkat(folder, path, 0); });
}

int Faccessat(int folder, const char* path, int mode) {
  const int flags = AT_EACCESS;
  if (gHook == nullptr) return ::faccessat(folder, path, mode, flags);
  return Hooked({.kind = FileCallKind::kAccess, .file = path, .folder = folder, .offset = mode}, -1,
                [&](std::size_t) { return ::faccessat(folder, path, mode, flags); });
}

ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size) {
  if (gHook == nullptr) return ::readlinkat(folder, path, buffer, size);
  return Hooked({.kind = FileCallKind::kReadlink, .file = path, .folder = folder}, ssize_t{-1},
                [&](std::size_t) { return ::readlinkat(folder, path, buffer, size); });
}

ssize_t Flistxattr(int fd, char* list, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return ::flistxattr(fd, list, size);
  return Hooked({.kind = FileCallKind::kListXattr, .file = file, .size = size, .fd = fd}, ssize_t{-1}, [&](std::size_t) { return ::flistxattr(fd, list, size); });
}

ssize_t Fgetxattr(int fd, const char* attribute, void* value, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return ::fgetxattr(fd, attribute, value, size);
  return Hooked({.kind = FileCallKind::kGetXattr, .file = file, .size = size, .fd = fd}, ssize_t{-1},
                [&](std::size_t) { return ::fgetxattr(fd, attribute, value, size); });
}

int Fsetxattr(int fd, const char* attribute, const void* value, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return ::fsetxattr(fd, attribute, value, size, 0);
  return Hooked({.kind = FileCallKind::kSetXattr, .file = file, .size = size, .fd = fd, .bytes = value}, -1,
                [&](std::size_t) { return ::fsetxattr(fd, attribute, value, size, 0); });
}

}  // namespace sys
}  // namespace koredit
