/*
 * Saves loadouts into real files in a temporary folder and checks what is on disk afterwards: the
 * game file, its .orig backup and any leftovers. A test opens a game file through the fixture,
 * changes slots_ in memory and passes both to SaveGameImage, then looks at the folder, often
 * against original_, the bytes it began with. The tests rely on the backup being finished before
 * the game file is touched, so a failed backup must leave the game file as it was. Where a fault
 * is needed, a FileCallHook steps in before or after a file call and is taken out again before the
 * files are inspected.
 */
#include "game/game_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "fileio/system_calls.h"
#include "tests/failure_of.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

class GameSave : public ::testing::Test {
 protected:
  GameSave() {
    original_.assign(237813, '\0');
    // The step of 7 is odd, so any 256 bytes in a row all differ and a shifted or misplaced byte
    // shows. Byte 36 is 255, and byte 37 is 262, which wraps to 6.
    for (std::size_t i = 0; i < original_.size(); ++i) original_[i] = static_cast<char>(i * 7 + 3);
    // A file that does not start as a DOS program does is not accepted as a backup, so the
    // pattern's first two bytes give way to the signature.
    original_.replace(0, 2, "MZ");
  }
  // Some tests have closed image_ themselves by now, so closing it a second time must do no harm.
  ~GameSave() override { CloseGameImage(image_); }

  // Opens name (holding bytes) for saving and reads its slots.
  void Open(const std::string& name, const std::string& bytes, mode_t mode = 0640) {
    WriteFileBytes(name, bytes);
    // The mode is set before the file is opened, so that a backup can be checked for carrying the
    // same one.
    fs::permissions(name, static_cast<fs::perms>(mode));
    image_.name = name;
    OpenGameImage(image_, GameFileAccess::kReadWriteLocked);
    ReadSlotTable(image_, slots_);
  }

  // Declared first and so destroyed last: the image is closed, in the destructor's body, before
  // the folder goes.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string original_;
  GameImage image_;
  SlotTable slots_{};
};

TEST_F(GameSave, TheFirstSaveKeepsTheOriginalAndNoLaterOneTouchesIt) {
  Open("KOR.EXE", original_);
  slots_[1] = LoadoutSlot{4972, 1200, 10};
  EXPECT_TRUE(SaveGameImage(image_, slots_, KeepOriginal::kYes).written);
  EXPECT_EQ(ReadFileBytes("KOR.EXE.orig"), original_);
  // mkstemp makes files with mode 0600, so 0640 here shows that the game file's mode was carried
  // over to the copy.
  EXPECT_EQ(fs::status("KOR.EXE.orig").permissions(), static_cast<fs::perms>(0640));
  const std::string firstSave = ReadFileBytes("KOR.EXE");
  EXPECT_NE(firstSave, original_);

  // Another slot has to change, or the second save would have nothing to write. A backup made anew
  // now would hold the first save's bytes instead of original_.
  slots_[2] = LoadoutSlot{5192, 8, 1};
  EXPECT_TRUE(SaveGameImage(image_, slots_, KeepOriginal::kYes).written);
  EXPECT_EQ(ReadFileBytes("KOR.EXE.orig"), original_) << "a later save replaced the backup";
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"KOR.EXE", "KOR.EXE.orig"}));
}

