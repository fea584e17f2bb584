#include "cli/restore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/game_image.h"
#include "tests/cli/verb_run.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

VerbOutput Restore() { return RunVerbInto(RunRestore); }

class RestoreTest : public ::testing::Test {
 protected:
  RestoreTest() {
    original_.assign(237813, '\0');
    for (std::size_t i = 0; i < original_.size(); ++i) original_[i] = static_cast<char>(i * 13 + 5);
    changed_ = original_;
    // Apache 3 and Osprey 9 edited, and one byte of the program patched.
    unsigned char record[kSlotRecordSize];
    EncodeSlot(LoadoutSlot{5148, 8, 1}, record);
    changed_.replace(static_cast<std::size_t>(SlotPosition(3)), kSlotRecordSize, reinterpret_cast<char*>(record), kSlotRecordSize);
    EncodeSlot(LoadoutSlot{-1, -2, 255}, record);
    changed_.replace(static_cast<std::size_t>(SlotPosition(40)), kSlotRecordSize, reinterpret_cast<char*>(record), kSlotRecordSize);
    changed_[1000] = static_cast<char>(changed_[1000] ^ 0x40);
  }

  std::string RecordsOf(const std::string& image, int slot) {
    return RecordTextOf(DecodeSlot(reinterpret_cast<const unsigned char*>(image.data()) + SlotPosition(slot)));
  }
  static std::string RecordTextOf(const LoadoutSlot& s) {
    return std::to_string(s.code) + " " + std::to_string(s.rounds) + " " + std::to_string(s.shots);
  }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string original_;
  std::string changed_;
};

TEST_F(RestoreTest, PutsTheOriginalBackAndSaysWhatChanged) {
  WriteFileBytes("KOR.EXE", changed_);
  fs::permissions("KOR.EXE", static_cast<fs::perms>(0604));
  WriteFileBytes("KOR.EXE.orig", original_);
  const VerbOutput r = Restore();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Apache 3: 5148 8 1 -> " + RecordsOf(original_, 3) + "\n" + "Osprey 9: -1 -2 255 -> " +
                       RecordsOf(original_, 40) + "\n" + "1 byte outside the slot records differs\n" +
                       "restored KOR.EXE from KOR.EXE.orig\n");
  EXPECT_EQ(ReadFileBytes("KOR.EXE"), original_);
  EXPECT_EQ(ReadFileBytes("KOR.EXE.orig"), original_) << "the backup stays";
  EXPECT_EQ(fs::status("KOR.EXE").permissions(), static_cast<fs::perms>(0604));
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"KOR.EXE", "KOR.EXE.orig"}));

  const VerbOutput again = Restore();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "KOR.EXE is the same as KOR.EXE.orig: nothing to restore\n");
}

TEST_F(RestoreTest, ALinkedGameFileKeepsItsLink) {
  fs::create_directory("store");
  WriteFileBytes("store/kor.exe", changed_);
  fs::create_symlink("store/kor.exe", "kor.exe");
  WriteFileBytes("kor.exe.orig", original_);
  EXPECT_EQ(Restore().status, 0);
  EXPECT_TRUE(fs::is_symlink("kor.exe"));
  EXPECT_EQ(ReadFileBytes("store/kor.exe"), original_);
}

TEST_F(RestoreTest, ALengthThatDiffersIsSaid) {
  WriteFileBytes("kor.exe", changed_ + "tail");
  WriteFileBytes("kor.exe.orig", original_);
  const VerbOutput r = Restore();
  EXPECT_NE(r.out.find("5 bytes outside the slot records differ (kor.exe has 237817 bytes, kor.exe.orig 237813)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
}

TEST_F(RestoreTest, RefusedWithoutABackupOrWhileAnEditorHoldsTheFile) {
  WriteFileBytes("kor.exe", changed_);
  VerbOutput r = Restore();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "koredit: File not found: kor.exe.orig\n");

  fs::create_directory("kor.exe.orig");
  r = Restore();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "koredit: Path/File access error: kor.exe.orig (Is a directory)\n");
  fs::remove("kor.exe.orig");

  WriteFileBytes("kor.exe.orig", original_);
  GameImage editor;
  OpenGameImage(editor, GameFileAccess::kReadWriteLocked);
  r = Restore();
  CloseGameImage(editor);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "koredit: Permission denied: kor.exe (another koredit has this folder open)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), changed_);

  fs::remove("kor.exe");
  r = Restore();
  EXPECT_EQ(r.err, "koredit: File not found: kor.exe\n");
  EXPECT_FALSE(fs::exists("kor.exe"));
}

}  // namespace
}  // namespace koredit
