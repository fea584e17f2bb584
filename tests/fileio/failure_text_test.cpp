/*
 * Runs tables of error numbers through the failure wording and compares each result with the exact
 * text expected. The first table checks the bare phrase for a number, the second the full message
 * of a FileError with its file name and any cause, and the third the system's own words that such
 * a cause is worded with. The last starts one step earlier, turning Windows codes into errno
 * values before the same message is built. The tests share no state and open no files, so their
 * order does not matter.
 */
#include "fileio/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "fileio/native_types.h"
#include "fileio/windows_errors.h"

namespace koredit {
namespace {

TEST(FailureText, SystemErrorsReadAsTheProgramsFailures) {
  // System errno values and the program's own kError codes share one int here, so no kError code
  // may have the number of an errno that needs another phrase. Several numbers may share a phrase:
  // ENOSPC, EDQUOT and kErrorShortWrite all give "Disk full".
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "File not found"},
      {EACCES, "Path/File access error"},
      {EROFS, "Path/File access error"},
      {EISDIR, "Path/File access error"},
      {kErrorNotRegular, "Path/File access error"},
      {kErrorLockHeld, "Permission denied"},
      {ETXTBSY, "Permission denied"},
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {kErrorShortWrite, "Disk full"},
      {kErrorReadBackMismatch, "Device I/O error: the saved bytes did not read back"},
      {EIO, "Input/output error"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(FailureText(error), text) << error;
}

// The words stay; where they hide the cause, what the system said follows.
TEST(FailureText, MessagesAddTheCauseTheWordsHide) {
  // The usual shape is phrase, colon, file name, then the cause in parentheses. ENOTDIR gives
  // "File not found: WEAP.DB (Not a directory)", while ENOENT ends after the name because the
  // phrase already says it all. Two rows leave that shape: kErrorLockHeld has a sentence of its
  // own that starts with the file, and a FileError given a third argument shows that text
  // unchanged, without a phrase or a second file name.
  const std::pair<FileError, const char*> cases[] = {
      {FileError(ENOENT, "WEAP.DB"), "File not found: WEAP.DB"},
      {FileError(ENOTDIR, "WEAP.DB"), "File not found: WEAP.DB (Not a directory)"},
      {FileError(kErrorLockHeld, "kor.exe"), "kor.exe is locked by another program (another koredit on this folder, or any program holding a lock on it)"},
      {FileError(ETXTBSY, "kor.exe"), "Permission denied: kor.exe (Text file busy)"},
      {FileError(kErrorNoWritePermission, "WEAP.DB"), "Permission denied: WEAP.DB"},
      {FileError(EROFS, "kor.exe"), "Path/File access error: kor.exe (Read-only file system)"},
      {FileError(EACCES, "kor.exe"), "Path/File access error: kor.exe (Permission denied)"},
      {FileError(EPERM, "kor.exe"), "Path/File access error: kor.exe (Operation not permitted)"},
      {FileError(kErrorNotRegular, "kor.exe"), "Path/File access error: kor.exe (not a regular file)"},
      {FileError(ENOSPC, "kor.exe"), "Disk full: kor.exe"},
      {FileError(EFBIG, "kor.exe"), "Disk full: kor.exe (File too large)"},
      {FileError(EDQUOT, "WEAP.DB"), "Disk full: WEAP.DB (Disk quota exceeded)"},
      {FileError(kErrorShortWrite, "WEAP.DB"), "Disk full: WEAP.DB"},
      {FileError(EIO, "WEAP.DB"), "Input/output error: WEAP.DB"},
      {FileError(kErrorFileChanged, "WEAP.DB", "WEAP.DB changed since koredit started: another file was put in its place"),
       "WEAP.DB changed since koredit started: another file was put in its place"},
  };
  // The first half of the pair is a whole FileError, so error.error is the number printed to
  // identify a failing row.
  for (const auto& [error, message] : cases) EXPECT_EQ(FailureMessage(error), message) << error.error;
}

// The words of the errors the Windows runtime names otherwise, or not at
// all, are Linux's own on every system.
TEST(FailureText, SystemWordsAreLinuxsOnEverySystem) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "No such file or directory"},
      {ENOMEM, "Cannot allocate memory"},
      {EBUSY, "Device or resource busy"},
      {EXDEV, "Invalid cross-device link"},
      {ENAMETOOLONG, "File name too long"},
      {ELOOP, "Too many levels of symbolic links"},
      {EWOULDBLOCK, "Resource temporarily unavailable"},
      {ETXTBSY, "Text file busy"},
      {ENOTSUP, "Operation not supported"},
      {EDQUOT, "Disk quota exceeded"},
  };
  for (const auto& [error, words] : cases) {
    EXPECT_EQ(SystemWords(error), words) << error;
#ifndef _WIN32
    // Both sides are plain character pointers, so EXPECT_STREQ is needed to compare the letters
    // and not the addresses. It holds the expected words to the C library's, which are in English
    // as long as the process keeps the default "C" locale.
    EXPECT_STREQ(std::strerror(error), words) << "the table holds other words than the system";
#endif
  }
}

