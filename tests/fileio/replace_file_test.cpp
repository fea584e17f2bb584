// Replacing a whole file as the saves do: what the old file had is kept
// (its other links, owner, mode without set-ID bits, extended attributes), a
// file the user may not write is refused, a name that no longer leads to the
// file read is refused, a link that leads nowhere is never followed, and a
// file the caller holds open is replaced all the same, its descriptor
// closed whatever the outcome.
#include "fileio/replace_file.h"

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>
#undef ReplaceFile  // the Win32 call's name, which is the program's too
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fileio/file_owner.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/failure_of.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

constexpr char kOld[] = "4576,Old\r\n";
constexpr char kNew[] = "4576,New and longer\r\n";

// Describes the name itself: a symbolic link is reported as a link, not as its target. If the call
// fails the test is marked failed but goes on with a zeroed status.
FileStatus StatOf(const std::string& path) {
  FileStatus st{};
  EXPECT_EQ(native::Fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << path;
  return st;
}

FileIdentity IdentityOfPath(const std::string& path) { return IdentityOf(StatOf(path)); }

#ifndef _WIN32
constexpr uid_t kNobody = 65534;
constexpr uid_t kAnotherUser = 65533;

// What save gives, run in a child process as the user nobody (the tests
// run as root): one who may write a file of its group, but not give a file
// away.
std::string AsNobody(const std::function<std::string()>& save) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::string said = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? save() : "not run as nobody";
    const bool written = ::write(pipe[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}
#endif

class Replacement : public ::testing::Test {
 protected:
  // The save of WEAP.DB: in place where needed, of the file read before.
  std::string Save(const FileIdentity& read) {
    // The rules hold only a pointer to read, which has to outlive the call below.
    const ReplaceRules rules{WriteInPlace::kWhenNeeded, &read};
    // Success comes back as the text "no failure", so callers compare one string for both
    // outcomes.
    return FailureOf([&] { ReplaceFile(folder_.fd(), "WEAP.DB", kNew, "WEAP.DB", rules); });
  }

  // Must stay above folder_: members are made in the order declared, and "." has to mean the
  // temporary folder by the time it is opened. They are destroyed in reverse, so folder_ goes
  // first.
  TemporaryFolder here_{TemporaryFolder::Enter::kYes};
  Folder folder_ = OpenFolder(AT_FDCWD, ".", "the folder");
};

TEST_F(Replacement, WhatTheOldFileHadIsKept) {
  struct Case {
    const char* what;
    std::function<bool()> setUp;  // false: the case cannot be made here
    bool inPlace;                 // the same file written over, not a new one
    std::function<void()> check;
    bool asNobody = false;  // saved by the user nobody
  };
  [[maybe_unused]] const bool root = FileOwner::OfProcess().IsSuperuser();
  Case cases[] = {
      {.what = "a second link, which sees the new text",
       .setUp =
           [] {
             std::error_code error;
             fs::create_hard_link("WEAP.DB", "other.db", error);
             return !error;
           },
       .inPlace = true,
       .check =
           [] {
             EXPECT_EQ(ReadFileBytes("other.db"), kNew);
             EXPECT_EQ(StatOf("WEAP.DB").st_nlink, 2u);
           }},
#ifndef _WIN32  // bits, owners and attributes of POSIX
      {.what = "set-ID and sticky bits, which are dropped",
       .setUp = [] { return ::chmod("WEAP.DB", 07754) == 0; },
       .inPlace = false,
       .check = [] { EXPECT_EQ(StatOf("WEAP.DB").st_mode & 07777, 0754u); }},
      {.what = "an owner and group the new file can be given",
       .setUp = [root] { return root && ::chown("WEAP.DB", kNobody, kNobody) == 0; },
       .inPlace = false,
       .check =
           [] {
             EXPECT_EQ(StatOf("WEAP.DB").st_uid, kNobody);
             EXPECT_EQ(StatOf("WEAP.DB").st_gid, kNobody);
           }},
      {.what = "an owner the new file cannot be given, saved by a member of the file's group",
       .setUp =
           [root] {
             return root && ::chown("WEAP.DB", kAnotherUser, kNobody) == 0 && ::chmod("WEAP.DB", 0664) == 0 &&
                    ::chmod(".", 0777) == 0;
           },
       .inPlace = true,
       .check =
           [] {
             EXPECT_EQ(StatOf("WEAP.DB").st_uid, kAnotherUser);
             EXPECT_EQ(StatOf("WEAP.DB").st_gid, kNobody);
           },
       .asNobody = true},
      {.what = "extended attributes, which are copied",
       .setUp = [] { return ::setxattr("WEAP.DB", "user.koredit.test", "kept", 4, 0) == 0; },
       .inPlace = false,
       .check =
           [] {
             char value[16] = {};
             EXPECT_EQ(::getxattr("WEAP.DB", "user.koredit.test", value, sizeof value), 4);
             EXPECT_STREQ(value, "kept");
           }},
#else
      {.what = "the attribute bits a replacement keeps",
       .setUp =
           [] {
             constexpr DWORD kBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
             return SetFileAttributesW(L"WEAP.DB", kBits) && (GetFileAttributesW(L"WEAP.DB") & kBits) == kBits;
           },
       .inPlace = false,
       .check =
           [] {
             const DWORD attributes = GetFileAttributesW(L"WEAP.DB");
             EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
             EXPECT_NE(attributes & FILE_ATTRIBUTE_SYSTEM, 0u);
           }},
#endif
  };
  std::string notTried;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : NamesIn()) fs::remove(name);
    WriteFileBytes("WEAP.DB", kOld);
    fs::permissions("WEAP.DB", static_cast<fs::perms>(0644));
    if (!c.setUp()) {
      notTried += std::string(notTried.empty() ? "" : "; ") + c.what;
      continue;
    }
    const FileStatus before = StatOf("WEAP.DB");
#ifndef _WIN32
    const std::string failure = c.asNobody ? AsNobody([&] { return Save(IdentityOf(before)); }) : Save(IdentityOf(before));
#else
    const std::string failure = Save(IdentityOf(before));
#endif
    EXPECT_EQ(failure, "no failure");
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), kNew);
    EXPECT_EQ(StatOf("WEAP.DB").st_ino == before.st_ino, c.inPlace) << "written in place";
    c.check();
    for (const std::string& name : NamesIn()) EXPECT_TRUE(name == "WEAP.DB" || name == "other.db") << name << " left";
  }
  // Giving files away needs root; a file system may refuse user attributes.
  if (!notTried.empty()) GTEST_SKIP() << "not tried here: " << notTried;
}

