// The meaning of the system's file calls that the program relies on, through
// native:: alone: built against Linux itself (which the cases state) and
// against the memory file system of the browser build
// (KOREDIT_MEMORY_FILES), which must mean the same. Descriptors outlive
// renames and removals of their names; a rename replaces or refuses to;
// links are counted; a new file is made only where none is; the lock has
// one holder; a file keeps its identity; and each call fails with the error
// a POSIX system gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "fileio/native_calls.h"

#ifdef KOREDIT_MEMORY_FILES
#include "fileio/memory_files.h"
#else
#include <unistd.h>

#include "tests/temporary_folder.h"
#endif

namespace koredit {
namespace {

// A fresh, empty folder, entered for the test, with the creation mask 022.
class CallsFolder {
 public:
  // Runs for each test, because the fixture below holds this object as a member. In the memory
  // build the folder is made and entered here. In the Linux build folder_ has already done that
  // before this body begins, which leaves only the mask to set.
  CallsFolder() {
#ifdef KOREDIT_MEMORY_FILES
    // The memory files belong to the process and not to this object, so a name left by an earlier
    // test would make the O_EXCL in Make fail with EEXIST.
    memory::Reset();
    memory::MakeFolder("/test");
    native::EnterFolder("/test");
#else
    // The mask is shared by the whole process, so the old one is kept for the destructor to put
    // back. With 022, a file asked for with 0666 gets 0644.
    previousMask_ = ::umask(022);
#endif
  }
  // A copy would restore the mask a second time when it is destroyed.
  CallsFolder(const CallsFolder&) = delete;
  CallsFolder& operator=(const CallsFolder&) = delete;
  ~CallsFolder() {
#ifndef KOREDIT_MEMORY_FILES
    ::umask(previousMask_);
#endif
  }

  // A second name for a file: the program makes none, but finds them.
  static int Link(const char* existing, const char* path) {
#ifdef KOREDIT_MEMORY_FILES
    // Both builds give 0 on success, which is what the tests compare with.
    return memory::LinkFile(existing, path);
#else
    return ::link(existing, path);
#endif
  }

