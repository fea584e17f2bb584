/*
 * Passes each file call of the program on to its native:: counterpart, straight when no hook is
 * installed and otherwise through a template that asks the hook first, makes or skips the call,
 * and reports the result. The wrappers share one global hook pointer, tested at each call, and
 * describe themselves to it in a FileCall, whose fields carry different things for different
 * kinds. Closing a file and asking for its owner follow the same path by hand, because a fault
 * means something else there. Two operations are built here from simpler ones: making a file of a
 * unique name, and renaming without replacing. Callers branch on errno, so it is carried past the
 * hook unchanged.
 */
#include "fileio/system_calls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "fileio/native_calls.h"

namespace koredit {
namespace {

// Not owned and not guarded by a lock: whoever installs a hook keeps it alive until another is
// set, and sets it while no other thread is in a wrapper.
FileCallHook* gHook = nullptr;

std::int64_t ResultValue(long long result) { return result; }
// A null from Readdir at the end of a folder is reported as -1 too, although it is no failure.
std::int64_t ResultValue(const void* result) { return result == nullptr ? -1 : 0; }

// Runs one call under the hook: a fault fails it with errno set and
// failValue returned, after onFault did what a call that is not made must
// still do; otherwise make(storeAtMost) makes it. errno as the call left
// it survives the after-hook.
template <typename Result, typename Make, typename OnFault = void (*)()>
Result Hooked(FileCall call, Result failValue, Make make, OnFault onFault = [] {}) {
  // A default fault (error 0, no limit on the bytes) lets the call through unchanged, so a hook
  // without a before function only watches.
  FileCallFault fault;
  if (gHook->before) fault = gHook->before(call);
  Result result;
  int err;
  if (fault.error != 0) {
    // Skipping the call also skips its side effects; RenameatOverHeld uses this to close the
    // descriptor that the call would have closed.
    onFault();
    result = failValue;
    err = fault.error;
  } else {
    // Cleared so that an errno left by earlier work, or by the before-hook, is not taken for this
    // call's; Readdir's callers tell the end from a failure by it.
    errno = 0;
    result = make(fault.storeAtMost);
    err = errno;
  }
  call.result = ResultValue(result);
  // gHook is read again here, after the call, so a hook must stay installed until the call it saw
  // begin is over.
  if (gHook->after) gHook->after(call);
  // The after-hook may make system calls of its own, and RenameatNoReplace chooses its next step
  // by this value. An injected error also reaches errno only here.
  errno = err;
  return result;
}

// Fills the six X at the end of pattern with letters and digits, from the
// system's random source, or from the clock when it has none to give.
void FillUniqueEnd(char* pattern) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Makes the seeds of two calls within one clock tick differ: the first use multiplies by 1, the
  // next by 2.
  static unsigned counter = 0;
  unsigned char noise[6];
  if (!native::RandomBytes(noise, sizeof noise)) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::uint64_t x = static_cast<std::uint64_t>(now) ^ (++counter * 0x9E3779B97F4A7C15u);
    for (unsigned char& b : noise) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      // The top byte is taken because the low bits of such a multiply-and-add generator repeat
      // after short periods.
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  // Points at the closing zero byte, so end[-6] to end[-1] are the characters replaced; pattern
  // must have at least six. They are overwritten whatever they hold, which lets a retry reuse the
  // same buffer.
  char* end = pattern + std::strlen(pattern);
  // The alphabet has 62 characters once its zero byte is left out: a noise byte of 250 gives 250 %
  // 62 = 2, the letter C.
  for (int i = 0; i < 6; ++i) end[i - 6] = kLetters[noise[i] % (sizeof kLetters - 1)];
}

// Tries up to 100 names and leaves the one it made in pattern. Only a name already taken is worth
// another try; another error is returned at once, and after the last try errno is still EEXIST.
int MakeUniqueFile(int folder, char* pattern) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    FillUniqueEnd(pattern);
    // O_EXCL makes the test for an existing name and the creation one step, and a link at the name
    // counts as existing. Mode 0600 keeps other users out until the caller gives the file its
    // final mode.
    const int fd = native::Openat(folder, pattern, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
    case FileCallKind::kKeepProperties: return "keep-properties";
    case FileCallKind::kKeepTime: return "keep-time";
    case FileCallKind::kOwner: return "owner";
    case FileCallKind::kFtruncate: return "ftruncate";
    case FileCallKind::kOpendir: return "opendir";
    case FileCallKind::kReaddir: return "readdir";
    case FileCallKind::kAccess: return "faccessat";
    case FileCallKind::kMkdir: return "mkdir";
    case FileCallKind::kLink: return "link";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
  // warn when a new kind lacks a name.
  return "?";
}

bool StoresBytes(FileCallKind kind) { return kind == FileCallKind::kWrite || kind == FileCallKind::kPwrite; }

// The previous hook is returned so that a caller can put it back when done; hooks are not chained,
// and the one replaced sees no calls meanwhile.
FileCallHook* SetFileCallHook(FileCallHook* hook) {
  FileCallHook* previous = gHook;
  gHook = hook;
  return previous;
}

namespace sys {

int Open(const char* path, int flags, mode_t mode) {
  if (gHook == nullptr) return native::Open(path, flags, mode);
  // The flags travel in offset; the mode is not reported.
  return Hooked({.kind = FileCallKind::kOpen, .file = path, .offset = flags}, -1, [&](std::size_t) { return native::Open(path, flags, mode); });
}

int Openat(int folder, const char* path, int flags, mode_t mode) {
  if (gHook == nullptr) return native::Openat(folder, path, flags, mode);
  return Hooked({.kind = FileCallKind::kOpen, .file = path, .folder = folder, .offset = flags}, -1,
                [&](std::size_t) { return native::Openat(folder, path, flags, mode); });
}

int Reopen(int fd, int flags, std::string_view file) {
  if (gHook == nullptr) return native::Reopen(fd, flags);
  return Hooked({.kind = FileCallKind::kOpen, .file = file, .fd = fd, .offset = flags}, -1,
                [&](std::size_t) { return native::Reopen(fd, flags); });
}

// One reported call, however many names are tried, since the opens inside go straight to native::.
// The view in file looks into the caller's buffer, which is filled in place: the before-hook sees
// the pattern as passed in, the after-hook the name last tried.
int Mkstempat(int folder, char* pattern, std::string_view standsFor) {
  if (gHook == nullptr) return MakeUniqueFile(folder, pattern);
  return Hooked({.kind = FileCallKind::kMkstemp, .file = pattern, .folder = folder, .from = standsFor}, -1,
                [&](std::size_t) { return MakeUniqueFile(folder, pattern); });
}

int Close(int fd, std::string_view file) {
  if (gHook == nullptr) return native::Close(fd);
  // A close that fails still releases the descriptor, as the system's does.
  FileCall call{.kind = FileCallKind::kClose, .file = file, .fd = fd};
  FileCallFault fault;
  if (gHook->before) fault = gHook->before(call);
  errno = 0;
  // Made before the fault is acted on, unlike in Hooked: skipping it would leak the descriptor and
  // keep its lock held. The fault then only changes what the caller is told.
  int result = native::Close(fd);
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
  if (gHook == nullptr) return native::Read(fd, buffer, size);
  // A hook can fail a read but not shorten it: storeAtMost is ignored here, as everywhere but in
  // Write and Pwrite.
  return Hooked({.kind = FileCallKind::kRead, .file = file, .size = size, .fd = fd}, ssize_t{-1}, [&](std::size_t) { return native::Read(fd, buffer, size); });
}

ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset, std::string_view file) {
  if (gHook == nullptr) return native::Pread(fd, buffer, size, offset);
  return Hooked({.kind = FileCallKind::kPread, .file = file, .size = size, .fd = fd, .offset = offset}, ssize_t{-1},
                [&](std::size_t) { return native::Pread(fd, buffer, size, offset); });
}

ssize_t Write(int fd, const void* buffer, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return native::Write(fd, buffer, size);
  // With size 4096 and a limit of 100, 100 bytes are written and 100 is returned, a short write
  // the caller has to continue, while the hook still sees size 4096. The default limit is the
  // largest size_t, so the minimum is then size itself.
  return Hooked({.kind = FileCallKind::kWrite, .file = file, .size = size, .fd = fd, .bytes = buffer}, ssize_t{-1},
                [&](std::size_t most) { return native::Write(fd, buffer, std::min(size, most)); });
}

ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset, std::string_view file) {
  if (gHook == nullptr) return native::Pwrite(fd, buffer, size, offset);
  return Hooked({.kind = FileCallKind::kPwrite, .file = file, .size = size, .fd = fd, .bytes = buffer, .offset = offset},
                ssize_t{-1},
                [&](std::size_t most) { return native::Pwrite(fd, buffer, std::min(size, most), offset); });
}

