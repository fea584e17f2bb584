/*
 * These tests run the restore verb in a temporary folder and check its exit status, both output
 * streams, the bytes left on disk and the names in the folder. A fixture builds two images in
 * memory: what a backup holds, and the same program with two slots and one other byte changed. A
 * test plants these, or variants of them, as the game file and its .orig, adds WEAP.DB where names
 * matter, then calls the helper that captures the verb's output. The expected text fixes the order
 * of a report: slot changes, a count of other differing bytes, the game file restored, then the
 * weapon names and the database. Refusals are checked just as closely: status 1, a reason, and the
 * game file as it was.
 */
#include "cli/restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "game/game_image.h"
#include "tests/cli/verb_run.h"
#include "tests/game_file_bytes.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// Refusing is the default, as without --force, so a test that wants a doubtful backup put back has
// to pass kPutBack.
VerbOutput Restore(DoubtfulBackup doubtful = DoubtfulBackup::kRefuse) {
  return RunVerbInto([=](std::ostream& out, std::ostream& err) { return RunRestore(doubtful, out, err); });
}

// GoogleTest builds a new fixture for each test, so no test sees the files or images another one
// changed.
class RestoreTest : public ::testing::Test {
 protected:
  RestoreTest() {
    // 237,813 bytes is the least size the verb accepts as a DOS program, so this image just passes
    // the length check.
    original_.assign(237813, '\0');
    // 13 is odd, so the pattern runs through all 256 byte values before it repeats: bytes 0, 1 and
    // 2 are 5, 18 and 31. A restore that shifted or dropped a small block would therefore not
    // compare equal.
    for (std::size_t i = 0; i < original_.size(); ++i) original_[i] = static_cast<char>(i * 13 + 5);
    // The original's Apache 3 a HellFire, its Osprey 9 empty.
    SlotTable slots = DistinctLoadout();
    slots[3] = LoadoutSlot{5192, 8, 1};
    slots[40] = LoadoutSlot{};
    // The replace works on original_ in place and sets the "MZ" a DOS program starts with. Without
    // it every restore from this image would be refused.
    original_ = ImageWithSlots(original_.replace(0, 2, "MZ"), slots);
    // Apache 3 and Osprey 9 edited, and one byte of the program patched.
    slots[3] = LoadoutSlot{5148, 8, 1};
    // Code -1 belongs to no weapon of the table, so the report has to name this slot as an unknown
    // item.
    slots[40] = LoadoutSlot{-1, -2, 255};
    changed_ = ImageWithSlots(original_, slots);
    // The XOR flips one bit, so the byte differs from the original's whatever its value was. It
    // lies outside the slot records and is the "1 byte" the reports count.
    changed_[1000] = static_cast<char>(changed_[1000] ^ 0x40);
  }

  std::string RecordsOf(const std::string& image, int slot) {
    return RecordTextOf(DecodeSlot(reinterpret_cast<const unsigned char*>(image.data()) + SlotPosition(slot)));
  }
  static std::string RecordTextOf(const LoadoutSlot& s) {
    return std::to_string(s.code) + " " + std::to_string(s.rounds) + " " + std::to_string(s.shots);
  }

  // The tests use bare relative names such as kor.exe, which must lead into this folder and
  // nowhere else.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string original_;
  std::string changed_;
};

// The game file keeps its own permissions when its bytes are replaced, the backup is not used up,
// and a second run finds nothing to do.
TEST_F(RestoreTest, PutsTheOriginalBackAndSaysWhatChanged) {
  WriteFileBytes("KOR.EXE", changed_);
  // 0604 is a mode a newly created file is unlikely to get by default, so a restore that put a new
  // file there without copying the mode would be caught.
  fs::permissions("KOR.EXE", static_cast<fs::perms>(0604));
  const fs::perms permissions = PermissionsOf("KOR.EXE");  // on Windows, what 0604 gives
  WriteFileBytes("KOR.EXE.orig", original_);
  // WEAP.DB has no backup here: it only supplies the names in the slot lines, and the report says
  // nothing of restoring it.
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n5148,TOW\r\n");
  const VerbOutput r = Restore();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each slot named as --diff names it: what the restore changes it from,
  // and to.
  EXPECT_EQ(r.out, "Apache 3: 5148 8 1 (TOW) -> 5192 8 1 (HellFire)\n"
                   "Osprey 9: -1 -2 255 (\u00AB\u00AB\u00AB Unknown Item [problem?] \u00BB\u00BB\u00BB) -> 0 0 0 "
                   "(\u00AB\u00AB\u00AB\u2500\u2500\u2500 Null Item [Don't Edit] \u2500\u2500\u2500\u00BB\u00BB\u00BB)\n"
                   "1 byte outside the slot records differs\nrestored KOR.EXE from KOR.EXE.orig\n");
  EXPECT_EQ(ReadFileBytes("KOR.EXE"), original_);
  EXPECT_EQ(ReadFileBytes("KOR.EXE.orig"), original_) << "the backup stays";
  EXPECT_EQ(PermissionsOf("KOR.EXE"), permissions);
  // The exact set of names also shows that no temporary file stays behind.
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"KOR.EXE", "KOR.EXE.orig", "WEAP.DB"}));

  const VerbOutput again = Restore();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "KOR.EXE is the same as KOR.EXE.orig: nothing to restore\n");
}

