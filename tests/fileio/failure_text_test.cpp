#include "fileio/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "fileio/native_types.h"

namespace koredit {
namespace {

TEST(FailureText, SystemErrorsReadAsTheProgramsFailures) {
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
  const std::pair<FileError, const char*> cases[] = {
      {FileError(ENOENT, "WEAP.DB"), "File not found: WEAP.DB"},
      {FileError(ENOTDIR, "WEAP.DB"), "File not found: WEAP.DB (Not a directory)"},
      {FileError(kErrorLockHeld, "kor.exe"), "Permission denied: kor.exe (another koredit has this folder open)"},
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
  for (const auto& [error, message] : cases) EXPECT_EQ(FailureMessage(error), message) << error.error;
}

}  // namespace
}  // namespace koredit