TEST_F(Replacement, AFileTheUserMayNotWriteIsRefused) {
  WriteFileBytes("WEAP.DB", kOld);
  fs::permissions("WEAP.DB", static_cast<fs::perms>(0444));
  // Read back instead of assumed to be 0444, since Windows does not keep POSIX bits as they were
  // given.
  const auto mode = StatOf("WEAP.DB").st_mode & 07777;
  // This holds for root too, who could open a 0444 file for writing, and the folder itself would
  // allow a rename. The refusal therefore cannot rest on a system call that fails.
  EXPECT_EQ(Save(IdentityOfPath("WEAP.DB")), "Permission denied: WEAP.DB");
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kOld);
  EXPECT_EQ(StatOf("WEAP.DB").st_mode & 07777, mode);
  EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
}

#ifdef _WIN32
// The DACL of path as a string ("D:P(A;;FA;;;WD)"), or empty.
std::wstring DaclOf(const std::wstring& path) {
  DWORD size = 0;
  // With no buffer this call fails but stores the size needed; a size still 0 means there is no
  // descriptor to read. The second call fills the buffer.
  GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::string descriptor(size, '\0');
  if (size == 0 || !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return {};
  // Copied first, because text is memory the system allocated and the caller has to free.
  std::wstring dacl(text);
  LocalFree(text);
  return dacl;
}

// A new file in the old one's place keeps its security descriptor's DACL,
// whether it was inherited or set on the file itself.
TEST_F(Replacement, TheSecurityOfWindowsIsKept) {
  WriteFileBytes("WEAP.DB", kOld);
  PSECURITY_DESCRIPTOR wanted = nullptr;
  // Sets a protected DACL, which inherits nothing from the folder: full access for everyone, read
  // access for the built-in users. A new file would not get this by itself.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)(A;;FR;;;BU)", SDDL_REVISION_1,
                                                                   &wanted, nullptr));
  const bool secured = SetFileSecurityW(L"WEAP.DB", DACL_SECURITY_INFORMATION, wanted) != FALSE;
  LocalFree(wanted);
  // The reference is what the file system gives back, not the string above, which it may store in
  // another form.
  const std::wstring dacl = DaclOf(L"WEAP.DB");
  const FileStatus before = StatOf("WEAP.DB");
  EXPECT_EQ(Save(IdentityOf(before)), "no failure");
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kNew);
  EXPECT_NE(StatOf("WEAP.DB").st_ino, before.st_ino) << "written in place, where a new file could take its place";
  EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
  // Comes after the checks that hold on any file system. Without a stored DACL the comparison
  // below would prove nothing.
  if (!secured || dacl.empty()) GTEST_SKIP() << "this file system keeps no security descriptor";
  EXPECT_EQ(DaclOf(L"WEAP.DB"), dacl);
}
#endif

