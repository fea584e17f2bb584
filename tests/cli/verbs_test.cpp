// The command-line verbs on a game folder of the test's own: what they
// print, what they write and what they leave alone. (Every file call of
// their writes failing in turn is in tests/writepaths/.)
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "cli/diff.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/list.h"
#include "cli/restore.h"
#include "cli/run_verb.h"
#include "cli/set.h"
#include "game/game_image.h"
#include "game/loadout_files.h"
#include "loadout/defaults.h"
#include "fileio/system_calls.h"
#include "tests/cli/verb_run.h"
#include "tests/game_file_bytes.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// Only these three codes have a name here, so a slot with some other nonzero code is listed under
// a placeholder built from its weapon number. Where the tests show both, code and number fit 4576
// + 44 * (number - 1): number 10 is 4972, 14 is 5148 and 15 is 5192. Expected lines below depend
// on which codes are missing, so adding a name changes them.
constexpr char kDatabase[] = "4972,30 mm Chain Gun (Apache)\r\n5192,HellFire\r\n5148,TOW\r\n";

// Each test starts in a fresh folder holding a game file with the default slots and a small name
// database. The helpers run a verb in-process and return its status and both outputs. image_ keeps
// the starting bytes, so a test can compare the whole file afterwards and notice a stray write as
// well as a missing one.
class Verbs : public ::testing::Test {
 protected:
  Verbs() {
    HelicopterNames names;
    DefaultTable defaults;
    LoadDefaults(names, defaults);
    image_.assign(237813, '\0');
    // A repeating alphabet rather than zeros: bytes that a verb cleared, shifted or overwrote
    // outside the slot records would then differ from image_ in the whole-file comparisons.
    for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<char>('A' + i % 26);
    // The "MZ" start and the full 237813 bytes are both needed for the verbs to accept the file
    // without a complaint. The slot records go in last, over the filler.
    image_ = ImageWithSlots(image_.replace(0, 2, "MZ"), DefaultSlotTable(defaults));
    WriteFileBytes("kor.exe", image_);
    WriteFileBytes("WEAP.DB", kDatabase);
  }

  static std::string Record(const LoadoutSlot& slot) {
    unsigned char bytes[kSlotRecordSize];
    EncodeSlot(slot, bytes);
    // The length is given because a record can hold zero bytes, as with shots 0, and a string
    // built from the pointer alone would stop at the first one.
    return std::string(reinterpret_cast<char*>(bytes), kSlotRecordSize);
  }
  // image_ with slot's record changed.
  std::string ImageWith(int slot, const LoadoutSlot& record) const {
    std::string image = image_;
    // Slots are numbered from 1 straight through all helicopters: the Apache has 9, so 10 is Black
    // Hawk 1, and 40 is Osprey 9, the last. The replacement is as long as what it replaces, so
    // nothing after it moves.
    image.replace(static_cast<std::size_t>(SlotPosition(slot)), kSlotRecordSize, Record(record));
    return image;
  }
  static FileArgument File(const std::string& name) { return FileArgument{name, name}; }

  // The verb as the command line runs it, reading input as its standard input.
  static auto ImportOf(const std::string& file, DryRun dryRun = DryRun::kNo, const std::string& input = "",
                       Force force = Force::kNo) {
    // Captured by copy because the closure can outlive the arguments: one test stores it and runs
    // it later. The input stream is made inside, so each run reads the input from its start.
    return [=](std::ostream& out, std::ostream& err) {
      std::istringstream in(input);
      return RunImport(File(file), dryRun, KeepOriginal::kYes, force, in, out, err);
    };
  }
  static VerbOutput Import(const std::string& file, DryRun dryRun = DryRun::kNo, const std::string& input = "",
                           Force force = Force::kNo) {
    return RunVerbInto(ImportOf(file, dryRun, input, force));
  }
  static VerbOutput Set(const std::vector<std::string>& settings, DryRun dryRun = DryRun::kNo, Force force = Force::kNo) {
    // Capturing by reference is enough here, since RunVerbInto calls the lambda before it returns.
    return RunVerbInto([&](std::ostream& out, std::ostream& err) {
      return RunSet(settings, dryRun, KeepOriginal::kYes, force, out, err);
    });
  }
  static VerbOutput Diff(const std::string& against) {
    return RunVerbInto([&](std::ostream& out, std::ostream& err) {
      std::istringstream in;
      return RunDiff(File(against), in, out, err);
    });
  }

  // Declared as a member so that it is set up before the constructor body runs: the relative names
  // written there, and by the tests, must land in this folder and not in the directory the tests
  // were started from.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string image_;
};