// A Windows error code reaches the user in the same words as the error
// Linux gives for the same failure.
TEST(FailureText, WindowsErrorsReadAsOnLinux) {
  // The codes are written as numbers because the Windows headers that name them are absent on
  // Linux, where this test runs too. Different codes may meet in one message: 112 and 39 both read
  // "Disk full: kor.exe", while 1816 keeps its quota cause. The last row holds the fallback: an
  // unexpected code such as 4242 must still give an input/output error.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {2, "File not found: kor.exe"},                            // ERROR_FILE_NOT_FOUND
      {3, "File not found: kor.exe"},                            // ERROR_PATH_NOT_FOUND
      {123, "File not found: kor.exe"},                          // ERROR_INVALID_NAME
      {267, "File not found: kor.exe (Not a directory)"},        // ERROR_DIRECTORY
      {5, "Path/File access error: kor.exe (Permission denied)"},  // ERROR_ACCESS_DENIED
      {1314, "Path/File access error: kor.exe (Operation not permitted)"},  // ERROR_PRIVILEGE_NOT_HELD
      {19, "Path/File access error: kor.exe (Read-only file system)"},      // ERROR_WRITE_PROTECT
      {336, "Path/File access error: kor.exe (Is a directory)"},  // ERROR_DIRECTORY_NOT_SUPPORTED
      {33, "Permission denied: kor.exe (Resource temporarily unavailable)"},  // ERROR_LOCK_VIOLATION
      {32, "Device or resource busy: kor.exe"},                  // ERROR_SHARING_VIOLATION
      {112, "Disk full: kor.exe"},                               // ERROR_DISK_FULL
      {39, "Disk full: kor.exe"},                                // ERROR_HANDLE_DISK_FULL
      {1816, "Disk full: kor.exe (Disk quota exceeded)"},        // ERROR_NOT_ENOUGH_QUOTA
      {223, "Disk full: kor.exe (File too large)"},              // ERROR_FILE_TOO_LARGE
      {80, "File exists: kor.exe"},                              // ERROR_FILE_EXISTS
      {183, "File exists: kor.exe"},                             // ERROR_ALREADY_EXISTS
      {8, "Cannot allocate memory: kor.exe"},                    // ERROR_NOT_ENOUGH_MEMORY
      {1921, "Too many levels of symbolic links: kor.exe"},      // ERROR_CANT_RESOLVE_FILENAME
      {31, "Input/output error: kor.exe"},                       // ERROR_GEN_FAILURE
      {23, "Input/output error: kor.exe"},                       // ERROR_CRC
      {4242, "Input/output error: kor.exe"},                     // one the file layer does not expect
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(FailureMessage(FileError(ErrnoOfWindowsError(code), "kor.exe")), message) << code;
  // Pins the number itself, which the message check above does not compare. On Linux EWOULDBLOCK
  // equals EAGAIN, but the Microsoft runtime gives them different values, so code that tests for
  // one would miss the other.
  EXPECT_EQ(ErrnoOfWindowsError(33), EWOULDBLOCK) << "a lock another koredit holds reads as one";
}

}  // namespace
}  // namespace koredit
