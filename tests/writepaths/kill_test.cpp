// Every write path killed with SIGKILL just before, or just after, each of
// its file calls in turn: whatever moment the program dies at, every file
// is old or new (kor.exe's loadout whole, the new one only once kor.exe.orig
// holds the original, WEAP.DB replaced only after it, or written over in
// place and not yet cut), and nothing is left beside them but a temporary
// file; the next start reads the old database or the new one and removes
// such a file when it is one of the game folder's own.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "tests/app/save_faults.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {
namespace {

enum class Moment { kBefore, kAfter };

// The path's calls are counted from 0 and the one numbered killAt (if any)
// kills the process.
struct KillPlan {
  int killAt = -1;
  Moment moment = Moment::kBefore;
  int seen = 0;
  FileCallHook hook{[this](const FileCall&) {
                      if (moment == Moment::kBefore && seen == killAt) std::raise(SIGKILL);
                      return FileCallFault{};
                    },
                    [this](const FileCall&) {
                      if (moment == Moment::kAfter && seen == killAt) std::raise(SIGKILL);
                      ++seen;
                    }};
};

class KillTable : public ::testing::TestWithParam<std::tuple<WritePath, Moment>> {
 protected:
  // The next start in the folder reads the old database or the new one,
  // and removes the temporary files the kill left of the game folder's
  // files; one of a loadout file may stay.
  void CheckNextStart(const OldOrNew& check, const std::string& loadout) const {
    {
      GameTables next;
      EXPECT_NO_THROW(LoadTables(next, GameFileAccess::kReadWriteLocked));
      CloseGameImage(next.image);
      WeaponDb old{};
      WeaponDb made{};
      ParseWeaponDb(check.before().at("WEAP.DB"), old);
      ParseWeaponDb(check.after().at("WEAP.DB"), made);
      EXPECT_TRUE(next.db == old || next.db == made) << "WEAP.DB read as neither database";
    }
    for (const auto& [name, bytes] : ReadFolderFiles()) {
      const bool known = check.known().count(name) != 0 || name == "kor.exe";  // a game file found missing is made
      if (!known && !(!loadout.empty() && IsTemporaryFileName(name))) ADD_FAILURE() << "a temporary file left: " << name;
    }
  }
};

TEST_P(KillTable, KilledAtEveryFileCall) {
  const auto& [path, moment] = GetParam();
  FolderFiles before;
  FolderFiles after;
  int calls = 0;
  {
    TemporaryFolder folder(TemporaryFolder::Enter::kYes, kPathFolders);
    SetUpFolder(path);
    before = ReadFolderFiles();
    KillPlan counting;
    const PathResult done = RunWritePath(path, counting.hook);
    ASSERT_EQ(done.status, 0) << done.err;
    after = ReadFolderFiles();
    calls = counting.seen;
  }
  const std::vector<std::string> faults = FaultsOfDoneRun(path, before, after);
  ASSERT_TRUE(faults.empty()) << faults.front();
  ASSERT_GT(calls, 0);
  const OldOrNew check(path, before, after);

  for (int k = 0; k < calls; ++k) {
    SCOPED_TRACE("killed " + std::string(moment == Moment::kBefore ? "before" : "after") + " call " + std::to_string(k) +
                 " of " + std::to_string(calls));
    TemporaryFolder folder(TemporaryFolder::Enter::kYes, kPathFolders);
    SetUpFolder(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillPlan plan;
      plan.killAt = k;
      plan.moment = moment;
      ::_exit(RunWritePath(path, plan.hook).status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed, status " << status;
    for (const std::string& f : check.Faults(ReadFolderFiles(), {.temporaryFiles = true, .databaseCut = true})) ADD_FAILURE() << f;
    CheckNextStart(check, LoadoutFileOf(path));
  }
}

INSTANTIATE_TEST_SUITE_P(WritePaths, KillTable,
                         ::testing::Combine(::testing::ValuesIn(WritePaths()), ::testing::Values(Moment::kBefore, Moment::kAfter)),
                         [](const ::testing::TestParamInfo<std::tuple<WritePath, Moment>>& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == Moment::kBefore ? "_BeforeACall" : "_AfterACall");
                         });

}  // namespace
}  // namespace koredit