// The end of an editor's run in a folder without WEAP.DB (koredit.exe
// double-clicked in its own folder) says where it looked and how to start
// it on the game folder; in a game folder it says nothing more.
TEST(NoGameFolder, TheEndSaysWhereKoreditLookedAndHowToStartItOnTheGame) {
  const TemporaryFolder elsewhere(TemporaryFolder::Enter::kYes);
  WriteFileBytes("koredit.exe", "MZ");
  std::ostringstream err;
  SayWhenNoGameFolder(err);
  const std::string said = err.str();
  std::string here;
  ASSERT_EQ(sys::CurrentFolder(here), 0);
  EXPECT_EQ(said, NoGameFolderNote(here));
  EXPECT_NE(said.find("\n  " + here + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("which has no WEAP.DB"), std::string::npos) << said;
#ifdef _WIN32
  for (const char* how : {"drag that folder, or its KOR.EXE, onto koredit.exe", "shortcut", "C:\\Games\\KOR"})
#else
  for (const char* how : {"start it there", "koredit /path/to/kor"})
#endif
    EXPECT_NE(said.find(how), std::string::npos) << how << " in: " << said;
  for (std::size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << said.substr(start, end - start);

  WriteFileBytes("Weap.Db", kDatabase);
  std::ostringstream inGame;
  SayWhenNoGameFolder(inGame);
  EXPECT_EQ(inGame.str(), "");
}

TEST_F(Verbs, ListShowsEverySlotAsTheEditorNamesIt) {
  const VerbOutput o = RunVerbInto(RunList);
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // One heading and 40 slots. This has to stop the test on failure, because the lines below index
  // up to all[40].
  ASSERT_EQ(all.size(), 41u);
  EXPECT_EQ(all[0], "helicopter  slot  weapon  code    rounds  shots  name");
  EXPECT_EQ(all[1], "Apache      1     10      4972    1200    10     30 mm Chain Gun (Apache)");
  // An empty slot has code 0 and no weapon number, which is printed as a dash.
  EXPECT_EQ(all[2], "Apache      2     -       0       0       0      \u00AB\u00AB\u00AB\u2500\u2500\u2500 Null Item [Don't Edit] \u2500\u2500\u2500\u00BB\u00BB\u00BB");
  EXPECT_EQ(all[5], "Apache      5     13      5104    38      2      - Unknown Item - [13]");
  // With the heading at index 0, a line's index equals its slot number, so index 10 is the first
  // slot after the Apache's 9.
  EXPECT_EQ(all[10], "Black Hawk  1     1       4576    1500    5      - Unknown Item - [1]");
  // The first 18 characters are the helicopter and slot columns (12 and 6 wide), so only the
  // position of the last slot is checked and not its contents.
  EXPECT_EQ(all[40].substr(0, 18), "Osprey      9     ");
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);
}

TEST_F(Verbs, ExportThenImportOfAnEditedFileChangesExactlyTheSlotsEdited) {
  const VerbOutput exported =
      RunVerbInto([](std::ostream& out, std::ostream& err) { return RunExport(File("a.txt"), "2026-12-23", out, err); });
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "");
  std::string text = ReadFileBytes("a.txt");
  // The two comment lines take 20 and 27 characters and the blank line with "[A" takes 3, which
  // makes 50. The day is an argument of RunExport, so the heading can be compared exactly.
  EXPECT_EQ(text.substr(0, 50), "# koredit loadout 1\n# from kor.exe, 2026-12-23\n\n[A");
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "a.txt", "kor.exe"}));

  const std::string from = "3   weapon 15    rounds 8       shots 1    # HellFire\n";
  // Stops the test if the exported line looks different, since the replace below would throw on a
  // position of npos.
  ASSERT_NE(text.find(from), std::string::npos) << text;
  // The new line drops the column padding and the trailing comment, so the import is also shown to
  // read a line less tidy than the export writes.
  text.replace(text.find(from), from.size(), "3 weapon 14 rounds 16 shots 2\n");
  WriteFileBytes("a.txt", text);
  const VerbOutput dry = Import("a.txt", DryRun::kYes);
  EXPECT_EQ(dry.status, 0) << dry.err;
  const std::string change = "Apache 3: 5192 8 1 (HellFire) -> 5148 16 2 (TOW)\n";
  EXPECT_EQ(dry.out, change + "nothing written (dry run)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_) << "--dry-run wrote";
  EXPECT_FALSE(fs::exists("kor.exe.orig"));

  const VerbOutput imported = Import("a.txt");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, change + "kept the original as kor.exe.orig\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), ImageWith(3, LoadoutSlot{5148, 16, 2}));
  EXPECT_EQ(ReadFileBytes("kor.exe.orig"), image_);
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kDatabase);
  EXPECT_EQ(Diff("a.txt").out, "a.txt -> kor.exe\nno differences\n");
  // A second import of the same file finds the slots as it wants them and prints neither a change
  // nor a word about a backup.
  EXPECT_EQ(Import("a.txt").out, "no differences\n");

  // Later imports find the backup there; --no-backup makes none.
  text.replace(text.find("3 weapon 14 rounds 16 shots 2\n"), 29, "3 weapon 14 rounds 17 shots 2\n");
  WriteFileBytes("a.txt", text);
  EXPECT_EQ(Import("a.txt").out, "Apache 3: 5148 16 2 (TOW) -> 5148 17 2 (TOW)\nno backup made: kor.exe.orig is there already\n");
  fs::remove("kor.exe.orig");
  // Puts the first contents back, so the next change starts from 5192 8 1 again. With the backup
  // removed as well, its absence afterwards can only come from the option.
  WriteFileBytes("kor.exe", image_);
  // Calls RunImport directly because the Import helper always asks for the original to be kept.
  const VerbOutput none = RunVerbInto([](std::ostream& out, std::ostream& err) {
    std::istringstream in;
    return RunImport(File("a.txt"), DryRun::kNo, KeepOriginal::kNo, Force::kNo, in, out, err);
  });
  EXPECT_EQ(none.out, "Apache 3: 5192 8 1 (HellFire) -> 5148 17 2 (TOW)\nno backup made (--no-backup)\n");
  EXPECT_FALSE(fs::exists("kor.exe.orig"));
}

