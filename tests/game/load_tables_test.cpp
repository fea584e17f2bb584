// Loading a game folder with no screen at all: this binary links the game
// layer and what lies below it, and nothing that draws or reads keys.
#include "game/load_tables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/failure_of.h"
#include "tests/temporary_folder.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

class LoadTablesTest : public ::testing::Test {
 protected:
  LoadTablesTest() {
    image_.assign(237813, 'x');
    image_.replace(237610, 5, "\x6C\x13\xB0\x04\x0A");  // slot 1: 4972, 1200 rounds, 10 shots
    WriteFileBytes("kor.exe", image_);
    WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
  }
  ~LoadTablesTest() override { CloseGameImage(tables_.image); }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string image_;
  GameTables tables_;
};

TEST_F(LoadTablesTest, ReadsTheFolderInOrderForAVerbThatOnlyReads) {
  std::vector<LoadStep> steps;
  LoadTables(tables_, GameFileAccess::kReadOnly, [&](LoadStep s) { steps.push_back(s); });
  EXPECT_EQ(steps, (std::vector<LoadStep>{LoadStep::kDatabaseRead, LoadStep::kGameFileOpened, LoadStep::kSlotsRead}));
  EXPECT_EQ(tables_.files.image, "kor.exe");
  EXPECT_EQ(tables_.slots[1], (LoadoutSlot{4972, 1200, 10}));
  EXPECT_EQ(tables_.slots[2], (LoadoutSlot{0x7878, 0x7878, 0x78}));
  EXPECT_EQ(tables_.db[15].name.substr(0, 8), "HellFire");
  EXPECT_EQ(tables_.names[2], "Black Hawk");
  EXPECT_EQ(DefaultSlot(tables_.defaults, 1), (LoadoutSlot{4972, 1200, 10}));
  EXPECT_FALSE(tables_.image.canWrite);
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);
}

TEST_F(LoadTablesTest, FailuresAreThrownWithTheWordsTheEditorUses) {
  fs::remove("kor.exe");
  // Read-only: a missing game file is a failure and is not created.
  EXPECT_EQ(FailureOf([&] { LoadTables(tables_, GameFileAccess::kReadOnly); }), "File not found: kor.exe");
  EXPECT_FALSE(fs::exists("kor.exe"));

  // A broken WEAP.DB stops the load before the game file is opened, so it
  // is not created even for saving.
  WriteFileBytes("WEAP.DB", "99999,Too big\r\n");
  EXPECT_THROW(LoadTables(tables_, GameFileAccess::kReadWriteLocked), DbFormatError);
  EXPECT_FALSE(fs::exists("kor.exe"));
  fs::remove("WEAP.DB");
  EXPECT_EQ(FailureOf([&] { LoadTables(tables_, GameFileAccess::kReadWriteLocked); }), "File not found: WEAP.DB");
  EXPECT_FALSE(fs::exists("kor.exe"));
}

// A save killed half-way leaves its temporary file; the next start that
// holds the lock removes koredit's own, and nothing else: not the names a
// person gives copies of the game's files, not a folder or a link of the
// temporary files' form, not another user's.
TEST_F(LoadTablesTest, TheTemporaryFilesOfAnEarlierRunAreRemovedUnderTheLock) {
  const bool root = ::geteuid() == 0;
  for (const char* name : {".koredit-tmp-a1B2c3", ".koredit-tmp-Zz9900", ".koredit-tmp-other1", "WEAP.DB.koredit-backup",
                           "kor.exe.koredit-v1copy", "kor.exe.orig.koredit-master", "WEAP.DB.koredit-a1B2c3",
                           ".koredit-tmp-toolong", "notes.koredit-tmp-a1B2c3"})
    WriteFileBytes(name, "x");
  fs::create_directory(".koredit-tmp-folder");
  fs::create_symlink("WEAP.DB", ".koredit-tmp-link00");
  if (root) {
    ASSERT_EQ(::chown(".koredit-tmp-other1", 65534, 65534), 0);  // another user's
  }
  const std::set<std::string> before = NamesIn();

  LoadTables(tables_, GameFileAccess::kReadOnly);
  CloseGameImage(tables_.image);
  EXPECT_EQ(NamesIn(), before) << "a verb that only reads removed something";

  LoadTables(tables_, GameFileAccess::kReadWriteLocked);
  std::set<std::string> kept = before;
  kept.erase(".koredit-tmp-a1B2c3");
  kept.erase(".koredit-tmp-Zz9900");
  if (!root) kept.erase(".koredit-tmp-other1");
  EXPECT_EQ(NamesIn(), kept);
}

}  // namespace
}  // namespace koredit
