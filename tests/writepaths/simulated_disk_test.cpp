// The simulated disk itself: small runs of file calls and the contents a
// power cut at their end may leave, every outcome counted.
#include "tests/writepaths/simulated_disk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fileio/native_calls.h"
#include "tests/app/save_faults.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

// The test's folder, open, as the program works in the game folder (opened
// anew for each call, the last one closed).
int Here() {
  static int folder = -1;
  if (folder >= 0) native::Close(folder);
  folder = sys::Openat(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder;
}

int OpenFile(const char* name, int flags) { return sys::Openat(Here(), name, flags | O_CLOEXEC, 0644); }

void Put(int fd, const std::string& bytes, off_t at) { sys::Pwrite(fd, bytes.data(), bytes.size(), at, "f"); }

void SyncFolder() { sys::Fsync(Here(), "."); }

struct ModelCase {
  const char* name;
  void (*run)();  // in a folder holding f = "xyz"
  std::set<std::string> possible;  // what f may hold after a cut at the end ("-": no f)
  std::size_t tearAt = 0;          // writes torn between blocks of this many bytes
};

const ModelCase kCases[] = {
    {"AWriteNotFlushedMayBeLost", [] { Put(OpenFile("f", O_WRONLY), "new", 0); }, {"xyz", "new"}},
    {"AFlushedWriteStays",
     [] {
       const int fd = OpenFile("f", O_WRONLY);
       Put(fd, "new", 0);
       sys::Fsync(fd, "f");
     },
     {"new"}},
    {"WritesToOneFileLandInAnyOrder",
     [] {
       const int fd = OpenFile("f", O_WRONLY);
       Put(fd, "aaa", 0);
       Put(fd, "b", 1);
     },
     {"xyz", "aaa", "xbz", "aba"}},
    {"ACutAndAWriteLandInAnyOrder",
     [] {
       const int fd = OpenFile("f", O_WRONLY);
       sys::Ftruncate(fd, 1, "f");
       Put(fd, "ab", 0);
     },
     {"xyz", "x", "abz", "ab", "a"}},
    {"ARenameNeedsItsFolderFlushed",
     [] {
       const int fd = OpenFile("t", O_WRONLY | O_CREAT | O_EXCL);
       sys::Write(fd, "new", 3, "t");
       sys::Fsync(fd, "t");
       sys::Renameat(Here(), "t", "f");
     },
     {"xyz", "new"}},
    {"ARenameOfAFileNotFlushedMayLeaveItEmpty",
     [] {
       const int fd = OpenFile("t", O_WRONLY | O_CREAT | O_EXCL);
       sys::Write(fd, "new", 3, "t");
       sys::Renameat(Here(), "t", "f");
       SyncFolder();
     },
     {"", "new"}},
    {"ARenameFlushedInItsFolderStays",
     [] {
       const int fd = OpenFile("t", O_WRONLY | O_CREAT | O_EXCL);
       sys::Write(fd, "new", 3, "t");
       sys::Fsync(fd, "t");
       sys::Renameat(Here(), "t", "f");
       SyncFolder();
     },
     {"new"}},
    {"ARemovalNeedsItsFolderFlushed", [] { sys::Unlinkat(Here(), "f"); }, {"xyz", "-"}},
    // The disk at the end holds t with f's mode (read-only, the one mode
    // both systems keep), as the recording must know.
    {"ANewFileTakesTheModeOfTheFileItReplaces",
     [] {
       const int old = OpenFile("f", O_RDWR);
       sys::Fchmod(old, 0444, "f");
       const int fd = OpenFile("t", O_RDWR | O_CREAT | O_EXCL);
       bool ownerGiven = false;
       sys::KeepProperties(old, fd, ownerGiven, "f");
       sys::Write(fd, "new", 3, "t");
       sys::Fsync(fd, "t");
     },
     {"xyz"}},
    {"AWriteMayTearBetweenBlocks", [] { Put(OpenFile("f", O_WRONLY), "abc", 0); }, {"xyz", "abz", "xyc", "abc"}, 2},
    {"AFlushedTornWriteStaysWhole",
     [] {
       const int fd = OpenFile("f", O_WRONLY);
       Put(fd, "abc", 0);
       sys::Fsync(fd, "f");
     },
     {"abc"},
     2},
};

class SimulatedDisk : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SimulatedDisk, LeavesWhatACutMayLeave) {
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  WriteFileBytes("f", "xyz");
  DiskRecording recording(folder.path());
  recording.tearAt = GetParam().tearAt;
  {
    ScopedFileCallHook hooked(recording.hook());
    GetParam().run();
  }
  ASSERT_TRUE(recording.unfollowed().empty());
  const std::size_t end = recording.changes().size();
  // Everything kept in order is the disk the run left.
  EXPECT_EQ(recording.DiskAt(end, recording.PendingAt(end)), ReadDisk(folder.path()));

  std::set<std::string> seen;
  for (const auto& kept : OutcomesAt(recording, end, 512, 300, 1)) {
    const DiskState disk = recording.DiskAt(end, kept);
    seen.insert(disk.count("f") != 0 ? disk.at("f").bytes : "-");
  }
  EXPECT_EQ(seen, GetParam().possible);
  // Before the first change, the disk is the one the run started on.
  EXPECT_EQ(recording.DiskAt(0, {}).at("f").bytes, "xyz");
}

INSTANTIATE_TEST_SUITE_P(Calls, SimulatedDisk, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModelCase>& p) { return std::string(p.param.name); });

// Too many outcomes to build them all: the same fixed sample on every run,
// the extremes in it.
TEST(SimulatedDiskSample, IsFixedAndHoldsTheExtremes) {
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  WriteFileBytes("f", std::string(40, '.'));
  DiskRecording recording(folder.path());
  {
    ScopedFileCallHook hooked(recording.hook());
    const int fd = OpenFile("f", O_WRONLY);
    for (int i = 0; i < 40; ++i) Put(fd, "#", i);
  }
  const std::size_t end = recording.changes().size();
  const auto outcomes = OutcomesAt(recording, end, 512, 300, 7);
  ASSERT_EQ(outcomes.size(), 300u);
  EXPECT_EQ(outcomes, OutcomesAt(recording, end, 512, 300, 7));
  std::set<std::string> contents;
  for (const auto& kept : outcomes) contents.insert(recording.DiskAt(end, kept).at("f").bytes);
  EXPECT_EQ(contents.count(std::string(40, '.')), 1u);
  EXPECT_EQ(contents.count(std::string(40, '#')), 1u);
  EXPECT_GT(contents.size(), 250u) << "the sample repeats itself";
}

}  // namespace
}  // namespace koredit