// A [Names] section reaches WEAP.DB through the same save as the slots, its
// original kept first; --dry-run lists the renames and writes nothing; a
// file of names alone writes no record of the game file.
TEST_F(Verbs, ImportWritesTheNamesOfItsNamesSectionIntoTheDatabase) {
  const std::string head = "# koredit loadout 1\n";
  WriteFileBytes("names.txt", head + "[Apache]\n3 rounds 16\n[Names]\nweapon 15 \"Hellfire II\"\nweapon 14 none\nweapon 20 \"Hydra 70\"\n");
  // The slots are named as WEAP.DB named them before.
  const std::string lines = "Apache 3: 5192 8 1 (HellFire) -> 5192 16 1 (HellFire)\n"
                            "weapon 14: TOW -> (none)\n"
                            "weapon 15: HellFire -> Hellfire II\n"
                            "weapon 20: (none) -> Hydra 70\n";
  const VerbOutput dry = Import("names.txt", DryRun::kYes);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, lines + "nothing written (dry run)\n");
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kDatabase) << "--dry-run wrote";
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "kor.exe", "names.txt"}));

  const VerbOutput imported = Import("names.txt");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, lines + "kept the original as kor.exe.orig\nkept the original as WEAP.DB.orig\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), ImageWith(3, LoadoutSlot{5192, 16, 1}));
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), "4972,30 mm Chain Gun (Apache)\r\n5192,Hellfire II\r\n5412,Hydra 70\r\n");
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kDatabase);
  EXPECT_EQ(Import("names.txt").out, "no differences\n") << "applied twice, nothing changes";

  // Names alone: WEAP.DB written, the game file not.
  const std::string image = ReadFileBytes("kor.exe");
  WriteFileBytes("only.txt", head + "[Names]\nweapon 15 none\n");
  const VerbOutput only = Import("only.txt");
  EXPECT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(only.out, "weapon 15: Hellfire II -> (none)\nno backup made: WEAP.DB.orig is there already\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), image);
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), "4972,30 mm Chain Gun (Apache)\r\n5412,Hydra 70\r\n");
}

// Files of kept edits go once an import has put all their edits on disk;
// the others stay.
TEST_F(Verbs, AnImportRemovesTheKeptEditsItPutsOnDisk) {
  const std::string mark = "# koredit loadout 1\n" + std::string(kUnsavedLoadoutMark);
  WriteFileBytes("kor.exe.unsaved.txt", mark + "kor.exe.unsaved.txt\n[Apache]\n3 weapon 15 rounds 16 shots 1\n");
  WriteFileBytes("kor.exe.unsaved-1.txt", mark + "kor.exe.unsaved-1.txt\n[Apache]\n4 empty\n");
  WriteFileBytes("kor.exe.unsaved-2.txt", mark + "kor.exe.unsaved-2.txt\n[Names]\nweapon 15 \"HellFire\"\n");
  const VerbOutput o = Import("kor.exe.unsaved.txt");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Apache 3: 5192 8 1 (HellFire) -> 5192 16 1 (HellFire)\nkept the original as kor.exe.orig\n"
                   "removed kor.exe.unsaved.txt: its edits are on disk\n"
                   "removed kor.exe.unsaved-2.txt: its edits are on disk\n");
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "kor.exe", "kor.exe.orig", "kor.exe.unsaved-1.txt"}));
  // A dry run removes nothing.
  WriteFileBytes("kor.exe.unsaved.txt", mark + "kor.exe.unsaved.txt\n[Apache]\n3 weapon 15 rounds 16 shots 1\n");
  EXPECT_EQ(Import("kor.exe.unsaved.txt", DryRun::kYes).out, "no differences\nnothing written (dry run)\n");
  EXPECT_TRUE(fs::exists("kor.exe.unsaved.txt"));
}