// The restore has to write to the file the link leads to. Replacing the name itself would turn the
// link into a regular file and leave store/kor.exe edited.
TEST_F(RestoreTest, ALinkedGameFileKeepsItsLink) {
  SKIP_ON_WINDOWS("symbolic links need a privilege");
  fs::create_directory("store");
  WriteFileBytes("store/kor.exe", changed_);
  fs::create_symlink("store/kor.exe", "kor.exe");
  WriteFileBytes("kor.exe.orig", original_);
  EXPECT_EQ(Restore().status, 0);
  EXPECT_TRUE(fs::is_symlink("kor.exe"));
  EXPECT_EQ(ReadFileBytes("store/kor.exe"), original_);
}

TEST_F(RestoreTest, ALengthThatDiffersIsSaid) {
  // The four bytes of "tail" have no counterpart in the backup and count as differing. With the
  // patched byte that makes 5, and the length is 237813 + 4 = 237817.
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
  EXPECT_EQ(r.err, "koredit: kor.exe.orig is not a backup: it is a folder; nothing restored\n");
  // The folder has to go before a file can be written under the same name.
  fs::remove("kor.exe.orig");

  WriteFileBytes("kor.exe.orig", original_);
  GameImage editor;
  // The lock is held only across the next restore. It must be released before the later one, which
  // is expected to succeed.
  OpenGameImage(editor, GameFileAccess::kReadWriteLocked);
  r = Restore();
  CloseGameImage(editor);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "koredit: kor.exe is locked by another program (another koredit on this folder, or any program holding a lock on it)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), changed_);

  // The game file gone is what the backup is for: it is put back.
  fs::remove("kor.exe");
  // With no game file there are no permissions of its own to keep, so the restored file takes the
  // backup's. Nor is there anything to compare, so the report has no slot lines.
  fs::permissions("kor.exe.orig", static_cast<fs::perms>(0640));
  const fs::perms permissions = PermissionsOf("kor.exe.orig");
  r = Restore();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "restored kor.exe from kor.exe.orig (kor.exe was missing)\n");
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
  EXPECT_EQ(PermissionsOf("kor.exe"), permissions);
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"kor.exe", "kor.exe.orig"}));
}