TEST_F(Replacement, TheNameMustStillLeadToTheFileRead) {
  struct Case {
    const char* what;
    void (*change)();  // between the read and the save
    const char* message;
  };
  const Case cases[] = {
      {"another file renamed over it",
       [] {
         // The copy holds the same bytes as the file read, so comparing contents could not reveal
         // the swap; only the identity can.
         WriteFileBytes("copy", kOld);
         fs::rename("copy", "WEAP.DB");
       },
       "WEAP.DB changed since koredit started: another file was put in its place"},
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {"swapped for a link to a file elsewhere",
       [] {
         fs::remove("WEAP.DB");
         fs::create_symlink("elsewhere/target", "WEAP.DB");
       },
       "WEAP.DB changed since koredit started: it is now a link to another file"},
      {"swapped for a link that leads nowhere",
       [] {
         fs::remove("WEAP.DB");
         fs::create_symlink("elsewhere/missing", "WEAP.DB");
       },
       "File not found: WEAP.DB"},
#endif
      {"removed, which is made anew", [] { fs::remove("WEAP.DB"); }, "no failure"},
  };
  fs::create_directory("elsewhere");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link left by the previous case, not its target. Without this the next line would
    // write through the link into the folder elsewhere.
    fs::remove("WEAP.DB");
    WriteFileBytes("WEAP.DB", kOld);
    WriteFileBytes("elsewhere/target", "not to be touched");
    // Taken before the change, as a program would remember the file it read.
    const FileIdentity read = IdentityOfPath("WEAP.DB");
    c.change();
    EXPECT_EQ(Save(read), c.message);
    EXPECT_EQ(ReadFileBytes("elsewhere/target"), "not to be touched");
    EXPECT_FALSE(fs::exists("elsewhere/missing")) << "a file made through the link";
    EXPECT_EQ(NamesIn("elsewhere"), std::set<std::string>{"target"});
    // symlink_status does not follow links, so the cases that end with a link are passed over;
    // their target is checked above.
    if (fs::is_regular_file(fs::symlink_status("WEAP.DB"))) {
      // After a refusal the file still holds kOld, also when it is the renamed copy. Only the
      // removed file, made anew, holds kNew.
      EXPECT_EQ(ReadFileBytes("WEAP.DB"), std::string(c.message) == "no failure" ? kNew : kOld);
    }
  }
}