TEST_F(Verbs, ExportNeverWritesOverTheGamesFiles) {
  WriteFileBytes("kor.exe.orig", image_);
  fs::create_hard_link("kor.exe", "second-name.exe");
  std::vector<std::string> names{"kor.exe", "./WEAP.DB", "kor.exe.orig", "second-name.exe"};
  std::set<std::string> left{"WEAP.DB", "kor.exe", "second-name.exe"};
#ifndef _WIN32  // symbolic links need a privilege on Windows
  fs::create_symlink("kor.exe", "link.exe");
  names.push_back("link.exe");
  left.insert("link.exe");
#endif
  for (const std::string& name : names) {
    const VerbOutput o =
        RunVerbInto([&](std::ostream& out, std::ostream& err) { return RunExport(File(name), "2026-12-23", out, err); });
    EXPECT_EQ(o.status, 1) << name;
    EXPECT_NE(o.err.find("koredit: " + name + " is the game folder's "), std::string::npos) << o.err;
  }
  // Nor any name they or their backups may have, in any case and as
  // Windows resolves it, there or not: a loadout file by such a name would
  // be taken for the game's.
  fs::remove("kor.exe.orig");
  for (const char* name : {"kor.exe.orig", "KOR.EXE.orig", "Kor.Exe", "weap.db", "WEAP.DB.orig", "readme.doc",
                           "kor.exe.orig.1.", "WEAP.DB.orig.2 "}) {
    const VerbOutput o =
        RunVerbInto([&](std::ostream& out, std::ostream& err) { return RunExport(File(name), "2026-12-23", out, err); });
    EXPECT_EQ(o.status, 1) << name;
    // Where a name is found in any case (on Windows), it is one of the
    // files there, and said to be.
    std::string own;
    for (const char* file : {"kor.exe", "WEAP.DB"}) {
      if (fs::exists(name) && fs::equivalent(name, file)) own = file;
    }
    const std::string why = own.empty() ? " is a name of the game folder's own files or their backups" : " is the game folder's " + own;
    EXPECT_EQ(o.err, std::string("koredit: ") + name + why + "; export to a file of its own\n");
  }
  EXPECT_EQ(NamesIn(), left);
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kDatabase);
}

// A file there that is not a loadout file is replaced only with --force.
TEST_F(Verbs, ExportReplacesAFileThatIsNotALoadoutFileOnlyWithForce) {
  WriteFileBytes("notes.txt", "notes\n");
  const auto exportTo = [](OtherFiles others) {
    return RunVerbInto([&](std::ostream& out, std::ostream& err) {
      return RunExport(File("notes.txt"), "2026-12-23", out, err, WeaponsBy::kNumber, others);
    });
  };
  const VerbOutput refused = exportTo(OtherFiles::kKept);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "koredit: notes.txt exists and is not a loadout file: --force replaces it\n");
  EXPECT_EQ(ReadFileBytes("notes.txt"), "notes\n");
  const VerbOutput forced = exportTo(OtherFiles::kReplaced);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadFileBytes("notes.txt").rfind("# koredit loadout 1\n", 0), 0u);
  EXPECT_EQ(exportTo(OtherFiles::kKept).status, 0) << "a loadout file is replaced unasked";
}