int Fsync(int fd, std::string_view file) {
  if (gHook == nullptr) return native::Fsync(fd);
  return Hooked({.kind = FileCallKind::kFsync, .file = file, .fd = fd}, -1, [&](std::size_t) { return native::Fsync(fd); });
}

int Ftruncate(int fd, off_t length, std::string_view file) {
  if (gHook == nullptr) return native::Ftruncate(fd, length);
  return Hooked({.kind = FileCallKind::kFtruncate, .file = file, .fd = fd, .offset = length}, -1, [&](std::size_t) { return native::Ftruncate(fd, length); });
}

int Fstat(int fd, FileStatus* st, std::string_view file) {
  if (gHook == nullptr) return native::Fstat(fd, st);
  // When a fault is injected, st is left as it was, so its fields mean something only after a
  // result of 0.
  return Hooked({.kind = FileCallKind::kFstat, .file = file, .fd = fd}, -1, [&](std::size_t) { return native::Fstat(fd, st); });
}

int Stat(const char* path, FileStatus* st) {
  if (gHook == nullptr) return native::Stat(path, st);
  return Hooked({.kind = FileCallKind::kStat, .file = path}, -1, [&](std::size_t) { return native::Stat(path, st); });
}

int Fstatat(int folder, const char* path, FileStatus* st, int flags) {
  if (gHook == nullptr) return native::Fstatat(folder, path, st, flags);
  // The two kinds let a hook fail the look at a link itself apart from the look at what it leads
  // to.
  const FileCallKind kind = (flags & AT_SYMLINK_NOFOLLOW) != 0 ? FileCallKind::kLstat : FileCallKind::kStat;
  return Hooked({.kind = kind, .file = path, .folder = folder}, -1, [&](std::size_t) { return native::Fstatat(folder, path, st, flags); });
}