// The game file, held open and locked by the program that replaces it (a
// restore): the replacement is handed the descriptor and closes it,
// whatever the outcome (Windows replaces no file that is open), and its
// lock goes with it; a failure leaves the old file.
TEST_F(Replacement, AFileHeldOpenIsReplacedAndItsDescriptorClosed) {
  struct Case {
    const char* what;
    bool fileRead;  // the file at the name is the one read
    FileCallHook hook;
    const char* message;
  };
  const FileCallHook failingRename{
      [](const FileCall& c) { return c.kind == FileCallKind::kRename ? FileCallFault{EIO} : FileCallFault{}; }, {}};
  const Case cases[] = {
      {"replaced", true, {}, "no failure"},
      {"another file than the one read", false, {}, "WEAP.DB changed since koredit started: another file was put in its place"},
      {"the rename failing", true, failingRename, "Input/output error: WEAP.DB"},
  };
  const FileIdentity another{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : NamesIn()) fs::remove(name);
    WriteFileBytes("WEAP.DB", kOld);
    const int held = native::Openat(folder_.fd(), "WEAP.DB", O_RDONLY | O_CLOEXEC, 0);
    ASSERT_GE(held, 0);
    ASSERT_EQ(native::Flock(held, LOCK_EX | LOCK_NB), 0);
    const FileIdentity read = IdentityOfPath("WEAP.DB");
    File holding(held, "WEAP.DB");
    const ReplaceRules rules{.inPlace = WriteInPlace::kNever, .mustBe = c.fileRead ? &read : &another, .held = &holding};
    FileCallHook hook = c.hook;
    FileCallHook* previous = SetFileCallHook(hook.before ? &hook : nullptr);
    const std::string failure = FailureOf([&] { ReplaceFile(folder_.fd(), "WEAP.DB", kNew, "WEAP.DB", rules); });
    SetFileCallHook(previous);
    EXPECT_EQ(failure, c.message);
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), std::string(c.message) == "no failure" ? kNew : kOld);
    EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
    EXPECT_FALSE(holding.IsOpen()) << "the held file was not handed over";
    EXPECT_EQ(native::Fcntl(held, F_GETFL, 0), -1) << "the held descriptor is still open";
    const int again = native::Openat(folder_.fd(), "WEAP.DB", O_RDONLY | O_CLOEXEC, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(native::Flock(again, LOCK_EX | LOCK_NB), 0) << "the held descriptor's lock is still taken";
    native::Close(again);
  }
}

TEST_F(Replacement, ANewFileGetsTheUsualModeAndIsNeverMadeThroughALink) {
  SKIP_ON_WINDOWS("a creation mask, and symbolic links made without a privilege");
#ifndef _WIN32
  // The mask belongs to the whole process, so it is put back right after the save. A new file's
  // usual 0666 without the bits of 027 gives the 0640 expected below.
  const mode_t old = ::umask(027);
  ReplaceFile(folder_.fd(), "new.txt", kNew, "new.txt");
  ::umask(old);
  EXPECT_EQ(ReadFileBytes("new.txt"), kNew);
  EXPECT_EQ(StatOf("new.txt").st_mode & 07777, 0640u);

  fs::create_symlink("made-through-the-link.txt", "dangling.txt");
  EXPECT_EQ(FailureOf([&] { ReplaceFile(folder_.fd(), "dangling.txt", kNew, "dangling.txt"); }), "File not found: dangling.txt");
  // Neither the link's target nor a temporary file may have appeared.
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"dangling.txt", "new.txt"}));
#endif
}