TEST_F(Verbs, AFileWithAMistakeChangesNothingAndNamesEveryLine) {
  WriteFileBytes("apache.txt", "# koredit loadout 1\n[Apache]\n1 empty\n3 weapon 15 rounds 8 shots 300\n12 empty\n");
  const VerbOutput o = Import("apache.txt");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "koredit: apache.txt:4:28: shots must be 0 to 255, not 300\n"
            "koredit: apache.txt:5:1: there is no slot 12 on the Apache (it has 9)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "apache.txt", "kor.exe"}));

  const VerbOutput missing = Import("none.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "koredit: File not found: none.txt\n");
}

TEST_F(Verbs, ImportReadsStandardInputAndTakesTheLockAsQSDoes) {
  const std::string osprey = "# koredit loadout 1\n[osprey]\n9 code -3100 rounds 5 shots 0\n";
  GameImage editor;
  editor.name = "kor.exe";
  OpenGameImage(editor, GameFileAccess::kReadWriteLocked);
  const VerbOutput refused = Import("-", DryRun::kNo, osprey);
  CloseGameImage(editor);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "koredit: kor.exe is locked by another program (another koredit on this folder, or any program holding a lock on it)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);

  const VerbOutput o = Import("-", DryRun::kNo, osprey);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Osprey 9: 0 0 0 (\u00AB\u00AB\u00AB\u2500\u2500\u2500 Null Item [Don't Edit] \u2500\u2500\u2500\u00BB\u00BB\u00BB) -> -3100 5 0 (\u00AB\u00AB\u00AB Unknown Item [problem?] \u00BB\u00BB\u00BB)\n"
                   "kept the original as kor.exe.orig\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), ImageWith(40, LoadoutSlot{-3100, 5, 0}));
}

// --set writes the slots it names together, or none, as --import writes a
// file's: the backup, the changes printed, --dry-run, the doubtful game file.
TEST_F(Verbs, SetWritesTheSlotsItNamesAsImportDoes) {
  // A setting changes only what it names: the first keeps the slot's shots at 1, the second keeps
  // code 4576 and rounds 1500. Helicopter and weapon names match in any case.
  const std::vector<std::string> two = {"Apache 3 weapon \"hellfire\" rounds 16", "black hawk 1 shots 2"};
  const std::string changes =
      "Apache 3: 5192 8 1 (HellFire) -> 5192 16 1 (HellFire)\n"
      "Black Hawk 1: 4576 1500 5 (- Unknown Item - [1]) -> 4576 1500 2 (- Unknown Item - [1])\n";
  std::string updated = ImageWith(3, LoadoutSlot{5192, 16, 1});
  updated.replace(static_cast<std::size_t>(SlotPosition(10)), kSlotRecordSize, Record(LoadoutSlot{4576, 1500, 2}));

  const VerbOutput dry = Set(two, DryRun::kYes);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, changes + "nothing written (dry run)\n");
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "kor.exe"}));

  // The bad setting stands between two good ones, so writing them one by one would leave the first
  // in the file. In "2:25", 2 is the setting's place in the list and 25 the column where its 300
  // starts.
  const VerbOutput badOfThree = Set({two[0], "Osprey 1 rounds 1 shots 300", two[1]});
  EXPECT_EQ(badOfThree.status, 1);
  EXPECT_EQ(badOfThree.out, "");
  EXPECT_EQ(badOfThree.err, "koredit: --set 2:25: shots must be 0 to 255, not 300\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);

  const VerbOutput set = Set(two);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, changes + "kept the original as kor.exe.orig\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), updated);
  EXPECT_EQ(ReadFileBytes("kor.exe.orig"), image_);
  EXPECT_EQ(Set(two).out, "no differences\n");

  // Into a folder without a game file: refused without --force, and a
  // setting that does not read leaves no kor.exe behind either.
  fs::remove("kor.exe");
  fs::remove("kor.exe.orig");
  for (const std::vector<std::string>& settings : {two, std::vector<std::string>{"Apache 3 weapon \"Stinger\""}}) {
    const VerbOutput refused = Set(settings);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB"})) << refused.err;
  }
  const VerbOutput forced = Set(two, DryRun::kNo, Force::kYes);
  EXPECT_EQ(forced.status, 0) << forced.err;
  // With no game file to start from, the slot begins as zeros. The setting gives no shots, so they
  // are 0 here, where the same setting on the default slot left 1.
  EXPECT_EQ(ReadFileBytes("kor.exe").substr(static_cast<std::size_t>(SlotPosition(3)), kSlotRecordSize),
            Record(LoadoutSlot{5192, 16, 0}));
}