int Fcntl(int fd, int command, int argument, std::string_view file) {
  if (gHook == nullptr) return native::Fcntl(fd, command, argument);
  // Neither command nor argument is reported, so a hook sees only that an fcntl was made on this
  // file; Flock likewise leaves out its operation.
  return Hooked({.kind = FileCallKind::kFcntl, .file = file, .fd = fd}, -1, [&](std::size_t) { return native::Fcntl(fd, command, argument); });
}

int Flock(int fd, int operation, std::string_view file) {
  if (gHook == nullptr) return native::Flock(fd, operation);
  return Hooked({.kind = FileCallKind::kFlock, .file = file, .fd = fd}, -1, [&](std::size_t) { return native::Flock(fd, operation); });
}

int Fchmod(int fd, mode_t mode, std::string_view file) {
  if (gHook == nullptr) return native::Fchmod(fd, mode);
  return Hooked({.kind = FileCallKind::kFchmod, .file = file, .fd = fd, .offset = mode}, -1, [&](std::size_t) { return native::Fchmod(fd, mode); });
}

int KeepProperties(int from, int to, bool& ownerGiven, std::string_view file) {
  if (gHook == nullptr) return native::KeepProperties(from, to, ownerGiven);
  // The descriptor is the new file's while file names the old one. On an injected failure
  // ownerGiven keeps the value the caller passed in, so it should be set beforehand.
  return Hooked({.kind = FileCallKind::kKeepProperties, .file = file, .fd = to}, -1,
                [&](std::size_t) { return native::KeepProperties(from, to, ownerGiven); });
}