 private:
#ifndef KOREDIT_MEMORY_FILES
  // As a member it is built before the constructor's body and destroyed after the destructor's
  // body, so the mask is restored while the folder is still there.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  mode_t previousMask_ = 0;
#endif
};

// GoogleTest builds a new fixture object for each test, so the short names "a" and "b" can be used
// again in every case. The static helpers work on names relative to the folder entered.
class NativeCalls : public ::testing::Test {
 protected:
  // Makes name with bytes and closes it.
  static void Make(const char* name, const std::string& bytes, mode_t mode = 0644) {
    // O_EXCL makes a name that is already there a failure, so that a test cannot go on with some
    // other file's bytes.
    const int fd = native::Openat(AT_FDCWD, name, O_WRONLY | O_CREAT | O_EXCL, mode);
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is
    // recorded and the test goes on.
    ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
    ASSERT_EQ(native::Write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(native::Close(fd), 0);
  }

  // Reads from offset 0 with Pread, so the descriptor's own position is left alone and a test may
  // check the bytes between two writes. At most 4096 bytes are returned, and a failed read gives
  // an empty string, just as an empty file does.
  static std::string BytesAt(int fd) {
    std::string bytes(4096, '\0');
    const ssize_t n = native::Pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return bytes;
  }

  static std::string BytesOf(const char* name) {
    const int fd = native::Open(name, O_RDONLY, 0);
    // Tells a name that cannot be opened from an empty file, which gives "".
    if (fd < 0) return "(none)";
    std::string bytes = BytesAt(fd);
    native::Close(fd);
    return bytes;
  }

  static FileStatus StatusOf(const char* name) {
    FileStatus st{};
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one. The status starts zeroed, so a failed call does not hand back stray
    // memory.
    EXPECT_EQ(native::Fstatat(AT_FDCWD, name, &st, AT_SYMLINK_NOFOLLOW), 0) << name;
    return st;
  }

  static FileStatus StatusOf(int fd) {
    FileStatus st{};
    EXPECT_EQ(native::Fstat(fd, &st), 0);
    return st;
  }

  // Entered before the test's body runs and left after it.
  CallsFolder folder_;
};

TEST_F(NativeCalls, ADescriptorOutlivesTheRenameAndTheRemovalOfItsName) {
  Make("a", "bytes of a");
  const int fd = native::Open("a", O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(native::Renameat(AT_FDCWD, "a", "b"), 0);
  // Taken through the descriptor after the rename, then compared with the status under the new
  // name: the same inode shows that both lead to one file.
  const FileStatus renamed = StatusOf(fd);
  EXPECT_EQ(renamed.st_ino, StatusOf("b").st_ino);
  EXPECT_EQ(renamed.st_nlink, 1u);
  ASSERT_EQ(native::Unlinkat(AT_FDCWD, "b"), 0);
  // The last name is gone, so the count is 0, but the bytes must last until the descriptor is
  // closed.
  EXPECT_EQ(StatusOf(fd).st_nlink, 0u);
  EXPECT_EQ(BytesAt(fd), "bytes of a");
  EXPECT_EQ(native::Close(fd), 0);
}

TEST_F(NativeCalls, ARenameOverAnOpenFileLeavesItsDescriptorOnTheOldBytes) {
  Make("a", "old");
  Make("new", "new bytes");
  const int fd = native::Open("a", O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  // The name "a" now leads to the other file, while fd stays on the one it opened. The next checks
  // therefore read "old" through fd and "new bytes" through the name.
  ASSERT_EQ(native::Renameat(AT_FDCWD, "new", "a"), 0);
  EXPECT_EQ(BytesAt(fd), "old");
  EXPECT_EQ(BytesOf("a"), "new bytes");
  EXPECT_EQ(BytesOf("new"), "(none)");
  native::Close(fd);
}

TEST_F(NativeCalls, ARenameThatMustNotReplaceRefusesAnExistingName) {
  Make("a", "a");
  Make("b", "b");
  EXPECT_EQ(native::RenameatNoReplace(AT_FDCWD, "a", "b"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(BytesOf("a"), "a");
  EXPECT_EQ(BytesOf("b"), "b");
  EXPECT_EQ(native::RenameatNoReplace(AT_FDCWD, "a", "c"), 0);
  EXPECT_EQ(BytesOf("c"), "a");
  // Two names of one file: nothing to do.
  ASSERT_EQ(CallsFolder::Link("c", "d"), 0);
  // POSIX has this succeed without doing anything. A rename that took the old name away would
  // leave a count of 1 and no "c".
  EXPECT_EQ(native::Renameat(AT_FDCWD, "c", "d"), 0);
  EXPECT_EQ(StatusOf("c").st_nlink, 2u);
}

TEST_F(NativeCalls, LinksAreCountedAndShareTheFile) {
  Make("a", "shared");
  ASSERT_EQ(CallsFolder::Link("a", "b"), 0);
  EXPECT_EQ(StatusOf("a").st_nlink, 2u);
  EXPECT_EQ(StatusOf("a").st_ino, StatusOf("b").st_ino);
  EXPECT_EQ(StatusOf("a").st_dev, StatusOf("b").st_dev);
  // Written through one name and read through the other: one byte at offset 0 turns "shared" into
  // "Shared" under "a" too.
  const int fd = native::Open("b", O_WRONLY, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(native::Pwrite(fd, "S", 1, 0), 1);
  native::Close(fd);
  EXPECT_EQ(BytesOf("a"), "Shared");
  ASSERT_EQ(native::Unlinkat(AT_FDCWD, "a"), 0);
  EXPECT_EQ(StatusOf("b").st_nlink, 1u);
}

TEST_F(NativeCalls, EachFileHasItsOwnIdentityWhichARenameKeeps) {
  Make("a", "1");
  Make("b", "2");
  // Kept before the rename, since afterwards "a" leads nowhere.
  const FileStatus a = StatusOf("a");
  EXPECT_NE(a.st_ino, StatusOf("b").st_ino);
  ASSERT_EQ(native::Renameat(AT_FDCWD, "a", "c"), 0);
  EXPECT_EQ(StatusOf("c").st_ino, a.st_ino);
  EXPECT_EQ(StatusOf("c").st_dev, a.st_dev);
}

TEST_F(NativeCalls, ANewFileIsMadeOnlyWhereNoneIsWithTheMaskApplied) {
  Make("a", "a");
  EXPECT_EQ(native::Open("a", O_WRONLY | O_CREAT | O_EXCL, 0666), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(native::CreationMask(), 022u);
  const int fd = native::Open("b", O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  // 0666 without the mask's 022 is 0644. The 07777 drops the file type, which st_mode holds as
  // well.
  EXPECT_EQ(StatusOf(fd).st_mode & 07777, 0644u);
  EXPECT_TRUE(S_ISREG(StatusOf(fd).st_mode));
  ASSERT_EQ(native::Fchmod(fd, 0600), 0);
  EXPECT_EQ(StatusOf("b").st_mode & 07777, 0600u);
  native::Close(fd);
  // O_CREAT alone opens the file there, and O_TRUNC empties it.
  const int again = native::Open("a", O_RDWR | O_CREAT | O_TRUNC, 0600);
  // The file was there already, so the 0600 of this call is ignored and its mode stays 0644,
  // though its size falls to 0.
  ASSERT_GE(again, 0);
  EXPECT_EQ(StatusOf(again).st_size, 0);
  EXPECT_EQ(StatusOf(again).st_mode & 07777, 0644u);
  native::Close(again);
}

TEST_F(NativeCalls, TheLockHasOneHolderAndLastsWhileADescriptorOfItsOpenFileDoes) {
  Make("kor.exe", "MZ");
  // Two separate opens give two open files, and flock locks belong to the open file rather than
  // the process. That is why the second can be refused within one program.
  const int first = native::Open("kor.exe", O_RDWR, 0);
  const int second = native::Open("kor.exe", O_RDWR, 0);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // LOCK_NB makes a taken lock an error. Without it the refused calls below would wait for a
  // holder in this same thread, and the test would hang.
  ASSERT_EQ(native::Flock(first, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(native::Flock(second, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(native::Flock(second, LOCK_SH | LOCK_NB), -1);
  // Taken again by its holder, it stays.
  EXPECT_EQ(native::Flock(first, LOCK_EX | LOCK_NB), 0);
  // A duplicate shares the open file of the first, and so its lock; closing the first alone must
  // not release it.
  const int copy = native::Duplicate(first);
  ASSERT_GE(copy, 0);
  native::Close(first);
  EXPECT_EQ(native::Flock(second, LOCK_EX | LOCK_NB), -1) << "the duplicate holds the lock";
  native::Close(copy);
  EXPECT_EQ(native::Flock(second, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(native::Flock(second, LOCK_UN), 0);
  native::Close(second);
}

TEST_F(NativeCalls, ReadsAndWritesGoWhereTheySay) {
  const int fd = native::Open("f", O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(native::Write(fd, "abc", 3), 3);
  // Writes past the end of a file of 3 bytes: it grows to 6, and bytes 3 and 4 read as zeros.
  ASSERT_EQ(native::Pwrite(fd, "Z", 1, 5), 1);
  // The length is given because a string made from the literal alone would stop at the first zero
  // byte.
  EXPECT_EQ(BytesAt(fd), std::string("abc\0\0Z", 6));
  ASSERT_EQ(native::Write(fd, "d", 1), 1);  // at the position, which pwrite leaves
  EXPECT_EQ(BytesAt(fd), std::string("abcd\0Z", 6));
  char buffer[8] = {};
  // Offset 6 is the end of the file, which gives 0 bytes and no error.
  EXPECT_EQ(native::Pread(fd, buffer, sizeof buffer, 6), 0);
  ASSERT_EQ(native::Ftruncate(fd, 2), 0);
  EXPECT_EQ(BytesAt(fd), "ab");
  native::Close(fd);
  // Without O_APPEND the write would start at position 0 and give "+b" instead of "ab+".
  const int appending = native::Open("f", O_WRONLY | O_APPEND, 0);
  ASSERT_GE(appending, 0);
  ASSERT_EQ(native::Write(appending, "+", 1), 1);
  native::Close(appending);
  EXPECT_EQ(BytesOf("f"), "ab+");
  const int reading = native::Open("f", O_RDONLY, 0);
  ASSERT_EQ(native::Read(reading, buffer, 2), 2);
  // Asks for 8 bytes where one is left: a short count is no error, and the read after it gives 0
  // for the end.
  ASSERT_EQ(native::Read(reading, buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], '+');
  EXPECT_EQ(native::Read(reading, buffer, sizeof buffer), 0);
  native::Close(reading);
}

TEST_F(NativeCalls, AFileOpenedAnewIsTheSameFileWithItsOwnPosition) {
  Make("a", "0123456789");
  const int fd = native::Open("a", O_RDONLY, 0);
  char buffer[4] = {};
  ASSERT_EQ(native::Read(fd, buffer, 4), 4);
  ASSERT_EQ(native::Renameat(AT_FDCWD, "a", "b"), 0);
  // The name "a" is gone by now, so the file must be reached through the descriptor. The first has
  // read 4 bytes; a shared position would give "4567" next, not "0123".
  const int again = native::Reopen(fd, O_RDONLY);
  ASSERT_GE(again, 0);
  EXPECT_EQ(StatusOf(again).st_ino, StatusOf(fd).st_ino);
  ASSERT_EQ(native::Read(again, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  native::Close(again);
  native::Close(fd);
}

TEST_F(NativeCalls, TheStatusFlagsAreReadAndSet) {
  Make("a", "a");
  const int fd = native::Open("a", O_RDWR | O_NONBLOCK, 0);
  const int flags = native::Fcntl(fd, F_GETFL, 0);
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_NONBLOCK, O_NONBLOCK);
  EXPECT_EQ(flags & 3, O_RDWR);
  // The flags just read are passed back with one bit cleared, because F_SETFL sets the status
  // flags as a whole. The access mode is not changed by it, as the last check shows.
  ASSERT_EQ(native::Fcntl(fd, F_SETFL, flags & ~O_NONBLOCK), 0);
  EXPECT_EQ(native::Fcntl(fd, F_GETFL, 0) & O_NONBLOCK, 0);
  EXPECT_EQ(native::Fcntl(fd, F_GETFL, 0) & 3, O_RDWR);
  native::Close(fd);
}

TEST_F(NativeCalls, AFolderListsItsNamesAndNamesFilesWithinIt) {
  Make("a", "a");
  Make("b", "b");
  const int folder = native::Open(".", O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(folder, 0);
  FolderListing* listing = native::Opendirat(folder);
  ASSERT_NE(listing, nullptr);
  // A set, because the order of a listing is not fixed. Each name is copied into it before the
  // next Readdir, which may reuse the entry.
  std::set<std::string> names;
  while (FolderEntry* entry = native::Readdir(listing)) names.insert(entry->d_name);
  native::Closedir(listing);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a", "b"}));
  // A name within the open folder, and a folder opened only to name files in.
  const int within = native::Openat(folder, "a", O_RDONLY, 0);
  ASSERT_GE(within, 0);
  native::Close(within);
  // An O_PATH descriptor can serve as the folder of a name, but it is not open for reading or
  // writing, so flushing it gives EBADF. The ordinary folder descriptor can be flushed.
  const int naming = native::Openat(AT_FDCWD, ".", O_PATH | O_DIRECTORY, 0);
  ASSERT_GE(naming, 0);
  FileStatus st{};
  EXPECT_EQ(native::Fstatat(naming, "b", &st, 0), 0);
  EXPECT_EQ(native::Fsync(naming), -1);
  EXPECT_EQ(errno, EBADF);
  native::Close(naming);
  EXPECT_EQ(native::Fsync(folder), 0);
  native::Close(folder);
}

TEST_F(NativeCalls, EachCallFailsWithTheErrorOfPosix) {
  Make("file", "x");
  // Opened before the table, whose calls refer to these descriptors, and closed only after the
  // loop, so that each error comes from the call tried and not from a closed descriptor.
  const int folder = native::Open(".", O_RDONLY | O_DIRECTORY, 0);
  const int readOnly = native::Open("file", O_RDONLY, 0);
  const int writeOnly = native::Open("file", O_WRONLY, 0);
  ASSERT_GE(folder, 0);
  ASSERT_GE(readOnly, 0);
  ASSERT_GE(writeOnly, 0);
  char buffer[4];
  struct Case {
    const char* what;
    // long holds the results of the calls that give an int and of those that give a byte count.
    std::function<long()> call;
    int error;
  };
  const Case cases[] = {
      {"opening a name that is not there", [] { return native::Open("missing", O_RDONLY, 0); }, ENOENT},
      {"a folder asked for of a file", [] { return native::Open("file", O_RDONLY | O_DIRECTORY, 0); }, ENOTDIR},
      {"a path through a file", [] { return native::Open("file/x", O_RDONLY, 0); }, ENOTDIR},
      {"a file's name with a slash", [] { return native::Open("file/", O_RDONLY, 0); }, ENOTDIR},
      {"a folder opened for writing", [] { return native::Open(".", O_WRONLY, 0); }, EISDIR},
      {"a name in a folder that is not there", [] { return native::Open("missing/x", O_RDONLY | O_CREAT, 0644); }, ENOENT},
      {"a name too long", [] { return native::Open(std::string(300, 'n').c_str(), O_RDONLY, 0); }, ENAMETOOLONG},
      {"removing a folder as a file", [] { return native::Unlinkat(AT_FDCWD, "."); }, EISDIR},
      {"removing a name that is not there", [] { return native::Unlinkat(AT_FDCWD, "missing"); }, ENOENT},
      {"renaming a name that is not there", [] { return native::Renameat(AT_FDCWD, "missing", "x"); }, ENOENT},
      {"reading the link of a file", [&] { return native::Readlinkat(AT_FDCWD, "file", buffer, sizeof buffer); }, EINVAL},
      {"reading the link of nothing", [&] { return native::Readlinkat(AT_FDCWD, "missing", buffer, sizeof buffer); }, ENOENT},
      {"the status of nothing", [] {
         FileStatus st{};
         return native::Fstatat(AT_FDCWD, "missing", &st, AT_SYMLINK_NOFOLLOW);
       }, ENOENT},
      {"the access of nothing", [] { return native::Faccessat(AT_FDCWD, "missing", F_OK); }, ENOENT},
      {"writing a file opened for reading", [&] { return native::Write(readOnly, "x", 1); }, EBADF},
      {"reading a file opened for writing", [&] { return native::Read(writeOnly, buffer, 1); }, EBADF},
      {"reading a folder", [&] { return native::Read(folder, buffer, 1); }, EISDIR},
      {"cutting a file opened for reading", [&] { return native::Ftruncate(readOnly, 0); }, EINVAL},
      {"reading before the start", [&] { return native::Pread(readOnly, buffer, 1, -1); }, EINVAL},
      {"a call on a descriptor never opened", [] { return native::Fsync(1000); }, EBADF},
      {"a name within a file", [&] { return native::Openat(readOnly, "x", O_RDONLY, 0); }, ENOTDIR},
      {"entering a file", [] { return native::EnterFolder("file"); }, ENOTDIR},
  };
  for (const Case& c : cases) {
    // Cleared so that an error left by the case before cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(c.call(), -1) << c.what;
    EXPECT_EQ(errno, c.error) << c.what << ": " << std::strerror(errno);
  }
  native::Close(writeOnly);
  native::Close(readOnly);
  native::Close(folder);
  // Nothing was opened since the close above, so the number is still free and closing it again
  // must fail.
  EXPECT_EQ(native::Close(readOnly), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(NativeCalls, TheCurrentFolderIsEnteredAndTold) {
  std::string before;
  ASSERT_EQ(native::CurrentFolder(before), 0);
  // Marks the folder: finding "f" by its bare name at the end shows that the way back led here.
  const int made = native::Open("f", O_WRONLY | O_CREAT | O_EXCL, 0644);
  native::Close(made);
  FileStatus here{};
  ASSERT_EQ(native::Stat(before.c_str(), &here), 0);
  FileStatus dot{};
  ASSERT_EQ(native::Stat(".", &dot), 0);
  EXPECT_EQ(here.st_ino, dot.st_ino);
  ASSERT_EQ(native::EnterFolder(".."), 0);
  std::string above;
  ASSERT_EQ(native::CurrentFolder(above), 0);
  // The expected parent is the path up to its last slash, except that a folder just below the root
  // keeps the slash: "/tmp/x" gives "/tmp", but "/test" gives "/".
  EXPECT_EQ(before.substr(0, before.rfind('/') == 0 ? 1 : before.rfind('/')), above);
  ASSERT_EQ(native::EnterFolder(before.c_str()), 0);
  EXPECT_EQ(native::Faccessat(AT_FDCWD, "f", R_OK | W_OK), 0);
}

}  // namespace
}  // namespace koredit
