// The system's file vocabulary the program speaks: the POSIX names (open
// flags, modes, the status of a file, a folder's entries, the error
// numbers). On Linux they are the system's own; on Windows the file layer
// speaks them over the Win32 calls, and this header gives the ones the
// Windows C runtime lacks, with the file index and the volume serial as
// the file's identity.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef _WIN32

#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>

namespace koredit {
using FileStatus = struct stat;
using FolderListing = DIR;
using FolderEntry = dirent;
}  // namespace koredit

#else

#include <cstdint>

namespace koredit {

// What an fstat tells of a file. st_dev is the volume serial number and
// st_ino the file index, which together name one file on Windows as the
// device and inode do on Linux. A file's owner is no number on Windows:
// FileOwner tells it, on both systems.
struct FileStatus {
  std::uint64_t st_dev = 0;
  std::uint64_t st_ino = 0;
  mode_t st_mode = 0;  // S_IFMT bits and the permission bits, as on Linux
  std::uint32_t st_nlink = 0;
  std::int64_t st_size = 0;
  std::int64_t st_mtime = 0;
};

struct FolderEntry {
  char d_name[1024];
};
struct FolderListing;

}  // namespace koredit

#ifndef AT_FDCWD
#define AT_FDCWD (-100)
#endif
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_EACCESS 0x200

// Flags the Windows runtime has no value for, above the ones it has.
#define O_NOFOLLOW 0x00100000
#define O_CLOEXEC 0x00200000
#define O_DIRECTORY 0x00400000
#define O_PATH 0x00800000
#define O_NONBLOCK 0x01000000
#define O_NOCTTY 0x02000000

#define S_IFLNK 0xA000
#define S_IFSOCK 0xC000
#ifndef S_ISLNK
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m) & S_IFMT) == S_IFSOCK)
#endif

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8

#define F_DUPFD 0
#define F_GETFL 3
#define F_SETFL 4

#ifndef R_OK
#define R_OK 4
#define W_OK 2
#define X_OK 1
#define F_OK 0
#endif

// The error number of POSIX the Windows runtime leaves out (a quota met),
// past the ones it has.
#ifndef EDQUOT
#define EDQUOT 160
#endif

#endif