TEST_F(GameSave, ASaveThatChangesNothingWritesNothing) {
  Open("kor.exe", original_);
  FileCallHook hook{[](const FileCall& c) {
                      // Making a temporary file stores no bytes by itself, so mkstemp is watched
                      // for separately. The expectation sits inside the hook so that a failure
                      // names the offending call.
                      EXPECT_FALSE(StoresBytes(c.kind) || c.kind == FileCallKind::kMkstemp) << FileCallName(c.kind);
                      return FileCallFault{};
                    },
                    {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  EXPECT_FALSE(SaveGameImage(image_, slots_, KeepOriginal::kYes).written);
  // The hook lives on this function's stack, so the previous one must be back in place before the
  // test returns.
  SetFileCallHook(previous);
  EXPECT_FALSE(fs::exists("kor.exe.orig"));
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
}

TEST_F(GameSave, NoBackupWhenThereIsNothingToKeepOrNoneIsWanted) {
  // An empty game file (as koredit creates a missing one): nothing to keep.
  Open("kor.exe", "");
  slots_[1] = LoadoutSlot{4972, 1200, 10};
  SaveGameImage(image_, slots_, KeepOriginal::kYes);
  EXPECT_FALSE(fs::exists("kor.exe.orig"));
  // Saving into the empty file lengthens it just far enough to hold the last slot record.
  EXPECT_EQ(fs::file_size("kor.exe"), 237813u);
  CloseGameImage(image_);

  fs::remove("kor.exe");
  Open("kor.exe", original_);
  slots_[1] = LoadoutSlot{4972, 1200, 11};
  SaveGameImage(image_, slots_, KeepOriginal::kNo);
  EXPECT_FALSE(fs::exists("kor.exe.orig"));
}

TEST_F(GameSave, AnythingOfTheBackupsNameIsLeftAloneAndDoesNotBlockTheSave) {
  Open("kor.exe", original_);
  fs::create_directory("kor.exe.orig");
  slots_[1] = LoadoutSlot{4972, 1200, 10};
  // With no backup possible, the save still goes ahead, unlike the case where making the copy
  // fails.
  EXPECT_TRUE(SaveGameImage(image_, slots_, KeepOriginal::kYes).written);
  EXPECT_TRUE(fs::is_directory("kor.exe.orig"));
  EXPECT_NE(ReadFileBytes("kor.exe"), original_);

  fs::remove("kor.exe.orig");
  fs::create_symlink("nowhere", "kor.exe.orig");
  // 10 shots are on disk from the save above, so 11 gives this one something to write. Without a
  // change the link would never be put to the test.
  slots_[1] = LoadoutSlot{4972, 1200, 11};
  SaveGameImage(image_, slots_, KeepOriginal::kYes);
  EXPECT_TRUE(fs::is_symlink("kor.exe.orig"));
  // exists follows links, so a backup written through the link would show up here as a new file.
  EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_F(GameSave, ABackupThatCannotBeMadeIsAFailedSaveThatLeavesNothing) {
  Open("kor.exe", original_);
  slots_[1] = LoadoutSlot{4972, 1200, 10};
  // A folder that refuses new files; the same save fails again until the
  // backup can be made.
  FileCallHook hook{[](const FileCall& c) { return c.kind == FileCallKind::kMkstemp ? FileCallFault{EACCES} : FileCallFault{}; }, {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  EXPECT_EQ(FailureOf([&] { SaveGameImage(image_, slots_, KeepOriginal::kYes); }), "Path/File access error: kor.exe.orig (Permission denied)");
  SetFileCallHook(previous);
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"kor.exe"}));
  // The failed save must not count slot 1 as stored. The same call, with the hook gone, still
  // finds the change and makes the backup.
  EXPECT_TRUE(SaveGameImage(image_, slots_, KeepOriginal::kYes).written);
  EXPECT_EQ(ReadFileBytes("kor.exe.orig"), original_);
}

TEST_F(GameSave, ABackupThatDoesNotReadBackGoes) {
  Open("kor.exe", original_);
  slots_[1] = LoadoutSlot{4972, 1200, 10};
  // A byte of the copy turns once it is in place.
  FileCallHook corrupt{{}, [](const FileCall& c) {
                         // This is the hook's second function, which runs after the call, so the
                         // renamed copy can already be read under its final name.
                         if (c.kind == FileCallKind::kRename && c.file == "kor.exe.orig") {
                           std::string bytes = ReadFileBytes("kor.exe.orig");
                           // Byte 100 goes from 191 to 190 (703 modulo 256, lowest bit flipped).
                           // The length stays the same, so only comparing the contents can find
                           // it.
                           bytes[100] ^= 1;
                           WriteFileBytes("kor.exe.orig", bytes);
                         }
                       }};
  FileCallHook* previous = SetFileCallHook(&corrupt);
  EXPECT_EQ(FailureOf([&] { SaveGameImage(image_, slots_, KeepOriginal::kYes); }),
            "Device I/O error: the saved bytes did not read back: kor.exe.orig");
  SetFileCallHook(previous);
  // Both the bad copy and its temporary file must be gone, or the next save could take the bad
  // copy for the original.
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"kor.exe"}));
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
}