int KeepModifiedTime(int from, int to, std::string_view file) {
  if (gHook == nullptr) return native::KeepModifiedTime(from, to);
  return Hooked({.kind = FileCallKind::kKeepTime, .file = file, .fd = to}, -1,
                [&](std::size_t) { return native::KeepModifiedTime(from, to); });
}

// Written out rather than run through Hooked, which has no way to hand the fault's owner back.
int OwnerOf(int fd, std::string& owner, std::string_view file) {
  if (gHook == nullptr) return native::OwnerOf(fd, owner);
  FileCall call{.kind = FileCallKind::kOwner, .file = file, .fd = fd};
  FileCallFault fault;
  if (gHook->before) fault = gHook->before(call);
  int result = -1;
  int err = fault.error;
  if (fault.error == 0) {
    errno = 0;
    result = native::OwnerOf(fd, owner);
    err = errno;
    if (result == 0 && !fault.owner.empty()) owner = fault.owner;
  }
  call.result = result;
  if (gHook->after) gHook->after(call);
  errno = err;
  return result;
}

int Renameat(int folder, const char* from, const char* to) {
  if (gHook == nullptr) return native::Renameat(folder, from, to);
  return Hooked({.kind = FileCallKind::kRename, .file = to, .folder = folder, .from = from}, -1,
                [&](std::size_t) { return native::Renameat(folder, from, to); });
}

int Linkat(int folder, const char* from, const char* to) {
  if (gHook == nullptr) return native::Linkat(folder, from, to);
  return Hooked({.kind = FileCallKind::kLink, .file = to, .folder = folder, .from = from}, -1,
                [&](std::size_t) { return native::Linkat(folder, from, to); });
}

int RenameatNoReplace(int folder, const char* from, const char* to) {
  // Offset 1 tells this rename from the plain one at the end of the function. An EINVAL or ENOSYS
  // from a hook leads into the fallbacks just as the system's own would.
  const int rc = gHook == nullptr ? native::RenameatNoReplace(folder, from, to)
                                  : Hooked({.kind = FileCallKind::kRename, .file = to, .folder = folder, .offset = 1, .from = from},
                                           -1, [&](std::size_t) { return native::RenameatNoReplace(folder, from, to); });
  if (rc == 0 || (errno != EINVAL && errno != ENOSYS)) return rc;
  // A second name is never made over an existing one.
  if (Linkat(folder, from, to) == 0) {
    // The result is not looked at: to already names the file, so the operation has succeeded.
    // Should the removal fail, from stays as a second name.
    Unlinkat(folder, from);
    return 0;
  }
  // These errors are taken to mean that hard links are not to be had here. Others, EEXIST for a
  // name already there among them, go back to the caller as they are.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return -1;
  FileStatus st{};
  // Looks at the name without following it, so that a link leading nowhere also counts as existing
  // and is not replaced.
  if (Fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  // Only ENOENT shows that the name is free; after another error, such as EACCES, nothing is known
  // about it, and no rename is tried.
  if (errno != ENOENT) return -1;
  return Renameat(folder, from, to);
}

int RenameatOverHeld(int folder, const char* from, const char* to, int held) {
  if (gHook == nullptr) return native::RenameatOverHeld(folder, from, to, held);
  return Hooked({.kind = FileCallKind::kRename, .file = to, .fd = held, .folder = folder, .from = from}, -1, [&](std::size_t) {
    // The native call closes held itself, so the closing below runs only when a fault keeps this
    // from being made. Callers must not close held again afterwards: its number may by then belong
    // to another file.
    return native::RenameatOverHeld(folder, from, to, held);
  }, [&] { native::Close(held); });
}

FolderListing* Opendirat(int folder) {
  if (gHook == nullptr) return native::Opendirat(folder);
  // A folder known only by its descriptor has no path to report, so it is named ".".
  return Hooked({.kind = FileCallKind::kOpendir, .file = ".", .folder = folder}, static_cast<FolderListing*>(nullptr),
                [&](std::size_t) { return native::Opendirat(folder); });
}

FolderEntry* Readdir(FolderListing* folder, std::string_view path) {
  // Needed on the plain path as well, since a null result alone does not tell the end of the
  // folder from a failure.
  errno = 0;
  if (gHook == nullptr) return native::Readdir(folder);
  return Hooked({.kind = FileCallKind::kReaddir, .file = path}, static_cast<FolderEntry*>(nullptr),
                [&](std::size_t) { return native::Readdir(folder); });
}

// Has no kind of its own and is not reported, so a hook that pairs calls sees the opening of a
// listing but not its end.
void Closedir(FolderListing* folder) { native::Closedir(folder); }

int Unlinkat(int folder, const char* path) {
  if (gHook == nullptr) return native::Unlinkat(folder, path);
  return Hooked({.kind = FileCallKind::kUnlink, .file = path, .folder = folder}, -1, [&](std::size_t) { return native::Unlinkat(folder, path); });
}

int Mkdirat(int folder, const char* path, mode_t mode) {
  if (gHook == nullptr) return native::Mkdirat(folder, path, mode);
  return Hooked({.kind = FileCallKind::kMkdir, .file = path, .folder = folder, .offset = mode}, -1,
                [&](std::size_t) { return native::Mkdirat(folder, path, mode); });
}

int Faccessat(int folder, const char* path, int mode) {
  if (gHook == nullptr) return native::Faccessat(folder, path, mode);
  // The access asked for goes in offset, as the mode does for Mkdirat.
  return Hooked({.kind = FileCallKind::kAccess, .file = path, .folder = folder, .offset = mode}, -1,
                [&](std::size_t) { return native::Faccessat(folder, path, mode); });
}

ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size) {
  if (gHook == nullptr) return native::Readlinkat(folder, path, buffer, size);
  return Hooked({.kind = FileCallKind::kReadlink, .file = path, .folder = folder}, ssize_t{-1},
                [&](std::size_t) { return native::Readlinkat(folder, path, buffer, size); });
}