// The verbs that write the game file check, once they hold its lock, that
// its name still leads to the file they read: one put in its place is left
// as it is.
TEST_F(Verbs, ImportAndRestoreWriteNoGameFilePutInThePlaceOfTheOneRead) {
  SKIP_ON_WINDOWS(kNoRenameOverAnOpenFile);
  const std::string osprey = "# koredit loadout 1\n[osprey]\n9 code -3100 rounds 5 shots 0\n";
  const std::string replacement = ImageWith(1, LoadoutSlot{1, 2, 3});
  const std::pair<const char*, std::function<int(std::ostream&, std::ostream&)>> verbs[] = {
      {"--import", ImportOf("-", DryRun::kNo, osprey)},
      {"--restore", [](std::ostream& out, std::ostream& err) { return RunRestore(DoubtfulBackup::kRefuse, out, err); }},
  };
  for (const auto& [verb, run] : verbs) {
    SCOPED_TRACE(verb);
    WriteFileBytes("kor.exe", image_);
    // The backup differs from the game file in slot 40, so a restore that went ahead would have
    // something to write.
    WriteFileBytes("kor.exe.orig", ImageWith(40, LoadoutSlot{4, 5, 6}));
    const std::string backup = ReadFileBytes("kor.exe.orig");
    bool replaced = false;
    // Swaps the file at the verb's first flock call, after it has read the game file and before it
    // writes. The flag limits this to one swap for each verb and later proves that the hook ran.
    FileCallHook hook{{}, [&](const FileCall& c) {
                        if (c.kind != FileCallKind::kFlock || replaced) return;
                        replaced = true;
                        WriteFileBytes("kor.new", replacement);
                        // Renaming moves the name to a different file while the verb still has the
                        // old one open, so the verb's open file and the name no longer agree.
                        fs::rename("kor.new", "kor.exe");
                      }};
    FileCallHook* previous = SetFileCallHook(&hook);
    const VerbOutput o = RunVerbInto(run);
    // The hook lives on this loop's stack, so it must be taken out before the iteration ends.
    // Doing so right after the run also keeps the file reads below from reaching it.
    SetFileCallHook(previous);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "koredit: kor.exe changed since koredit started: another file was put in its place\n");
    EXPECT_EQ(ReadFileBytes("kor.exe"), replacement);
    EXPECT_EQ(ReadFileBytes("kor.exe.orig"), backup);
    EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "kor.exe", "kor.exe.orig"}));
  }
}

// Each line reads as the change that made the game file what it is: the
// base (the defaults, a loadout file, another game file) first, the game
// file second, as the first line says.
TEST_F(Verbs, DiffAgainstTheDefaultsAFileOrAnotherGameFile) {
  EXPECT_EQ(Diff("defaults").out, "defaults -> kor.exe\nno differences\n");
  WriteFileBytes("kor.exe", ImageWith(10, LoadoutSlot{4576, 1500, 9}));
  const std::string change = "Black Hawk 1: 4576 1500 5 (- Unknown Item - [1]) -> 4576 1500 9 (- Unknown Item - [1])\n";
  const VerbOutput defaults = Diff("defaults");
  EXPECT_EQ(defaults.status, 0);
  EXPECT_EQ(defaults.out, "defaults -> kor.exe\n" + change);

  // A game file, the backup say, is read as one; a partial loadout file
  // compares only the slots it names.
  WriteFileBytes("kor.exe.orig", image_);
  EXPECT_EQ(Diff("kor.exe.orig").out, "kor.exe.orig -> kor.exe\n" + change);
  // Names only Apache 1, with the values the game file has, so the change in slot 10 stays out of
  // the comparison and no difference is reported.
  WriteFileBytes("part.txt", "# koredit loadout 1\n[Apache]\n1 weapon 10 rounds 1200 shots 10\n");
  EXPECT_EQ(Diff("part.txt").out, "part.txt -> kor.exe\nno differences\n");
  WriteFileBytes("black.txt", "# koredit loadout 1\n[Black Hawk]\n1 code 4576 rounds 1500 shots 5\n");
  EXPECT_EQ(Diff("black.txt").out, "black.txt -> kor.exe\n" + change);

  // Starts as a game file does but is far too short to hold the slot records, so it can be read
  // neither as a loadout file nor as a game file.
  WriteFileBytes("short.bin", "MZ not a loadout");
  const VerbOutput neither = Diff("short.bin");
  EXPECT_EQ(neither.status, 1);
  EXPECT_EQ(neither.err,
            "koredit: short.bin:1:1: not a koredit loadout file, nor a game file (it is too short to hold the slot "
            "records)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), ImageWith(10, LoadoutSlot{4576, 1500, 9}));
}

// A named file beyond its verb's bound is refused, never read whole: a
// loadout file over 1 MB that would import (its slot line padded with
// comment lines), a file to compare with over 16 MB that would read as a
// game file. One at the bound is taken.
TEST_F(Verbs, ANamedFileOverItsBoundIsRefused) {
  const std::string osprey = "# koredit loadout 1\n[osprey]\n9 code -3100 rounds 5 shots 0\n";
  const auto padded = [&](std::size_t size) {
    std::string text = osprey;
    while (text.size() + 64 <= size) text += "# " + std::string(61, '-') + "\n";
    return text + "#" + std::string(size - text.size() - 2, '-') + "\n";
  };
  WriteFileBytes("at-bound.txt", padded(kLoadoutFileMostBytes));
  WriteFileBytes("big.txt", padded(kLoadoutFileMostBytes + 1));
  for (const DryRun dryRun : {DryRun::kYes, DryRun::kNo}) {
    const VerbOutput o = Import("big.txt", dryRun);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "koredit: big.txt is larger than 1 MB, the most koredit reads of a loadout file\n");
  }
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "at-bound.txt", "big.txt", "kor.exe"}));
  const VerbOutput atBound = Import("at-bound.txt", DryRun::kYes);
  EXPECT_EQ(atBound.status, 0) << atBound.err;
  EXPECT_EQ(atBound.out.substr(0, 9), "Osprey 9:");

  // The game file itself, grown to the bound and past it.
  std::string game = ImageWith(10, LoadoutSlot{4576, 1500, 9});
  game.resize(kGameFileMostBytes, '\0');
  WriteFileBytes("at-bound.exe", game);
  game.push_back('\0');
  WriteFileBytes("huge.exe", game);
  const VerbOutput huge = Diff("huge.exe");
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.out, "");
  EXPECT_EQ(huge.err, "koredit: huge.exe is larger than 16 MB, the most koredit reads of a file to compare with\n");
  const VerbOutput compared = Diff("at-bound.exe");
  EXPECT_EQ(compared.status, 0) << compared.err;
  EXPECT_EQ(compared.out, "at-bound.exe -> kor.exe\nBlack Hawk 1: 4576 1500 9 (- Unknown Item - [1]) -> 4576 1500 5 (- Unknown Item - [1])\n");
}

