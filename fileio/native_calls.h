// The system's own file calls, one function each, with POSIX's meaning and
// errno: on Linux the calls themselves, on Windows the same meaning made of
// the Win32 calls. Only the hooked wrappers in system_calls call them, and
// FileOwner those that are no file calls.
#pragma once

#include <cstddef>
#include <optional>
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
// What a replacement keeps: gives to, a new file this process made to take
// the place of from, what from has, as far as the system lets it be given:
// the owner and group first, then the mode without the set-user-ID,
// set-group-ID and sticky bits, and the rest the system keeps of a file (on
// Linux the extended attributes, the ACL among them; on Windows the
// attribute bits and the DACL of the security descriptor). A part the file
// system has not (no permission bits, no extended attributes) or one the
// user may not give (another namespace's attribute) is passed over.
// ownerGiven is false where the owner and group (on Windows, where the
// group counts for nothing, the owner) could not be given: to then keeps
// the process's own.
int KeepProperties(int from, int to, bool& ownerGiven);
// Gives to the time from was last modified, as a copy that stands for it
// (a backup) keeps it.
int KeepModifiedTime(int from, int to);
// The owner of the open file fd (of a link itself, for a descriptor of a
// link), and the user this process runs as, in the system's own form: the
// user id in decimal on Linux, the SID as a string ("S-1-5-21-...") on
// Windows, where a file system that keeps no owners (FAT) has every file
// the process's own, as Linux shows a FAT stick's files as the user's who
// mounted it.
int OwnerOf(int fd, std::string& owner);
std::string ProcessUser();
// owner as a person reads it: "uid 65533"; on Windows the account
// ("HOST\name") where the system can name it, else the SID.
std::string OwnerName(const std::string& owner);
// Whether the user owner passes every permission check, whatever a file's
// mode says: root on Linux; on Windows no user, whose read-only attribute
// holds for every one.
bool IsSuperuser(const std::string& owner);
int Renameat(int folder, const char* from, const char* to);
// EEXIST when to exists; EINVAL (or ENOSYS) where the file system cannot
// refuse an existing name in a rename.
int RenameatNoReplace(int folder, const char* from, const char* to);
// A second name to for the file from, both in folder; EEXIST when to
// exists, EPERM (or EOPNOTSUPP) where the file system has no hard links.
int Linkat(int folder, const char* from, const char* to);
// Renames from over to, where to is a file this process holds open as held
// (to read it, and maybe locked): held is closed by the call, whatever its
// outcome. On Linux the rename, then the close. On Windows, which replaces
// no file that is open, the rename with POSIX semantics while held stays
// open where NTFS has it; elsewhere held is closed first, and the rename
// made after.
int RenameatOverHeld(int folder, const char* from, const char* to, int held);
FolderListing* Opendirat(int folder);
FolderEntry* Readdir(FolderListing* folder);
void Closedir(FolderListing* folder);
int Unlinkat(int folder, const char* path);
// A new folder, its mode less the creation mask (on Windows the folder the
// system makes, whose security comes from the folder above it).
int Mkdirat(int folder, const char* path, mode_t mode);
// By the effective ids, links followed.
int Faccessat(int folder, const char* path, int mode);
ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size);
// What the link open as fd (the link itself, opened with O_PATH and
// O_NOFOLLOW) leads to, as readlink gives it.
ssize_t ReadLinkOf(int fd, char* buffer, std::size_t size);
mode_t CreationMask();
// Whether the open file fd lies on a file system the system makes up
// rather than keeps (/proc, /sys and their kin on Linux); none on Windows.
bool OnPseudoFileSystem(int fd);
// A second descriptor of fd's open file, not inherited by child processes.
int Duplicate(int fd);
// A new open file of the file fd is open on, opened with flags (as opening
// /proc/self/fd/N does on Linux), so that its name is not looked up again.
int Reopen(int fd, int flags);
// Fills buffer from the system's random source; false when it has none.
bool RandomBytes(void* buffer, std::size_t size);
// The value of the environment variable name (on Windows read in UTF-16,
// given in UTF-8); nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);
// The home folder the system's user database gives the user this process
// runs as (its effective user id); nullopt where there is none.
std::optional<std::string> HomeOfProcessUser();
// The process's current folder, and entering another.
int CurrentFolder(std::string& path);
int EnterFolder(const char* path);
// The full path of the running program, and the one the system knows the
// file behind fd by, as readlink gives them: not ended by a zero byte, cut
// at size.
ssize_t ProgramPath(char* buffer, std::size_t size);
ssize_t OpenFilePath(int fd, char* buffer, std::size_t size);

#ifdef _WIN32
// Where the Windows calls look for path, named from the current folder:
// the full path by Windows' rules, in the form that takes any length
// ("\\?\C:\...", "\\?\UNC\server\share\..."), or a device's
// ("\\.\NUL"). A name within the folder entered is opened through that
// folder's handle, at the path given here for it. Never shown to the user.
std::string SystemPathOf(const char* path);
#endif

}  // namespace koredit::native
