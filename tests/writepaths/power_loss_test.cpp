// Every write path, run once on a recorded disk; then for every point at
// which the power may go, and every way the work not yet flushed may have
// reached the disk (all of them, or a fixed sample where there are too
// many), the disk is built and checked: every file is old or new, as the
// table's check says (WEAP.DB written over in place may also be the new
// lines then zero bytes, and a temporary file may be left); nothing is lost
// once the path has returned; and the program started on that disk loads
// what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/native_calls.h"
#include "tests/app/save_faults.h"
#include "tests/writepaths/simulated_disk.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// Outcomes of one cut built all where there are at most this many, else
// this many drawn.
constexpr std::size_t kAllOutcomesUpTo = 512;
constexpr std::size_t kSampledOutcomes = 300;

FolderFiles FilesOf(const DiskState& disk) {
  FolderFiles files;
  for (const auto& [name, file] : disk) files[name] = file.bytes;
  return files;
}

const DiskFile* Find(const DiskState& disk, const std::string& name) {
  const auto found = disk.find(name);
  return found == disk.end() ? nullptr : &found->second;
}

// The checks of one path on the disks a cut may leave.
class DiskChecks {
 public:
  DiskChecks(const WritePath& path, DiskState before, DiskState after)
      : path_(path), before_(std::move(before)), after_(std::move(after)), oldOrNew_(path, FilesOf(before_), FilesOf(after_)) {}

  // What is wrong with disk; nothing when it is sound.
  std::vector<std::string> Faults(const DiskState& disk) const {
    std::vector<std::string> faults = oldOrNew_.Faults(FilesOf(disk), {.temporaryFiles = true, .databaseCut = true});
    if (faults.empty()) LoadFaults(disk, faults);
    return faults;
  }

  // After the path returned, a cut loses nothing.
  std::vector<std::string> LostAfterReturn(const DiskState& disk) const {
    std::vector<std::string> faults;
    for (const auto& [name, file] : after_) {
      const DiskFile* now = Find(disk, name);
      if (now == nullptr || now->bytes != file.bytes) faults.push_back(name + " is not what the path wrote");
    }
    return faults;
  }