TEST_F(GameSave, AGameFileReplacedSinceItWasOpenedIsNotWritten) {
  struct Case {
    const char* what;
    void (*replace)();
    const char* message;
  };
  const Case cases[] = {
      {"a copy renamed over it",
       [] {
         // The copy has the same bytes as the file it replaces, so the contents cannot give the
         // swap away; only which file the name leads to has changed.
         fs::copy_file("kor.exe", "kor.new");
         fs::rename("kor.new", "kor.exe");
       },
       "kor.exe changed since koredit started: another file was put in its place"},
      {"a link to a copy elsewhere",
       [] {
         fs::create_directory("elsewhere");
         fs::copy_file("kor.exe", "elsewhere/kor.exe");
         fs::remove("kor.exe");
         fs::create_symlink("elsewhere/kor.exe", "kor.exe");
       },
       "kor.exe changed since koredit started: it is now a link to another file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("elsewhere");
    // remove takes away a link itself and not its target, so this works after either case.
    fs::remove("kor.exe");
    Open("kor.exe", original_);
    slots_[1] = LoadoutSlot{4972, 1200, 10};
    c.replace();
    EXPECT_EQ(FailureOf([&] { SaveGameImage(image_, slots_, KeepOriginal::kYes); }), c.message);
    EXPECT_EQ(ReadFileBytes("kor.exe"), original_) << "the file now there was written";
    std::string opened(original_.size(), '\0');
    // The descriptor still refers to the file first opened, although the name now leads elsewhere.
    // Reading through it shows whether the save went to that file instead.
    ASSERT_EQ(::pread(image_.fd, opened.data(), opened.size(), 0), static_cast<ssize_t>(opened.size()));
    EXPECT_EQ(opened, original_) << "the file opened was written";
    EXPECT_FALSE(fs::exists("kor.exe.orig")) << "a backup made";
    CloseGameImage(image_);
  }
}

// What each save reports: the slots it changed on disk, the backup made or
// found or why there is none, a file it lengthened.
TEST_F(GameSave, TheReportSaysWhatTheSaveDidOnDisk) {
  Open("kor.exe", original_);
  slots_[3] = LoadoutSlot{4972, 1200, 10};
  SaveReport r = SaveGameImage(image_, slots_, KeepOriginal::kYes);
  EXPECT_EQ(r.ChangedCount(), 1);
  EXPECT_TRUE(r.changed[3]);
  EXPECT_EQ(r.backup, SaveReport::Backup::kMade);
  EXPECT_FALSE(r.lengthened);

  slots_[4] = LoadoutSlot{4972, 1200, 11};
  r = SaveGameImage(image_, slots_, KeepOriginal::kYes);
  // Changes are counted against what is on disk now, not against the file as first opened.
  EXPECT_EQ(r.ChangedCount(), 1) << "slot 3 is on disk already";
  EXPECT_EQ(r.backup, SaveReport::Backup::kEarlier);
  EXPECT_FALSE(SaveGameImage(image_, slots_, KeepOriginal::kYes).written);
  // The lambda returns an altered copy and leaves slots_ alone. Slot 5's shots byte, at 237634,
  // holds 209 by the pattern, so 9 is a real change.
  r = SaveGameImage(image_, [&] { SlotTable t = slots_; t[5].shots = 9; return t; }(), KeepOriginal::kNo);
  EXPECT_EQ(r.backup, SaveReport::Backup::kEarlier) << "an earlier backup is still told of";
  CloseGameImage(image_);

  // An empty game file gets every record, and is lengthened.
  fs::remove("kor.exe.orig");
  fs::remove("kor.exe");
  Open("kor.exe", "");
  slots_[1] = LoadoutSlot{4972, 1200, 12};
  r = SaveGameImage(image_, slots_, KeepOriginal::kYes);
  // No record was on disk before, so all forty count as changed, although only slot 1 was edited.
  EXPECT_EQ(r.ChangedCount(), kSlotCount);
  EXPECT_TRUE(r.lengthened);
  EXPECT_EQ(r.lengthenedFrom, 0u);
  EXPECT_EQ(r.backup, SaveReport::Backup::kNone);
  // Having nothing to keep is not a backup turned down, so no reason is given.
  EXPECT_EQ(r.noBackupWhy, "");
}

// A backup is the original or nothing: anything else of its name is not
// taken for one, blocks nothing, is never written over, and is named.
TEST_F(GameSave, AFalseBackupIsNoBackupAndIsLeftAsItIs) {
  struct Case {
    const char* what;
    // A std::function, since some of these lambdas capture original_ or text and could not become
    // plain function pointers.
    std::function<void()> plant;
    std::string why;
  };
  const std::string text = "# koredit loadout 1\n";
  const Case cases[] = {
      {"a link to a copy of the original", [&] { WriteFileBytes("copy", original_); fs::create_symlink("copy", "kor.exe.orig"); },
       "it is a symbolic link"},
      {"a link that leads nowhere", [] { fs::create_symlink("nowhere", "kor.exe.orig"); }, "it is a symbolic link"},
      {"a second name of the game file", [] { fs::create_hard_link("kor.exe", "kor.exe.orig"); },
       "it is the game file itself, by a second name"},
      {"a loadout file", [&] { WriteFileBytes("kor.exe.orig", text); },
       "it is not a DOS program of 237,813 bytes or more (it is 20 bytes)"},
      {"an empty file", [] { WriteFileBytes("kor.exe.orig", ""); },
       "it is not a DOS program of 237,813 bytes or more (it is empty)"},
      {"a folder", [] { fs::create_directory("kor.exe.orig"); }, "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseGameImage(image_);
    fs::remove_all("kor.exe.orig");
    fs::remove("kor.exe");
    fs::remove("copy");
    Open("kor.exe", original_);
    // Planted after Open, so that the hard link is a second name for the very file that is held
    // open.
    c.plant();
    // symlink_status does not follow links, so a link or a folder gives an empty string here and
    // is not read.
    const std::string planted = fs::is_regular_file(fs::symlink_status("kor.exe.orig")) ? ReadFileBytes("kor.exe.orig") : "";
    slots_[1] = LoadoutSlot{4972, 1200, 10};
    const SaveReport r = SaveGameImage(image_, slots_, KeepOriginal::kYes);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.backup, SaveReport::Backup::kNone);
    EXPECT_EQ(r.noBackupWhy, "kor.exe.orig is not a backup: " + c.why);
    // The second name shares its bytes with the game file, so the save rightly changes what is
    // read through it. That case is left out of the comparison.
    if (c.why.find("second name") == std::string::npos && fs::is_regular_file(fs::symlink_status("kor.exe.orig"))) {
      EXPECT_EQ(ReadFileBytes("kor.exe.orig"), planted) << "written over";
    }
    EXPECT_FALSE(fs::exists("nowhere"));
    slots_[1] = LoadoutSlot{};
  }
}

}  // namespace
}  // namespace koredit