// Only an original is put back: anything else of the backup's name is
// refused with the reason, and the game file is left as it is.
TEST_F(RestoreTest, AFalseBackupIsRefusedWithItsReason) {
  // plant makes the false backup in the current folder, and why is the text expected between "is
  // not a backup: " and "; nothing restored".
  struct Case {
    const char* what;
    std::function<void(const std::string& original)> plant;
    const char* why;
    bool onlyItsLoadoutArea = false;  // --force restores it
  };
  // The links are refused for what they are, even where the bytes behind them are the original's.
  // The 29 bytes of the loadout file are its 20-byte first line and the 9 of "[Apache]" with their
  // newlines.
  const Case cases[] = {
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {"a link to a file of the original's bytes",
       [](const std::string& o) { WriteFileBytes("secret", o); fs::create_symlink("secret", "kor.exe.orig"); },
       "it is a symbolic link"},
      {"a dangling link", [](const std::string&) { fs::create_symlink("nowhere", "kor.exe.orig"); }, "it is a symbolic link"},
#endif
      {"a second name of the game file", [](const std::string&) { fs::create_hard_link("kor.exe", "kor.exe.orig"); },
       "it is the game file itself, by a second name"},
      {"a loadout file", [](const std::string&) { WriteFileBytes("kor.exe.orig", "# koredit loadout 1\n[Apache]\n"); },
       "it is not a DOS program of 237,813 bytes or more (it is 29 bytes)"},
      {"an empty file", [](const std::string&) { WriteFileBytes("kor.exe.orig", ""); },
       "it is not a DOS program of 237,813 bytes or more (it is empty)"},
#ifndef _WIN32  // no FIFOs on Windows
      {"a FIFO", [](const std::string&) { ASSERT_EQ(MakeFifo("kor.exe.orig"), 0); }, "it is not a regular file"},
#endif
      {"a long file that is no DOS program",
       [](const std::string& o) { WriteFileBytes("kor.exe.orig", "XX" + o.substr(2)); },
       "it is not a DOS program of 237,813 bytes or more (it does not start as a DOS program does)"},
      {"a DOS program whose loadout area is garbage",
       [](const std::string& o) { WriteFileBytes("kor.exe.orig", ImageWithSlots(o, AnotherBuildsRecords())); },
       "its loadout area does not read as a loadout: only 12 of 40 records hold a weapon of the table or are empty "
       "(this may be another build of the game; koredit knows the loadout area of one build only)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Creating a link fails where the name exists, so what the last case planted is removed first.
    // For a link, remove takes the link and not its target.
    fs::remove("kor.exe.orig");
    fs::remove("secret");
    // This comes before plant because the hard link case needs kor.exe to link to.
    WriteFileBytes("kor.exe", changed_);
    c.plant(original_);
    const VerbOutput r = Restore();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("koredit: kor.exe.orig is not a backup: ") + c.why + "; nothing restored" +
                         (c.onlyItsLoadoutArea ? " (--force restores it anyway)\n" : "\n"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two images of 237,813 bytes.
    EXPECT_TRUE(ReadFileBytes("kor.exe") == changed_) << "the game file was written";
    // --force takes a DOS program whose loadout area alone fails, and
    // nothing else.
    if (!c.onlyItsLoadoutArea) {
      const VerbOutput forced = Restore(DoubtfulBackup::kPutBack);
      EXPECT_EQ(forced.status, 1);
      // The text is the same with --force, since the hint to use it is given only where it would
      // help.
      EXPECT_EQ(forced.err, r.err);
      EXPECT_TRUE(ReadFileBytes("kor.exe") == changed_) << "the game file was written";
    }
  }
}

// The original of another build, whose loadout area does not read as a
// loadout, is put back only when --force asks, and the reason comes first.
TEST_F(RestoreTest, ABackupWhoseLoadoutAreaIsGarbageIsPutBackOnlyWithForce) {
  // This image has the right length and start, so the loadout area is the one check it fails.
  const std::string anotherBuild = ImageWithSlots(original_, AnotherBuildsRecords());
  WriteFileBytes("kor.exe", changed_);
  WriteFileBytes("kor.exe.orig", anotherBuild);
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
  // The database has a usable backup that differs, so the refused run shows that a doubtful game
  // backup stops the whole restore, not just the game file's part.
  WriteFileBytes("WEAP.DB.orig", "5192,HellFire\r\n4972,Gun\r\n");
  const VerbOutput refused = Restore();
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(ReadFileBytes("kor.exe") == changed_) << "the game file was written";
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), "5192,HellFire\r\n") << "the database was written";

  const VerbOutput forced = Restore(DoubtfulBackup::kPutBack);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.err, "");
  const std::string first = forced.out.substr(0, forced.out.find('\n'));
  // The shared reason begins with a name of 7 characters, which the pointer offset skips so that
  // the backup's name can stand in its place. When forced, the reason goes to standard output and
  // standard error stays empty.
  EXPECT_EQ(first, std::string("koredit: kor.exe.orig") + (kAnotherBuildsReason + 7));
  EXPECT_NE(forced.out.find("restored kor.exe from kor.exe.orig\n"), std::string::npos) << forced.out;
  EXPECT_TRUE(ReadFileBytes("kor.exe") == anotherBuild) << "not put back";
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), "5192,HellFire\r\n4972,Gun\r\n");
}

// A slot is listed only when its record changes: a game file too short
// to hold the records reads them as zero, as a backup may hold them too.
TEST_F(RestoreTest, OnlyTheSlotsThatChangeAreListed) {
  // All records start as zero, the same as the cut file's missing ones read, so slot 2 is the only
  // difference to list.
  SlotTable slots{};
  slots[2] = LoadoutSlot{5148, 8, 1};
  const std::string backup = ImageWithSlots(original_, slots);
  WriteFileBytes("kor.exe.orig", backup);
  WriteFileBytes("kor.exe", backup.substr(0, 1000));
  const VerbOutput r = Restore();
  EXPECT_EQ(r.status, 0) << r.err;
  // The cut file lacks 237813 - 1000 = 236813 bytes. The 40 slot records of 5 bytes each, 200 in
  // all, are not counted, which leaves 236613. Without a WEAP.DB, code 5148 is shown by its weapon
  // number, 14.
  EXPECT_EQ(r.out, "Apache 2: 0 0 0 (\u00AB\u00AB\u00AB\u2500\u2500\u2500 Null Item [Don't Edit] \u2500\u2500\u2500\u00BB\u00BB\u00BB) -> "
                   "5148 8 1 (- Unknown Item - [14])\n"
                   "236613 bytes outside the slot records differ (kor.exe has 1000 bytes, kor.exe.orig 237813)\n"
                   "restored kor.exe from kor.exe.orig\n");
  EXPECT_TRUE(ReadFileBytes("kor.exe") == backup);
}

// Both sides of a slot line are named as WEAP.DB names the weapons when the
// restore starts, whatever the database's backup names them.
TEST_F(RestoreTest, BothSidesAreNamedAsTheDatabaseNamesThemNow) {
  // Starting from the original's own table leaves slot 3 as the only one that differs between the
  // two images.
  SlotTable slots = SlotTableOfImage(original_);
  slots[3] = LoadoutSlot{5236, 8, 1};
  WriteFileBytes("kor.exe.orig", ImageWithSlots(original_, slots));
  slots[3] = LoadoutSlot{5192, 8, 1};
  WriteFileBytes("kor.exe", ImageWithSlots(original_, slots));
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n5236,Stinger Mk2\r\n");
  WriteFileBytes("WEAP.DB.orig", "5192,Hell Fire\r\n5236,Stinger\r\n");
  const VerbOutput r = Restore();
  EXPECT_EQ(r.status, 0) << r.err;
  // Only the first line is compared, because the lines for the changed weapon names follow it.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "Apache 3: 5192 8 1 (HellFire) -> 5236 8 1 (Stinger Mk2)\n");
  // The database did change in this run, so the names above can only have been read before it was
  // put back.
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), "5192,Hell Fire\r\n5236,Stinger\r\n");
}

// Each file whose backup is there and differs is put back; the names that
// change are said as the slots are, a line each.
TEST_F(RestoreTest, PutsBackTheDatabaseToo) {
  const std::string original = "5192,HellFire\r\n5236,Stinger\r\n";
  struct Case {
    const char* name;
    bool gameBackup;
    const char* out;
  };
  // Weapon numbers follow from the codes, which rise by 44: 5192 is weapon 15, so 5236 is 16 and
  // 5280 is 17. HellFire is the same on both sides and gets no line. This database does not list
  // 5148, so Apache 3 starts from an unknown item.
  const Case cases[] = {
      {"both backups", true,
       "Apache 3: 5148 8 1 (- Unknown Item - [14]) -> 5192 8 1 (HellFire)\n"
       "Osprey 9: -1 -2 255 (\u00AB\u00AB\u00AB Unknown Item [problem?] \u00BB\u00BB\u00BB) -> 0 0 0 "
       "(\u00AB\u00AB\u00AB\u2500\u2500\u2500 Null Item [Don't Edit] \u2500\u2500\u2500\u00BB\u00BB\u00BB)\n"
       "1 byte outside the slot records differs\nrestored KOR.EXE from KOR.EXE.orig\n"
       "weapon 16: OOPS -> Stinger\nweapon 17: Side Winder -> (none)\nrestored WEAP.DB from WEAP.DB.orig\n"},
      {"the database's alone", false,
       "weapon 16: OOPS -> Stinger\nweapon 17: Side Winder -> (none)\nrestored WEAP.DB from WEAP.DB.orig\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case must start without a game backup, which the first one leaves behind.
    fs::remove("KOR.EXE.orig");
    WriteFileBytes("KOR.EXE", changed_);
    if (c.gameBackup) WriteFileBytes("KOR.EXE.orig", original_);
    WriteFileBytes("WEAP.DB.orig", original);
    WriteFileBytes("WEAP.DB", "5192,HellFire\r\n5236,OOPS\r\n5280,Side Winder\r\n");
    const VerbOutput r = Restore();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), original);
    // A missing game backup is no error while the database has one: the edited game file just
    // stays as it is.
    EXPECT_EQ(ReadFileBytes("KOR.EXE"), c.gameBackup ? original_ : changed_);
    const VerbOutput again = Restore();
    // The second run speaks only of files that have a backup.
    EXPECT_EQ(again.out, std::string(c.gameBackup ? "KOR.EXE is the same as KOR.EXE.orig: nothing to restore\n" : "") +
                             "WEAP.DB is the same as WEAP.DB.orig: nothing to restore\n");
  }
  // Neither backup: the game file's is not found.
  fs::remove("KOR.EXE.orig");
  fs::remove("WEAP.DB.orig");
  const VerbOutput none = Restore();
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "koredit: File not found: KOR.EXE.orig\n");
}

}  // namespace
}  // namespace koredit
