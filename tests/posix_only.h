// For the tests of what only a POSIX system has (a FIFO, a symbolic link
// made without a privilege, permission bits that bind the owner, another
// user): on Windows SKIP_ON_WINDOWS skips the rest of the test, saying
// why, and MakeFifo fails, so that a test compiles on both.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace koredit {

inline int MakeFifo(const char* path, unsigned mode = 0600) {
#ifdef _WIN32
  static_cast<void>(path);
  static_cast<void>(mode);
  errno = ENOSYS;
  return -1;
#else
  return ::mkfifo(path, static_cast<mode_t>(mode));
#endif
}

// Why a test that has another program rename a file over the one koredit
// holds open is skipped: on Windows that rename (MoveFileEx) is refused
// while the file is open, and only a rename of POSIX semantics, which Wine
// does not give, goes through.
inline constexpr char kNoRenameOverAnOpenFile[] = "no rename over a file another program holds open";

}  // namespace koredit

#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << (why)
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif
