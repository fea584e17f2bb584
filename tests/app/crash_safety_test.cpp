// Both exits killed with SIGKILL just before, or just after, each of their
// file calls in turn: whatever moment the program dies at, WEAP.DB is the old
// file or the new one, kor.exe holds the old loadout or the new one, whole,
// and the new one only once kor.exe.orig holds the original; the next start
// removes any temporary file the kill left.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "app/main_menu.h"
#include "app/startup.h"
#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "tests/app/save_faults.h"
#include "tests/scripted_terminal.h"
#include "tui/failure.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

enum class Moment { kBefore, kAfter };

struct CrashCase {
  const char* name;
  Exit exit;
  Moment moment;
  void (*edit)(ProgramTables&);  // the session's edits before the exit
};

// Start-up and the edits run unhooked; the exit's calls are counted from 0
// and the one numbered killAt (if any) kills the process.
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

// Runs the exit in the current folder; returns its exit status.
int RunExit(const CrashCase& c, KillPlan& plan) { return RunExitUnder(c.exit, c.edit, plan.hook); }

class CrashSafety : public ::testing::TestWithParam<CrashCase> {
 protected:
  void SetUp() override {
    image_ = TestImage();
    ProgramTables edited;
    ASSERT_FALSE(ParseWeaponDb(kTestDatabase, edited.db).has_value());
    GetParam().edit(edited);
    newImage_ = ImageWithSlots(image_, edited.slots);
    newDatabase_ = FormatWeaponDb(edited.db);
    for (int i = 1; i <= kSlotCount; ++i) ASSERT_NE(RecordIn(image_, i), RecordIn(newImage_, i)) << i;
  }

  // The number of file calls of the whole exit.
  int CountCalls(const CrashCase& c) {
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteGameFolder(folder.path(), image_);
    KillPlan counting;
    EXPECT_EQ(RunExit(c, counting), 0);
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), newDatabase_);
    return counting.seen;
  }

  void CheckFolder(const fs::path& folder, Exit exit) const {
    const std::string image = ReadFileBytes(folder / "kor.exe");
    const std::string database = ReadFileBytes(folder / "WEAP.DB");
    const bool databaseNew = database == newDatabase_;
    EXPECT_TRUE(database == kTestDatabase || databaseNew) << "WEAP.DB is neither file:\n" << database;
    EXPECT_EQ(OutsideSlots(image), OutsideSlots(image_)) << "kor.exe changed outside its slot records";
    if (exit == Exit::kQuitAndAbort) {
      EXPECT_EQ(image, image_) << "kor.exe written";
    }
    // The slot area goes out in one write: the loadout is the old one or
    // the new one, whole.
    int newRecords = 0;
    for (int i = 1; i <= kSlotCount; ++i) {
      const RecordState state = StateOfRecord(image, image_, newImage_, i);
      EXPECT_NE(state, RecordState::kTorn) << "slot " << i;
      if (state == RecordState::kNew) ++newRecords;
    }
    EXPECT_TRUE(newRecords == 0 || newRecords == kSlotCount) << newRecords << " records new, the others old";
    if (exit == Exit::kQuitAndSave && databaseNew) {
      EXPECT_EQ(newRecords, kSlotCount) << "WEAP.DB replaced before kor.exe was written";
    }
    // The backup, once there, is the whole original, and it is there before
    // the first record is written.
    const bool backup = fs::exists(folder / kTestBackupName);
    if (backup) {
      EXPECT_EQ(ReadFileBytes(folder / kTestBackupName), image_) << "kor.exe.orig is not the original";
    }
    if (newRecords > 0) {
      EXPECT_TRUE(backup) << "a record written before the backup was made";
    }
    if (exit == Exit::kQuitAndAbort) {
      EXPECT_FALSE(backup) << "a backup made without a save";
    }
    // A temporary file may stay behind a kill, never anything else; the
    // next start removes it.
    for (const std::string& name : NamesIn(folder)) {
      if (GameFolderNames().count(name) == 0 && name != kTestBackupName) {
        EXPECT_TRUE(IsTemporaryFileName(name)) << name;
      }
    }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    {
      GameTables next;
      EXPECT_NO_THROW(LoadTables(next, GameFileAccess::kReadWriteLocked));
      CloseGameImage(next.image);
    }
    fs::current_path(previous);
    EXPECT_EQ(NamesIn(folder), backup ? GameFolderNamesWithBackup() : GameFolderNames()) << "a temporary file left";
  }

  std::string image_;
  std::string newImage_;
  std::string newDatabase_;
};

TEST_P(CrashSafety, KilledAtEveryFileCall) {
  const CrashCase& c = GetParam();
  const int calls = CountCalls(c);
  ASSERT_GT(calls, 0);
  for (int k = 0; k < calls; ++k) {
    SCOPED_TRACE("killed " + std::string(c.moment == Moment::kBefore ? "before" : "after") + " call " + std::to_string(k) +
                 " of " + std::to_string(calls));
    TemporaryFolder folder;
    WriteGameFolder(folder.path(), image_);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(folder.path().c_str()) != 0) ::_exit(98);
      KillPlan plan;
      plan.killAt = k;
      plan.moment = c.moment;
      ::_exit(RunExit(c, plan));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed, status " << status;
    CheckFolder(folder.path(), c.exit);
  }
}

const CrashCase kCases[] = {
    {"QuitAndSaveBeforeACall", Exit::kQuitAndSave, Moment::kBefore, EditAndLengthen},
    {"QuitAndSaveAfterACall", Exit::kQuitAndSave, Moment::kAfter, EditAndLengthen},
    {"QuitAndAbortBeforeACall", Exit::kQuitAndAbort, Moment::kBefore, EditAndShorten},
    {"QuitAndAbortAfterACall", Exit::kQuitAndAbort, Moment::kAfter, EditAndShorten},
};

INSTANTIATE_TEST_SUITE_P(Exits, CrashSafety, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CrashCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace koredit
