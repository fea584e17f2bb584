// Placeholder: every call fails until the Win32 implementation lands.
#include "fileio/native_calls.h"

namespace koredit::native {

int Open(const char* /*path*/, int /*flags*/, mode_t /*mode*/) { errno = ENOSYS; return -1; }
int Openat(int /*folder*/, const char* /*path*/, int /*flags*/, mode_t /*mode*/) { errno = ENOSYS; return -1; }
int Close(int /*fd*/) { errno = ENOSYS; return -1; }
ssize_t Read(int /*fd*/, void* /*buffer*/, std::size_t /*size*/) { errno = ENOSYS; return -1; }
ssize_t Pread(int /*fd*/, void* /*buffer*/, std::size_t /*size*/, off_t /*offset*/) { errno = ENOSYS; return -1; }
ssize_t Write(int /*fd*/, const void* /*buffer*/, std::size_t /*size*/) { errno = ENOSYS; return -1; }
ssize_t Pwrite(int /*fd*/, const void* /*buffer*/, std::size_t /*size*/, off_t /*offset*/) { errno = ENOSYS; return -1; }
int Fsync(int /*fd*/) { errno = ENOSYS; return -1; }
int Ftruncate(int /*fd*/, off_t /*length*/) { errno = ENOSYS; return -1; }
int Fstat(int /*fd*/, FileStatus* /*st*/) { errno = ENOSYS; return -1; }
int Stat(const char* /*path*/, FileStatus* /*st*/) { errno = ENOSYS; return -1; }
int Fstatat(int /*folder*/, const char* /*path*/, FileStatus* /*st*/, int /*flags*/) { errno = ENOSYS; return -1; }
int Fcntl(int /*fd*/, int /*command*/, int /*argument*/) { errno = ENOSYS; return -1; }
int Flock(int /*fd*/, int /*operation*/) { errno = ENOSYS; return -1; }
int Fchmod(int /*fd*/, mode_t /*mode*/) { errno = ENOSYS; return -1; }
int Fchown(int /*fd*/, uid_t /*owner*/, gid_t /*group*/) { errno = ENOSYS; return -1; }
int Renameat(int /*folder*/, const char* /*from*/, const char* /*to*/) { errno = ENOSYS; return -1; }
int RenameatNoReplace(int /*folder*/, const char* /*from*/, const char* /*to*/) { errno = ENOSYS; return -1; }
FolderListing* Opendirat(int /*folder*/) { errno = ENOSYS; return nullptr; }
FolderEntry* Readdir(FolderListing* /*folder*/) { errno = ENOSYS; return nullptr; }
void Closedir(FolderListing* /*folder*/) {}
int Unlinkat(int /*folder*/, const char* /*path*/) { errno = ENOSYS; return -1; }
int Faccessat(int /*folder*/, const char* /*path*/, int /*mode*/) { errno = ENOSYS; return -1; }
ssize_t Readlinkat(int /*folder*/, const char* /*path*/, char* /*buffer*/, std::size_t /*size*/) { errno = ENOSYS; return -1; }
ssize_t Flistxattr(int /*fd*/, char* /*list*/, std::size_t /*size*/) { errno = ENOSYS; return -1; }
ssize_t Fgetxattr(int /*fd*/, const char* /*attribute*/, void* /*value*/, std::size_t /*size*/) { errno = ENOSYS; return -1; }
int Fsetxattr(int /*fd*/, const char* /*attribute*/, const void* /*value*/, std::size_t /*size*/) { errno = ENOSYS; return -1; }
uid_t EffectiveUserId() { return 1; }
gid_t EffectiveGroupId() { return 1; }
mode_t CreationMask() { return 0; }
int Duplicate(int /*fd*/) { errno = ENOSYS; return -1; }
bool RandomBytes(void* /*buffer*/, std::size_t /*size*/) { return false; }

}  // namespace koredit::native
