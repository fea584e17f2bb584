// The memory file system of the browser build, beyond the meaning its calls
// share with Linux: the one user owns every file and is no superuser, whose
// permission bits bind, a replacement keeps the mode, and the mirrored
// folder's owner is told each completed change in order (a replacement as
// one put of its name, never its temporary file; a file written in place
// once flushed or closed; a name made once the folder is flushed; a removal),
// and a change the owner refuses fails the call that made it with nothing
// changed, so that a save says "not saved" and the old file stays.
#include "fileio/memory_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "fileio/native_calls.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "tests/failure_of.h"

namespace koredit {
namespace {

// The real folder as the owner keeps it, and what it was told.
struct RealFolder {
  std::map<std::string, std::string> files;
  std::vector<std::string> told;  // "put NAME BYTES", "remove NAME"
  std::string refuse;             // a name whose changes are refused ...
  int refusal = EACCES;           // ... with this

  memory::ChangeSink Sink() {
    return [this](const memory::FolderChange& c) {
      const bool put = c.kind == memory::ChangeKind::kPut;
      told.push_back(put ? "put " + c.name + " " + std::string(c.bytes) : "remove " + c.name);
      if (c.name == refuse) return refusal;
      if (put) {
        files[c.name] = std::string(c.bytes);
      } else {
        files.erase(c.name);
      }
      return 0;
    };
  }
};

class MemoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    memory::Reset();
    ASSERT_EQ(memory::MakeFolder("/game/sub"), 0);
    ASSERT_EQ(memory::PutFile("/game/WEAP.DB", "old"), 0);
    ASSERT_EQ(memory::PutFile("/game/kor.exe", "MZ records"), 0);
    ASSERT_EQ(native::EnterFolder("/game"), 0);
    real_.files = {{"WEAP.DB", "old"}, {"kor.exe", "MZ records"}};
    memory::Mirror("/game", real_.Sink());
  }

  // The files of the game folder in memory.
  static std::map<std::string, std::string> MemoryView() {
    std::map<std::string, std::string> files;
    for (const std::string& name : memory::NamesIn("/game")) {
      if (const auto bytes = memory::FileBytes("/game/" + name)) files[name] = *bytes;
    }
    return files;
  }

  RealFolder real_;
};

TEST_F(MemoryFiles, AReplacementIsOnePutOfItsNameAndNeverOfItsTemporaryFile) {
  ReplaceFile(AT_FDCWD, "WEAP.DB", "new lines", "WEAP.DB");
  EXPECT_EQ(real_.told, (std::vector<std::string>{"put WEAP.DB new lines"}));
  EXPECT_EQ(real_.files, MemoryView());
  CreateFileSafely(AT_FDCWD, "WEAP.DB.orig", "old", "WEAP.DB.orig", 0644);
  EXPECT_EQ(real_.told.back(), "put WEAP.DB.orig old");
  EXPECT_EQ(real_.told.size(), 2u);
  EXPECT_EQ(real_.files, MemoryView());
}

TEST_F(MemoryFiles, AReplacementTheRealFolderRefusesIsNotSavedAndLeavesTheOldFile) {
  real_.refuse = "WEAP.DB";
  EXPECT_EQ(FailureOf([] { ReplaceFile(AT_FDCWD, "WEAP.DB", "new lines", "WEAP.DB"); }),
            "Path/File access error: WEAP.DB (Permission denied)");
  real_.refusal = EIO;
  EXPECT_EQ(FailureOf([] { ReplaceFile(AT_FDCWD, "WEAP.DB", "new lines", "WEAP.DB"); }),
            "Input/output error: WEAP.DB");
  EXPECT_EQ(memory::FileBytes("/game/WEAP.DB"), "old");
  EXPECT_TRUE(TemporaryFilesIn(AT_FDCWD).empty());
  EXPECT_EQ(real_.files, MemoryView());
  EXPECT_EQ(memory::OpenDescriptorCount(), 0);
}

