#include "fileio/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>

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
  EXPECT_EQ(FailureMessage(FileError(ENOENT, "WEAP.DB")), "File not found: WEAP.DB");
}

}  // namespace
}  // namespace koredit
