// The system's own file calls, one function each, with POSIX's meaning and
// errno: on Linux the calls themselves, on Windows the same meaning made of
// the Win32 calls. Only the hooked wrappers in system_calls call them.
#pragma once

#include <cstddef>
#include <string>

#include "fileio/native_types.h"

namespace koredit::native {

int Open(const char* path, int flags, mode_t mode);
int Openat(int folder, const char* path, int flags, mode_t mode);
int Close(int fd);
ssize_t Read(int fd, void* buffer, std::size_t size);
ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset);
ssize_t Write(int fd, const void* buffer, std::size_t size);
ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset);
int Fsync(int fd);
int Ftruncate(int fd, off_t length);
int Fstat(int fd, FileStatus* st);
int Stat(const char* path, FileStatus* st);
int Fstatat(int folder, const char* path, FileStatus* st, int flags);
int Fcntl(int fd, int command, int argument);
int Flock(int fd, int operation);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Renameat(int folder, const char* from, const char* to);
// EEXIST when to exists; a plain rename where the file system cannot say.
int RenameatNoReplace(int folder, const char* from, const char* to);
FolderListing* Opendirat(int folder);
FolderEntry* Readdir(FolderListing* folder);
void Closedir(FolderListing* folder);
int Unlinkat(int folder, const char* path);
// By the effective ids, links followed.
int Faccessat(int folder, const char* path, int mode);
ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size);
ssize_t Flistxattr(int fd, char* list, std::size_t size);
ssize_t Fgetxattr(int fd, const char* attribute, void* value, std::size_t size);
int Fsetxattr(int fd, const char* attribute, const void* value, std::size_t size);
uid_t EffectiveUserId();
gid_t EffectiveGroupId();
mode_t CreationMask();
// A second descriptor of fd's open file, not inherited by child processes.
int Duplicate(int fd);
// A new open file of the file fd is open on, opened with flags (as opening
// /proc/self/fd/N does on Linux), so that its name is not looked up again.
int Reopen(int fd, int flags);
// Fills buffer from the system's random source; false when it has none.
bool RandomBytes(void* buffer, std::size_t size);
// The process's current folder, and entering another.
int CurrentFolder(std::string& path);
int EnterFolder(const char* path);
// The full path of the running program, and the one the system knows the
// file behind fd by, as readlink gives them: not ended by a zero byte, cut
// at size.
ssize_t ProgramPath(char* buffer, std::size_t size);
ssize_t OpenFilePath(int fd, char* buffer, std::size_t size);

}  // namespace koredit::native
