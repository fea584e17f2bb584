// The owner of a file as the rules on owners compare it: a file the process
// makes is its own user's on both systems; on Linux a file given to another
// user, or a link of another user looked at itself, is another owner, named
// by its uid; and an owner that cannot be told fails naming the file, and
// makes no temporary file a leftover.
#include "fileio/file_owner.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "fileio/file_error.h"
#include "fileio/native_calls.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

FileOwner OwnerOfPath(const char* path, int flags = O_RDONLY) {
  const int fd = native::Open(path, flags | O_CLOEXEC, 0);
  EXPECT_GE(fd, 0) << path;
  const FileOwner owner = FileOwner::OfOpenFile(fd, path);
  native::Close(fd);
  return owner;
}

TEST(FileOwners, AFileTheProcessMakesIsItsOwn) {
  TemporaryFolder here{TemporaryFolder::Enter::kYes};
  WriteFileBytes("mine", "x");
  const FileOwner owner = OwnerOfPath("mine");
  EXPECT_EQ(owner, FileOwner::OfProcess());
#ifdef _WIN32
  // The account's name where the system knows it, else the SID.
  const std::string shown = owner.Printable();
  EXPECT_TRUE(shown.find('\\') != std::string::npos || shown.rfind("S-1-", 0) == 0) << shown;
  EXPECT_FALSE(owner.IsSuperuser()) << "the read-only attribute binds every user";
#else
  EXPECT_EQ(owner.Printable(), "uid " + std::to_string(::geteuid()));
  EXPECT_EQ(owner.IsSuperuser(), ::geteuid() == 0);
#endif
}

TEST(FileOwners, AFileOfAnotherUserIsAnotherOwner) {
  SKIP_ON_WINDOWS("giving a file to another user");
#ifndef _WIN32
  if (!FileOwner::OfProcess().IsSuperuser()) GTEST_SKIP() << "giving files away needs root";
  TemporaryFolder here{TemporaryFolder::Enter::kYes};
  WriteFileBytes("mine", "x");
  WriteFileBytes("given", "x");
  ASSERT_EQ(::chown("given", 65534, 65534), 0);
  ASSERT_EQ(::symlink("mine", "link"), 0);
  ASSERT_EQ(::lchown("link", 65533, 65533), 0);
  struct Case {
    const char* what;
    const char* path;
    int flags;
    const char* shown;
    bool own;  // the process's user, root
  };
  const Case cases[] = {
      {"a file given to another user", "given", O_RDONLY, "uid 65534", false},
      {"a link of another user, itself", "link", O_PATH | O_NOFOLLOW, "uid 65533", false},
      {"the file that link leads to", "link", O_RDONLY, "uid 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileOwner owner = OwnerOfPath(c.path, c.flags);
    EXPECT_EQ(owner == FileOwner::OfProcess(), c.own);
    EXPECT_EQ(owner.Printable(), c.shown);
    EXPECT_EQ(owner.IsSuperuser(), c.own);
  }
#endif
}

// The owner is told by a hooked file call: failing, it names the file, and
// the clean-up takes a temporary file whose owner it cannot tell for
// another user's, and leaves it.
TEST(FileOwners, AnOwnerNotToldIsAFailureAndMakesNoLeftover) {
  TemporaryFolder here{TemporaryFolder::Enter::kYes};
  WriteFileBytes(".koredit-tmp-dead01", "left by a kill");
  FileCallHook hook{[](const FileCall& c) { return c.kind == FileCallKind::kOwner ? FileCallFault{EIO} : FileCallFault{}; }, {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  const int fd = native::Open(".koredit-tmp-dead01", O_RDONLY | O_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  try {
    FileOwner::OfOpenFile(fd, "the leftover");
    ADD_FAILURE() << "an owner told through a failing call";
  } catch (const FileError& e) {
    EXPECT_EQ(e.error, EIO);
    EXPECT_EQ(e.file, "the leftover");
  }
  native::Close(fd);
  RemoveLeftoverTemporaryFiles(AT_FDCWD);
  SetFileCallHook(previous);
  EXPECT_TRUE(fs::exists(".koredit-tmp-dead01")) << "removed with its owner unknown";
  RemoveLeftoverTemporaryFiles(AT_FDCWD);
  EXPECT_FALSE(fs::exists(".koredit-tmp-dead01")) << "the process's own leftover left";
}

}  // namespace
}  // namespace koredit