  // Shows disk in the folder where the program is started on it, writing
  // only what differs from the disk shown before.
  void Show(const DiskState& disk) const {
    // The program started there may have made a file (a game file it found
    // missing) or removed one (a temporary file left behind).
    const std::set<std::string> present = NamesIn(checkFolder_.path());
    for (auto it = shown_.begin(); it != shown_.end();) it = present.count(it->first) != 0 ? std::next(it) : shown_.erase(it);
    for (const std::string& name : present) {
      if (disk.count(name) != 0) continue;
      fs::remove(checkFolder_.path() / name);
      shown_.erase(name);
    }
    for (const auto& [name, file] : disk) {
      const fs::path path = checkFolder_.path() / name;
      DiskFile* there = shown_.count(name) != 0 ? &shown_[name] : nullptr;
      if (there != nullptr && there->bytes.size() == file.bytes.size()) {
        const int fd = native::Open(path.string().c_str(), O_WRONLY | O_CLOEXEC, 0);
        ASSERT_GE(fd, 0) << path;
        for (std::size_t at = 0; at < file.bytes.size(); at += 4096) {
          const std::size_t n = std::min<std::size_t>(4096, file.bytes.size() - at);
          if (there->bytes.compare(at, n, file.bytes, at, n) == 0) continue;
          EXPECT_EQ(native::Pwrite(fd, file.bytes.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
        }
        native::Close(fd);
      } else {
        fs::remove(path);
        WriteFileBytes(path, file.bytes);
      }
      shown_[name] = file;
    }
  }

 private:
  // The program started on the disk loads what it holds, or says clearly
  // why it cannot.
  void LoadFaults(const DiskState& disk, std::vector<std::string>& faults) const {
    Show(disk);
    const fs::path previous = fs::current_path();
    fs::current_path(checkFolder_.path());
    for (std::string& f : FaultsOfNextStart(path_, oldOrNew_.before(), oldOrNew_.after(), FilesOf(disk)))
      faults.push_back(std::move(f));
    fs::current_path(previous);
  }

  const WritePath path_;
  DiskState before_;
  DiskState after_;
  OldOrNew oldOrNew_;
  TemporaryFolder checkFolder_{TemporaryFolder::Enter::kNo, kPathFolders};
  mutable DiskState shown_;
};

std::string PointName(const DiskRecording& r, std::size_t point) {
  return point == 0 ? "before the first change" : "after change " + std::to_string(point - 1) + " " + r.changes()[point - 1].call;
}

std::uint32_t SeedOf(const std::string& name, std::size_t point) {
  std::uint32_t h = 2166136261u;
  for (const char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  return h + static_cast<std::uint32_t>(point);
}

// Each write whole, as a file system stores a write of one call; or each
// write torn between the disk's 512-byte sectors, as a disk may store it.
constexpr std::size_t kWholeWrites = 0;
constexpr std::size_t kSectorSize = 512;

// Runs path on a recorded disk (its writes torn at tearAt, if not 0) and
// checks the disks every cut may leave.
void CheckEveryCut(const WritePath& path, std::size_t tearAt) {
  const fs::path previous = fs::current_path();
  TemporaryFolder folder(TemporaryFolder::Enter::kYes, kPathFolders);
  SetUpFolder(path);
  const DiskState before = ReadDisk(folder.path());
  DiskRecording recording(folder.path());
  recording.tearAt = tearAt;
  const PathResult run = RunWritePath(path, recording.hook());
  if (RefusedByForeignLink(path)) {
    // Refused through another user's link: no change at all reaches the
    // disk, so no cut can leave one.
    EXPECT_TRUE(Refused(run)) << "written through another user's link";
    EXPECT_TRUE(recording.changes().empty()) << "a refused path changed the disk: " << recording.changes().front().call;
    EXPECT_EQ(ReadDisk(folder.path()), before);
    fs::current_path(previous);
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(recording.unfollowed().empty()) << "a call the simulated disk cannot follow: " << recording.unfollowed().front();
  const DiskState after = ReadDisk(folder.path());
  const std::vector<std::string> done = FaultsOfDoneRun(path, FilesOf(before), FilesOf(after));
  ASSERT_TRUE(done.empty()) << done.front();
  // The recording replays to the disk the run left.
  const std::size_t end = recording.changes().size();
  ASSERT_EQ(recording.DiskAt(end, recording.PendingAt(end)), after);
  fs::current_path(previous);

  DiskChecks checks(path, before, after);
  std::map<std::string, std::vector<std::string>> verdicts;  // by the disk's bytes
  std::size_t outcomes = 0;
  std::size_t broken = 0;
  std::vector<std::string> shown;
  DiskState disk;
  const std::vector<std::size_t> points = recording.CrashPoints();
  for (const std::size_t point : points) {
    for (const auto& kept : OutcomesAt(recording, point, kAllOutcomesUpTo, kSampledOutcomes, SeedOf(path.name, point))) {
      ++outcomes;
      recording.DiskAt(point, kept, disk);
      std::string key;
      for (const auto& [name, file] : disk) key += name + "\n" + std::to_string(std::hash<std::string>{}(file.bytes)) + "\n";
      auto verdict = verdicts.find(key);
      if (verdict == verdicts.end()) verdict = verdicts.emplace(key, checks.Faults(disk)).first;
      std::vector<std::string> faults = verdict->second;
      if (point == end) {
        for (std::string& f : checks.LostAfterReturn(disk)) faults.push_back("after the path returned: " + f);
      }
      if (faults.empty()) continue;
      ++broken;
      if (shown.size() < 5) {
        std::string keptText;
        for (const std::size_t i : kept) keptText += " " + std::to_string(i);
        shown.push_back("cut " + PointName(recording, point) + ", kept [" + keptText + " ]: " + faults.front());
      }
    }
  }
  std::printf("power loss, %-36s %-13s %3zu crash points %6zu disks %6zu distinct %zu broken\n", path.name,
              tearAt == 0 ? "whole writes" : "torn sectors", points.size(), outcomes, verdicts.size(), broken);
  if (tearAt != kWholeWrites && path.inPlaceMayTear) return;
  EXPECT_EQ(broken, 0u);
  for (const std::string& f : shown) ADD_FAILURE() << f;
}

class PowerLoss : public ::testing::TestWithParam<WritePath> {};

TEST_P(PowerLoss, EveryCutLeavesADiskTheProgramReadsRight) {
  if (!CanPlant(GetParam())) GTEST_SKIP() << "no symbolic link can be made here";
  {
    SCOPED_TRACE("each write whole");
    CheckEveryCut(GetParam(), kWholeWrites);
  }
  SCOPED_TRACE("writes torn between sectors");
  CheckEveryCut(GetParam(), kSectorSize);
}

INSTANTIATE_TEST_SUITE_P(WritePaths, PowerLoss, ::testing::ValuesIn(WritePaths()),
                         [](const ::testing::TestParamInfo<WritePath>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace koredit