ssize_t ReadLinkOf(int fd, char* buffer, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return native::ReadLinkOf(fd, buffer, size);
  // Reported with the same fields as ReadOpenFilePath, so a hook cannot tell the two apart by the
  // call alone.
  return Hooked({.kind = FileCallKind::kReadlink, .file = file, .fd = fd}, ssize_t{-1},
                [&](std::size_t) { return native::ReadLinkOf(fd, buffer, size); });
}

ssize_t ReadProgramPath(char* buffer, std::size_t size) {
  if (gHook == nullptr) return native::ProgramPath(buffer, size);
  return Hooked({.kind = FileCallKind::kReadlink, .file = "the program"}, ssize_t{-1},
                [&](std::size_t) { return native::ProgramPath(buffer, size); });
}

ssize_t ReadOpenFilePath(int fd, char* buffer, std::size_t size, std::string_view file) {
  if (gHook == nullptr) return native::OpenFilePath(fd, buffer, size);
  return Hooked({.kind = FileCallKind::kReadlink, .file = file, .fd = fd}, ssize_t{-1},
                [&](std::size_t) { return native::OpenFilePath(fd, buffer, size); });
}

mode_t CreationMask() { return native::CreationMask(); }
bool OnPseudoFileSystem(int fd) { return native::OnPseudoFileSystem(fd); }
int CurrentFolder(std::string& path) { return native::CurrentFolder(path); }
int EnterFolder(const char* path) { return native::EnterFolder(path); }
std::optional<std::string> EnvironmentValue(const char* name) { return native::EnvironmentValue(name); }
std::optional<std::string> HomeOfProcessUser() { return native::HomeOfProcessUser(); }
int Duplicate(int fd) { return native::Duplicate(fd); }
// Goes straight to native::, so a hook that tracks descriptors sees neither the making of a
// duplicate nor its closing.
void CloseDuplicate(int fd) { native::Close(fd); }

}  // namespace sys
}  // namespace koredit