#ifndef _WIN32
// How --export - ended, run in a process of its own onto a standard output
// that output (dup2) makes: its status, or the signal that ended it, and
// what it said on standard error.
struct StandardOutputRun {
  int status = -1;
  int signal = 0;
  std::string err;
  std::string out;  // what a pipe it wrote to got
};

// output gives the descriptor to make standard output of, and the end of a
// pipe to read what was written from (-1 for none).
StandardOutputRun ExportToStandardOutput(const std::function<std::pair<int, int>()>& output, bool ignorePipeSignal) {
  int err[2];
  EXPECT_EQ(::pipe(err), 0);
  const auto [to, from] = output();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(to, 1);
    ::dup2(err[1], 2);
    // As the C library buffers the standard output of a program started
    // onto a file or a pipe: nothing reaches it before a flush.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    std::signal(SIGPIPE, ignorePipeSignal ? SIG_IGN : SIG_DFL);
    const int status = RunExport(FileArgument{"-", "-"}, "2026-12-23", std::cout, std::cerr);
    // What main's return does: the buffer flushed, whatever that gives, and
    // the status the verb returned.
    std::fflush(nullptr);
    ::_exit(status);
  }
  ::close(to);
  ::close(err[1]);
  StandardOutputRun r;
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  char buffer[65536];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) r.err.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  if (from >= 0) {
    for (ssize_t n; (n = ::read(from, buffer, sizeof buffer)) > 0;) r.out.append(buffer, static_cast<std::size_t>(n));
    ::close(from);
  }
  return r;
}

// --export - onto a standard output that fails it (a full disk, a pipe
// nobody reads) says so and ends with status 1, or with SIGPIPE where that
// is not ignored, as other tools do; never with status 0 and no word.
TEST_F(Verbs, AnExportToAStandardOutputThatFailsIsSaid) {
  const std::string cannot = "koredit: cannot write standard output\n";
  const auto pipeRead = [] {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    return std::pair{p[1], p[0]};
  };
  const auto pipeClosed = [] {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    ::close(p[0]);
    return std::pair{p[1], -1};
  };
  const StandardOutputRun read = ExportToStandardOutput(pipeRead, false);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.err, "");
  const VerbOutput inMemory = RunVerbInto(
      [](std::ostream& out, std::ostream& err) { return RunExport(FileArgument{"-", "-"}, "2026-12-23", out, err); });
  EXPECT_EQ(read.out.substr(0, 50), "# koredit loadout 1\n# from kor.exe, 2026-12-23\n\n[A");
  EXPECT_EQ(read.out, inMemory.out);

  const StandardOutputRun ignored = ExportToStandardOutput(pipeClosed, true);
  EXPECT_EQ(ignored.status, 1);
  EXPECT_EQ(ignored.err, cannot);
  const StandardOutputRun ended = ExportToStandardOutput(pipeClosed, false);
  EXPECT_EQ(ended.signal, SIGPIPE) << "status " << ended.status << ": " << ended.err;

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const StandardOutputRun full = ExportToStandardOutput([] { return std::pair{::open("/dev/full", O_WRONLY | O_CLOEXEC), -1}; }, true);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, cannot);
}
#endif