// Where the file system cannot refuse an existing name in a rename (EINVAL
// for the flag, as on NFS), a new file is put in place by a second name,
// which refuses one; where it has no hard links either (EPERM, as on CIFS),
// by a plain rename once the name is seen free. Either way a file there is
// never replaced, and no temporary file is left.
TEST(NewFiles, AreNeverPutOverAFileWhereTheRenameCannotRefuseOne) {
  struct Case {
    const char* name;
    int linkError;  // 0: the second name can be made
    std::vector<FileCallKind> puts;  // the calls that put the new file in place
  };
  const Case cases[] = {
      {"a file system without the flag", 0, {FileCallKind::kRename, FileCallKind::kLink, FileCallKind::kUnlink}},
      {"one without hard links either", EPERM,
       {FileCallKind::kRename, FileCallKind::kLink, FileCallKind::kLstat, FileCallKind::kRename}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder here{TemporaryFolder::Enter::kYes};
    WriteFileBytes("there", "the user's");
    std::vector<FileCallKind> calls;
    bool renaming = false;
    FileCallHook hook{[&](const FileCall& call) {
                        if (call.kind == FileCallKind::kRename && call.offset == 1) renaming = true;
                        if (renaming && call.kind != FileCallKind::kFsync && call.kind != FileCallKind::kOpen &&
                            call.kind != FileCallKind::kClose)
                          calls.push_back(call.kind);
                        if (call.kind == FileCallKind::kRename && call.offset == 1) return FileCallFault{EINVAL};
                        if (call.kind == FileCallKind::kLink) return FileCallFault{c.linkError};
                        return FileCallFault{};
                      },
                      {}};
    FileCallHook* previous = SetFileCallHook(&hook);
    CreateFileSafely(AT_FDCWD, "new", "made", "new", 0644);
    const std::vector<FileCallKind> made = calls;
    const std::string refused = FailureOf([&] { CreateFileSafely(AT_FDCWD, "there", "made", "there", 0644); });
    SetFileCallHook(previous);
    EXPECT_EQ(std::vector<FileCallKind>(made.begin(), made.begin() + std::min(made.size(), c.puts.size())), c.puts);
    EXPECT_EQ(ReadFileBytes("new"), "made");
    EXPECT_EQ(refused, "File exists: there");
    EXPECT_EQ(ReadFileBytes("there"), "the user's");
    EXPECT_EQ(NamesIn(), (std::set<std::string>{"new", "there"})) << "a temporary file left";
  }
}

TEST(TemporaryFileNames, OnlyKoreditsOwnPatternIsTaken) {
  struct Case {
    const char* entry;
    bool taken;
  };
  // A name is taken when ".koredit-tmp-" is followed by exactly six letters or digits. "Xy.2ab"
  // has the right length but fails on its dot.
  const Case cases[] = {
      {.entry = ".koredit-tmp-Xy12ab", .taken = true},
      {.entry = ".koredit-tmp-XXXXXX", .taken = true},
      {.entry = ".koredit-tmp-Xy12a", .taken = false},    // too short
      {.entry = ".koredit-tmp-Xy12abc", .taken = false},  // too long
      {.entry = ".koredit-tmp-Xy.2ab", .taken = false},
      {.entry = "koredit-tmp-Xy12ab", .taken = false},    // not hidden
      {.entry = ".Koredit-tmp-Xy12ab", .taken = false},
      {.entry = "WEAP.DB.koredit-Xy12ab", .taken = false},  // names a person gives a copy
      {.entry = "WEAP.DB.koredit-backup", .taken = false},
      {.entry = "kor.exe.koredit-v1copy", .taken = false},
      {.entry = "x.koredit-tmp-Xy12ab", .taken = false},
      {.entry = "WEAP.DB", .taken = false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryFileName(c.entry), c.taken) << c.entry;
}

// A leftover is removed only when nobody holds it: a koredit writing its
// temporary file keeps it locked until the file has its name.
TEST(TemporaryFileNames, ALockedTemporaryFileIsNotALeftover) {
  TemporaryFolder here{TemporaryFolder::Enter::kYes};
  WriteFileBytes(".koredit-tmp-inUse1", "being written");
  WriteFileBytes(".koredit-tmp-dead01", "left by a kill");
  // Both names fit the pattern, so the lock alone decides. A flock lock belongs to this opening of
  // the file, so it also blocks another opening made by the same process.
  const int held = native::Open(".koredit-tmp-inUse1", O_RDONLY | O_CLOEXEC, 0);
  ASSERT_GE(held, 0);
  ASSERT_EQ(native::Flock(held, LOCK_EX | LOCK_NB), 0);
  RemoveLeftoverTemporaryFiles(AT_FDCWD);
  EXPECT_TRUE(fs::exists(".koredit-tmp-inUse1"));
  EXPECT_FALSE(fs::exists(".koredit-tmp-dead01"));
  // Closing the last descriptor releases the lock, which turns the file into a leftover for the
  // next call.
  native::Close(held);
  RemoveLeftoverTemporaryFiles(AT_FDCWD);
  EXPECT_FALSE(fs::exists(".koredit-tmp-inUse1"));
}

}  // namespace
}  // namespace koredit
