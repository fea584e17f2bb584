// The one way the program reaches the system's file calls. Each wrapper in
// sys:: is the plain call unless a hook is installed; a hook sees every call
// (its kind, the file it concerns, the descriptor, the bytes and where they
// go) and may make it fail with an error number or store fewer bytes than
// asked, and once it is over sees what it returned. Tests use it to fail
// each step of start-up and of the saves in turn, to stop the program
// between two steps, or to record every change a run makes to the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/native_types.h"

namespace koredit {

enum class FileCallKind : std::uint8_t {
  kOpen,
  kRead,
  kPread,
  kPwrite,
  kWrite,
  kFsync,
  kFstat,
  kStat,
  kLstat,
  kFcntl,
  kFlock,
  kClose,
  kMkstemp,
  kRename,
  kUnlink,
  kReadlink,
  kFchmod,
  kKeepProperties,
  kKeepTime,
  kOwner,
  kFtruncate,
  kOpendir,
  kReaddir,
  kAccess,
  kMkdir,
  kLink,
};

// "open", "pwrite", ...
const char* FileCallName(FileCallKind kind);
// write and pwrite: the calls that store bytes in a file.
bool StoresBytes(FileCallKind kind);

struct FileCall {
  FileCallKind kind = FileCallKind::kOpen;
  // The path (for a call in an open folder, the path within it: "WEAP.DB"),
  // or for a call on a descriptor the name its caller knows the file by; for
  // rename, the path being replaced; for keeping properties, the file
  // replaced.
  std::string_view file{};
  std::size_t size = 0;  // the bytes asked for by a read or a write
  // The descriptor of a call on one; keeping properties: the new file's, which
  // they are given; a rename over a file held open: the one held.
  int fd = -1;
  int folder = AT_FDCWD;  // the open folder a path is within
  const void* bytes = nullptr;  // write and pwrite: the bytes
  // pwrite and pread: where; ftruncate: the new length; fchmod: the mode;
  // open: the flags; rename: 1 for the one that refuses an existing name.
  std::int64_t offset = 0;
  // rename: the path moved; link: the file linked; mkstemp: the file the
  // new one stands for
  std::string_view from{};
  // Seen by the after-hook only: what the call returned (a pointer result
  // as 0, or -1 for none).
  std::int64_t result = 0;
};

constexpr std::size_t kStoreAll = static_cast<std::size_t>(-1);

// A hook's answer: fail the call with error (not making it), or let a write
// store at most storeAtMost bytes; or, for the owner of a file, report
// owner instead (in the system's own form), as a file of another user
// would have, where the test cannot give one away.
struct FileCallFault {
  int error = 0;
  std::size_t storeAtMost = kStoreAll;
  std::string owner{};
};

struct FileCallHook {
  std::function<FileCallFault(const FileCall&)> before;  // may fail the call
  std::function<void(const FileCall&)> after;            // once the call is over
};

// Installs hook (nullptr for none) and returns the one it replaces.
FileCallHook* SetFileCallHook(FileCallHook* hook);

namespace sys {

// The calls in an open folder (folder may be AT_FDCWD) are reported as the
// plain ones: openat as open, fstatat as stat, or as lstat when it does not
// follow a final link, renameat as rename, and so on.
int Open(const char* path, int flags, mode_t mode = 0);
int Openat(int folder, const char* path, int flags, mode_t mode = 0);
// Opens anew, with flags, the file fd is open on (reported as an open of
// file), without looking its name up again.
int Reopen(int fd, int flags, std::string_view file);
// A new file of pattern's name in folder, its last six characters (XXXXXX)
// made unique, opened read-write with mode 0600; never through a link.
// standsFor names the file it is made for, as the caller knows it.
int Mkstempat(int folder, char* pattern, std::string_view standsFor = {});
int Close(int fd, std::string_view file);
ssize_t Read(int fd, void* buffer, std::size_t size, std::string_view file);
ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset, std::string_view file);
ssize_t Write(int fd, const void* buffer, std::size_t size, std::string_view file);
ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset, std::string_view file);
int Fsync(int fd, std::string_view file);
int Ftruncate(int fd, off_t length, std::string_view file);
int Fstat(int fd, FileStatus* st, std::string_view file);
int Stat(const char* path, FileStatus* st);
// flags 0 or AT_SYMLINK_NOFOLLOW.
int Fstatat(int folder, const char* path, FileStatus* st, int flags);
int Fcntl(int fd, int command, int argument, std::string_view file);
int Flock(int fd, int operation, std::string_view file);
int Fchmod(int fd, mode_t mode, std::string_view file);
// What a replacement keeps of the file it replaces (from, which file
// names) on the new file to: see native::KeepProperties.
int KeepProperties(int from, int to, bool& ownerGiven, std::string_view file);
// Gives to the modification time of from (file names to).
int KeepModifiedTime(int from, int to, std::string_view file);
// The owner of the open file fd, in the system's own form (see
// native::OwnerOf).
int OwnerOf(int fd, std::string& owner, std::string_view file);
// Both names in folder.
int Renameat(int folder, const char* from, const char* to);
// Renames only when to does not exist yet (EEXIST otherwise). Where the
// file system cannot refuse an existing name in a rename (EINVAL: NFS, some
// FUSE file systems), to is made a second name of from, which refuses one,
// and from removed; where it has no hard links either (CIFS, many FUSE file
// systems), to is looked at just before a plain rename, and one made
// between the two is replaced: the promise is weaker there. Each step is a
// call of its own (the rename reported with offset 1).
int RenameatNoReplace(int folder, const char* from, const char* to);
// A second name to of the file from, both in folder (reported as a link of
// to, from from).
int Linkat(int folder, const char* from, const char* to);
// Renames from over to, a file the process holds open as held, which the
// call closes whatever its outcome (a failed one too, or one a hook fails);
// reported as a rename.
int RenameatOverHeld(int folder, const char* from, const char* to, int held);
// The entries of folder, read through a descriptor of its own.
FolderListing* Opendirat(int folder);
// The next entry, or nullptr at the end (errno 0) or on a failure.
FolderEntry* Readdir(FolderListing* folder, std::string_view path);
void Closedir(FolderListing* folder);
int Unlinkat(int folder, const char* path);
// Makes the folder path in folder with mode (less the creation mask).
int Mkdirat(int folder, const char* path, mode_t mode);
// Whether path in folder may be opened with mode (W_OK, ...), by the
// process's effective ids, its links followed.
int Faccessat(int folder, const char* path, int mode);
ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size);
// The same of the link open as fd, itself (reported as a readlink of file).
ssize_t ReadLinkOf(int fd, char* buffer, std::size_t size, std::string_view file);
// The full path of the running program, and the one the system knows the
// open file fd by, as readlink gives them (no zero byte at the end); both
// are reported as readlink calls.
ssize_t ReadProgramPath(char* buffer, std::size_t size);
ssize_t ReadOpenFilePath(int fd, char* buffer, std::size_t size, std::string_view file);

// Not file calls, and so never hooked: the process's file creation mask
// and current folder, and a second descriptor of an open file, which holds
// its lock as long as any of them is open. (The user it runs as is
// FileOwner's.)
mode_t CreationMask();
// Whether the open file fd lies on a file system the system makes up
// (/proc, /sys), where no loadout file is written.
bool OnPseudoFileSystem(int fd);
// 0, or -1 with errno set.
int CurrentFolder(std::string& path);
int EnterFolder(const char* path);
// The value of the environment variable name, and the home folder of the
// user the process runs as (see native::); nullopt when unknown.
std::optional<std::string> EnvironmentValue(const char* name);
std::optional<std::string> HomeOfProcessUser();
int Duplicate(int fd);
void CloseDuplicate(int fd);

}  // namespace sys
}  // namespace koredit