// A game file that cannot be the game's program: --import refuses to write
// into it unless forced, and every verb that goes on says so first.
TEST_F(Verbs, AFileThatIsNoGameProgramIsWrittenIntoOnlyWithForce) {
  const std::string osprey = "# koredit loadout 1\n[Osprey]\n9 code -3100 rounds 5 shots 0\n";
  const std::string change =
      "Osprey 9: 0 0 0 (\u00AB\u00AB\u00AB\u2500\u2500\u2500 Null Item [Don't Edit] \u2500\u2500\u2500\u00BB\u00BB\u00BB) -> "
      "-3100 5 0 (\u00AB\u00AB\u00AB Unknown Item [problem?] \u00BB\u00BB\u00BB)\n";
  const std::string head = "kor.exe is not a DOS program of 237,813 bytes or more ";
  const std::string shortFile = image_.substr(0, 5000);  // a DOS program cut short
  std::string notDos = image_;
  notDos.replace(0, 2, "\x7F" "E");
  const std::string anotherBuild = ImageWithSlots(image_, AnotherBuildsRecords());
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, head + "(it is empty: koredit created it, as the folder held no game file)"},
      {shortFile, head + "(it is 5,000 bytes)"},
      {notDos, head + "(it does not start as a DOS program does)"},
      {anotherBuild, kAnotherBuildsReason},
  };
  for (const auto& [image, why] : cases) {
    SCOPED_TRACE(why);
    fs::remove("kor.exe.orig");
    if (image) {
      WriteFileBytes("kor.exe", *image);
    } else {
      fs::remove("kor.exe");
    }
    const std::string reason = "koredit: " + why;
    // A game file the import created to write into goes again: it is not
    // said to be there.
    const std::string refusal = image ? reason + ": --force imports into it anyway\n"
                                      : "koredit: kor.exe was not there, and koredit made none: --force creates it and "
                                        "imports into it\n";
    const VerbOutput refused = Import("-", DryRun::kNo, osprey);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, refusal);
    EXPECT_EQ(NamesIn(), (image ? std::set<std::string>{"WEAP.DB", "kor.exe"} : std::set<std::string>{"WEAP.DB"}))
        << "a file made or left";
    if (image) {
      EXPECT_EQ(ReadFileBytes("kor.exe"), *image);
      const VerbOutput dry = Import("-", DryRun::kYes, osprey);
      EXPECT_EQ(dry.status, 0) << dry.err;
      EXPECT_EQ(dry.out, reason + "\n" + change + "nothing written (dry run)\n");
    }

    const VerbOutput forced = Import("-", DryRun::kNo, osprey, Force::kYes);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out, reason + "\n" + change +
                              (image ? "kept the original as kor.exe.orig\n" : "no backup made: kor.exe was empty\n"));
    const std::string now = ReadFileBytes("kor.exe");
    ASSERT_EQ(now.size(), std::max<std::size_t>(image.value_or("").size(), 237813));
    EXPECT_EQ(now.substr(static_cast<std::size_t>(SlotPosition(40)), kSlotRecordSize), Record(LoadoutSlot{-3100, 5, 0}));
    EXPECT_EQ(fs::exists("kor.exe.orig"), image.has_value()) << "the backup of a file that was not empty";
  }

  // --set is refused as --import is, and says what it left.
  WriteFileBytes("kor.exe", anotherBuild);
  const VerbOutput set = Set({"osprey 9 rounds 5"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, std::string("koredit: ") + kAnotherBuildsReason + ": --force imports into it anyway\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), anotherBuild);
  fs::remove("kor.exe");
  const VerbOutput setIntoNone = Set({"osprey 9 rounds 5"});
  EXPECT_EQ(setIntoNone.status, 1);
  EXPECT_EQ(setIntoNone.err, "koredit: kor.exe was not there, and koredit made none: --force creates it and imports into it\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status("kor.exe"))) << "a refused --set left kor.exe";

  // --list and --diff: the reason, then what they print of any game file.
  const std::pair<std::string, std::string> doubted[] = {
      {notDos, head + "(it does not start as a DOS program does)"},
      {anotherBuild, kAnotherBuildsReason},
  };
  for (const auto& [image, why] : doubted) {
    WriteFileBytes("kor.exe", image);
    const std::string reason = "koredit: " + why + "\n";
    const VerbOutput list = RunVerbInto(RunList);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, reason.size() + 11), reason + "helicopter ");
    const std::string diffHead = "defaults -> kor.exe\n" + reason;
    EXPECT_EQ(Diff("defaults").out.substr(0, diffHead.size()), diffHead);
  }
}

}  // namespace
}  // namespace koredit