TEST_F(MemoryFiles, AFileWrittenInPlaceIsPutOnceFlushedOrClosed) {
  const int fd = native::Open("kor.exe", O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(native::Pwrite(fd, "RE", 2, 3), 2);
  EXPECT_TRUE(real_.told.empty()) << "told before the flush";
  ASSERT_EQ(native::Fsync(fd), 0);
  EXPECT_EQ(real_.told, (std::vector<std::string>{"put kor.exe MZ REcords"}));
  ASSERT_EQ(native::Fsync(fd), 0);
  EXPECT_EQ(real_.told.size(), 1u) << "nothing new to put";
  ASSERT_EQ(native::Ftruncate(fd, 2), 0);
  ASSERT_EQ(native::Close(fd), 0);
  EXPECT_EQ(real_.told.back(), "put kor.exe MZ");
  EXPECT_EQ(real_.files, MemoryView());
}

TEST_F(MemoryFiles, AFlushTheRealFolderRefusesFailsWithItsError) {
  real_.refuse = "kor.exe";
  real_.refusal = EIO;
  const int fd = native::Open("kor.exe", O_RDWR, 0);
  ASSERT_EQ(native::Pwrite(fd, "x", 1, 0), 1);
  EXPECT_EQ(native::Fsync(fd), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(native::Close(fd), -1) << "the close puts it again";
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(real_.files.at("kor.exe"), "MZ records");
  EXPECT_EQ(memory::OpenDescriptorCount(), 0) << "a failed close still closes";
}

TEST_F(MemoryFiles, AFileMadeInTheFolderIsPutOnceFlushedClosedOrItsFolderFlushed) {
  const int fd = native::Open("new.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_EQ(native::Write(fd, "made", 4), 4);
  EXPECT_TRUE(real_.told.empty());
  ASSERT_EQ(native::Fsync(fd), 0);
  EXPECT_EQ(real_.told, (std::vector<std::string>{"put new.txt made"}));
  ASSERT_EQ(native::Close(fd), 0);
  EXPECT_EQ(real_.told.size(), 1u);
  const int open = native::Open("empty.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  SyncFolder(AT_FDCWD);
  EXPECT_EQ(real_.told.back(), "put empty.txt ");
  native::Close(open);
  EXPECT_EQ(real_.told.size(), 2u);
  // A temporary file of the program's, flushed, closed, the folder flushed:
  // only the rename that puts it in place is told.
  char temp[] = ".koredit-tmp-XXXXXX";
  const int made = sys::Mkstempat(AT_FDCWD, temp);
  ASSERT_EQ(native::Write(made, "t", 1), 1);
  ASSERT_EQ(native::Fsync(made), 0);
  native::Close(made);
  SyncFolder(AT_FDCWD);
  EXPECT_EQ(real_.told.size(), 2u);
  ASSERT_EQ(native::Renameat(AT_FDCWD, temp, "placed"), 0);
  EXPECT_EQ(real_.told.back(), "put placed t");
  EXPECT_EQ(real_.files, MemoryView());
}

TEST_F(MemoryFiles, ARemovalIsToldOfNamesTheRealFolderHoldsAndMayBeRefused) {
  real_.refuse = "kor.exe";
  real_.refusal = EIO;
  EXPECT_EQ(native::Unlinkat(AT_FDCWD, "kor.exe"), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(memory::FileBytes("/game/kor.exe").has_value());
  ASSERT_EQ(native::Unlinkat(AT_FDCWD, "WEAP.DB"), 0);
  EXPECT_EQ(real_.told.back(), "remove WEAP.DB");
  // A temporary file, which the real folder never held, goes unsaid.
  const int fd = native::Open(".koredit-tmp-Ab12cd", O_WRONLY | O_CREAT | O_EXCL, 0600);
  native::Close(fd);
  ASSERT_EQ(native::Unlinkat(AT_FDCWD, ".koredit-tmp-Ab12cd"), 0);
  EXPECT_EQ(real_.told.size(), 2u);
  EXPECT_EQ(real_.files, MemoryView());
}

TEST_F(MemoryFiles, ARenameOfANameTheRealFolderHoldsPutsTheNewNameFirst) {
  ASSERT_EQ(native::Renameat(AT_FDCWD, "WEAP.DB", "WEAP.OLD"), 0);
  EXPECT_EQ(real_.told, (std::vector<std::string>{"put WEAP.OLD old", "remove WEAP.DB"}));
  EXPECT_EQ(real_.files, MemoryView());
  // An old name the real folder keeps stays there as a copy.
  real_.refuse = "WEAP.OLD";
  ASSERT_EQ(native::Renameat(AT_FDCWD, "WEAP.OLD", "WEAP.DB"), 0);
  EXPECT_EQ(real_.files.at("WEAP.DB"), "old");
  EXPECT_EQ(real_.files.at("WEAP.OLD"), "old");
}

TEST_F(MemoryFiles, NothingOutsideTheMirroredFolderIsTold) {
  ASSERT_EQ(native::EnterFolder("sub"), 0);
  ReplaceFile(AT_FDCWD, "inner", "bytes", "inner");
  ASSERT_EQ(native::Unlinkat(AT_FDCWD, "inner"), 0);
  ASSERT_EQ(native::EnterFolder("/"), 0);
  ReplaceFile(AT_FDCWD, "top", "bytes", "top");
  EXPECT_TRUE(real_.told.empty());
  // A file moved out of the folder is gone from it.
  ASSERT_EQ(native::Renameat(AT_FDCWD, "/game/WEAP.DB", "/moved"), 0);
  EXPECT_EQ(real_.told, (std::vector<std::string>{"remove WEAP.DB"}));
}

TEST_F(MemoryFiles, TheOneUsersPermissionBitsBind) {
  ASSERT_EQ(memory::PutFile("/game/readonly", "r", 0444), 0);
  ASSERT_EQ(memory::MakeFolder("/locked", 0555), 0);
  ASSERT_EQ(memory::PutFile("/locked/inside", "i"), 0);
  EXPECT_EQ(native::Open("readonly", O_WRONLY, 0), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(native::Faccessat(AT_FDCWD, "readonly", W_OK), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(native::Faccessat(AT_FDCWD, "readonly", R_OK), 0);
  EXPECT_EQ(FailureOf([] { ReplaceFile(AT_FDCWD, "readonly", "w", "readonly"); }),
            "Permission denied: readonly");
  for (const char* call : {"create", "remove", "rename"}) {
    errno = 0;
    const int rc = std::string(call) == "create"   ? native::Open("/locked/new", O_WRONLY | O_CREAT, 0644)
                   : std::string(call) == "remove" ? native::Unlinkat(AT_FDCWD, "/locked/inside")
                                                   : native::Renameat(AT_FDCWD, "/locked/inside", "/locked/other");
    EXPECT_EQ(rc, -1) << call;
    EXPECT_EQ(errno, EACCES) << call;
  }
  ASSERT_EQ(memory::MakeFolder("/closed", 0600), 0);
  EXPECT_EQ(native::Open("/closed/x", O_RDONLY, 0), -1);
  EXPECT_EQ(errno, EACCES);
  // A file made with no write bit may be written through the descriptor
  // that made it.
  const int fd = native::Open("made", O_WRONLY | O_CREAT | O_EXCL, 0444);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(native::Write(fd, "m", 1), 1);
  native::Close(fd);
}

TEST_F(MemoryFiles, TheProcessIsTheOneUserWhoOwnsEveryFileAndNoSuperuser) {
  const int fd = native::Open("kor.exe", O_RDONLY, 0);
  std::string owner;
  ASSERT_EQ(native::OwnerOf(fd, owner), 0);
  EXPECT_EQ(owner, native::ProcessUser());
  EXPECT_FALSE(native::IsSuperuser(owner));
  EXPECT_EQ(native::OwnerName(owner), "uid 1000");
  // A replacement keeps the mode without its set-ID and sticky bits, and
  // the owner, who is always the same.
  ASSERT_EQ(memory::PutFile("/game/tool", "t", 06755), 0);
  const int old = native::Open("tool", O_RDONLY, 0);
  const int made = native::Open("tool.new", O_WRONLY | O_CREAT | O_EXCL, 0600);
  bool ownerGiven = false;
  ASSERT_EQ(native::KeepProperties(old, made, ownerGiven), 0);
  EXPECT_TRUE(ownerGiven);
  FileStatus st{};
  ASSERT_EQ(native::Fstat(made, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(native::KeepProperties(old, 1000, ownerGiven), -1);
  EXPECT_EQ(errno, EBADF);
  // A rename over a file held open closes the descriptor that holds it.
  ASSERT_EQ(native::RenameatOverHeld(AT_FDCWD, "tool.new", "tool", old), 0);
  EXPECT_EQ(native::Close(old), -1);
  EXPECT_EQ(errno, EBADF);
  native::Close(made);
  native::Close(fd);
  memory::SetProgramPath("/page/bin/koredit");
  char path[64];
  const ssize_t n = native::ProgramPath(path, sizeof path);
  EXPECT_EQ(std::string(path, static_cast<std::size_t>(n)), "/page/bin/koredit");
  memory::SetCreationMask(077);
  EXPECT_EQ(native::CreationMask(), 077u);
}

TEST_F(MemoryFiles, TheOpenDescriptorsAreCountedAndTheirNumbersUsedAgain) {
  EXPECT_EQ(memory::OpenDescriptorCount(), 0);
  const int a = native::Open("kor.exe", O_RDONLY, 0);
  const int b = native::Duplicate(a);
  EXPECT_EQ(memory::OpenDescriptorCount(), 2);
  native::Close(a);
  EXPECT_EQ(native::Open("WEAP.DB", O_RDONLY, 0), a) << "the lowest free number";
  char path[64];
  const ssize_t n = native::OpenFilePath(b, path, sizeof path);
  EXPECT_EQ(std::string(path, static_cast<std::size_t>(n)), "/game/kor.exe");
  native::Close(a);
  native::Close(b);
  EXPECT_EQ(memory::OpenDescriptorCount(), 0);
}

}  // namespace
}  // namespace koredit
