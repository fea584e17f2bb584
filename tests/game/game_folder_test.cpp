// The game-folder service with no screen at all (this binary links the
// game layer and what lies below it, and nothing that draws or reads keys):
// loading a folder, and what each save does and reports.
#include "game/game_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "fileio/file_owner.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/failure_of.h"
#include "tests/game_file_bytes.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// Both fixtures here build a real folder, run LoadTables on it, and let the tests compare the
// bytes and names left behind with what was reported. This one serves the load alone: its
// constructor writes a minimal kor.exe and WEAP.DB, and a test picks the access mode. The later
// fixture, GameFolderSave, loads for saving, then takes each save through PlanSave, which compares
// and writes nothing, and CarryOutSave, which acts on the plan and returns a SaveReport. File
// names are relative, so a folder must be entered first, and an open image is closed before the
// same tables are loaded again.
class LoadTablesTest : public ::testing::Test {
 protected:
  LoadTablesTest() {
    image_.assign(237813, 'x');
    // Numbers are stored low byte first: 6C 13 is 0x136C = 4972 and B0 04 is 0x04B0 = 1200, then
    // one byte 0A = 10. The replacement is taken as a C string, so a zero byte among these five
    // would end it early and shorten the image. From 237610 to the end there are 203 bytes, the
    // size of the slot transfers expected further down.
    image_.replace(237610, 5, "\x6C\x13\xB0\x04\x0A");  // slot 1: 4972, 1200 rounds, 10 shots
    WriteFileBytes("kor.exe", image_);
    WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
  }
  // This body runs before any member is destroyed, so the game file is closed while its folder
  // still exists. A test may have closed the image already or never opened it, so closing has to
  // be harmless then too.
  ~LoadTablesTest() override { CloseGameImage(tables_.image); }

  // Declared first so that the folder is entered before the constructor body writes its relative
  // names, and is the last member to be destroyed.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string image_;
  GameTables tables_;
};

// The step callback records the order of the load: the database first, then the game file opened,
// then its slots read. The failure test below relies on that same order.
TEST_F(LoadTablesTest, ReadsTheFolderInOrderForAVerbThatOnlyReads) {
  std::vector<LoadStep> steps;
  LoadTables(tables_, GameFileAccess::kReadOnly, [&](LoadStep s) { steps.push_back(s); });
  EXPECT_EQ(steps, (std::vector<LoadStep>{LoadStep::kDatabaseRead, LoadStep::kGameFileOpened, LoadStep::kSlotsRead}));
  EXPECT_EQ(tables_.files.image, "kor.exe");
  EXPECT_EQ(tables_.slots[1], (LoadoutSlot{4972, 1200, 10}));
  // Slot 2 lies wholly in the 'x' filling. 'x' is 0x78, so the two-byte fields read 0x7878 and the
  // one-byte field 0x78.
  EXPECT_EQ(tables_.slots[2], (LoadoutSlot{0x7878, 0x7878, 0x78}));
  // Weapon 5192 lands at index 15, which the save tests use again when they rename it. Comparing
  // eight characters leaves out whatever the field holds after the name.
  EXPECT_EQ(tables_.db[15].name.substr(0, 8), "HellFire");
  // Neither file in the folder contains this name, so it does not come from them.
  EXPECT_EQ(tables_.names[2], "Black Hawk");
  EXPECT_EQ(DefaultSlot(tables_.defaults, 1), (LoadoutSlot{4972, 1200, 10}));
  EXPECT_FALSE(tables_.image.canWrite);
  EXPECT_EQ(ReadFileBytes("kor.exe"), image_);
}

// Each load here fails part-way and the same tables_ are then loaded again, so a failed load must
// leave them fit for another try.
TEST_F(LoadTablesTest, FailuresAreThrownWithTheWordsTheEditorUses) {
  fs::remove("kor.exe");
  // Read-only: a missing game file is a failure and is not created.
  EXPECT_EQ(FailureOf([&] { LoadTables(tables_, GameFileAccess::kReadOnly); }), "File not found: kor.exe");
  EXPECT_FALSE(fs::exists("kor.exe"));

  // A broken WEAP.DB stops the load before the game file is opened, so it
  // is not created even for saving.
  WriteFileBytes("WEAP.DB", "99999,Too big\r\n");
  // 99999 is above 65535, the most that the two bytes of a weapon number in a slot record can
  // hold.
  EXPECT_THROW(LoadTables(tables_, GameFileAccess::kReadWriteLocked), DbFormatError);
  EXPECT_FALSE(fs::exists("kor.exe"));
  fs::remove("WEAP.DB");
  EXPECT_EQ(FailureOf([&] { LoadTables(tables_, GameFileAccess::kReadWriteLocked); }), "File not found: WEAP.DB");
  EXPECT_FALSE(fs::exists("kor.exe"));
}

// A save killed half-way leaves its temporary file; the next start that
// holds the lock removes koredit's own, and nothing else: not the names a
// person gives copies of the game's files, not a folder, a link, a FIFO or
// a device of the temporary files' form, not another user's.
TEST_F(LoadTablesTest, TheTemporaryFilesOfAnEarlierRunAreRemovedUnderTheLock) {
  // Only the superuser can give a file to another user, so the expected result for
  // .koredit-tmp-other1 depends on who runs the test.
  const bool root = FileOwner::OfProcess().IsSuperuser();
  // The form that is removed is ".koredit-tmp-" at the start of the name and six characters after
  // it. "a1B2c3", "Zz9900" and "other1" fit; "toolong" has seven characters, "notes" stands before
  // the prefix, and the rest lack "-tmp-".
  for (const char* name : {".koredit-tmp-a1B2c3", ".koredit-tmp-Zz9900", ".koredit-tmp-other1", "WEAP.DB.koredit-backup",
                           "kor.exe.koredit-v1copy", "kor.exe.orig.koredit-master", "WEAP.DB.koredit-a1B2c3",
                           ".koredit-tmp-toolong", "notes.koredit-tmp-a1B2c3"})
    WriteFileBytes(name, "x");
  // "folder" has six letters, so the name fits the form and only the kind of entry can spare it.
  // The link, the FIFO and the device below have six characters for the same reason.
  fs::create_directory(".koredit-tmp-folder");
#ifndef _WIN32  // symbolic links need a privilege on Windows, and it has no root
  // The link leads to a regular file, so a check that followed links would take it for a removable
  // file. The entry itself must be looked at.
  fs::create_symlink("WEAP.DB", ".koredit-tmp-link00");
  ASSERT_EQ(MakeFifo(".koredit-tmp-fifo00"), 0);
  // A device node can be made by the superuser alone.
  static_cast<void>(::mknod(".koredit-tmp-dev000", S_IFCHR | 0600, makedev(1, 3)));
  if (root) {
    ASSERT_EQ(::chown(".koredit-tmp-other1", 65534, 65534), 0);  // another user's
  }
#endif
  // Taken after everything is planted, so the expected names are right whether or not mknod
  // succeeded.
  const std::set<std::string> before = NamesIn();

  LoadTables(tables_, GameFileAccess::kReadOnly);
  CloseGameImage(tables_.image);
  EXPECT_EQ(NamesIn(), before) << "a verb that only reads removed something";

  // This load takes the lock, which is what permits the removal; the read-only load above had to
  // leave the same names alone.
  LoadTables(tables_, GameFileAccess::kReadWriteLocked);
  std::set<std::string> kept = before;
  kept.erase(".koredit-tmp-a1B2c3");
  kept.erase(".koredit-tmp-Zz9900");
  // Without root the chown above did not happen, so this file belongs to the user running the test
  // and goes like the other two.
  if (!root) kept.erase(".koredit-tmp-other1");
  EXPECT_EQ(NamesIn(), kept);
}

// The higher number stands first, unlike the form koredit writes, where 4576 precedes 5192. A
// needless rewrite would therefore show in the bytes.
constexpr char kDatabase[] = "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n";

// A DOS program of the least length, its bytes differing from byte to
// byte, its records from record to record.
#ifdef _WIN32
constexpr char kOtherUserId[] = "S-1-5-21-1000-2000-3000-1001";
#else
constexpr char kOtherUserId[] = "65533";
#endif
// The expected message is built with the same lookup of the owner's name, so it holds whether or
// not the machine has a name for this id.
std::string OtherUserShown() { return native::OwnerName(kOtherUserId); }

// Supplies the game file the save tests start from. The "MZ" at the front is the mark of a DOS
// program and the length is the least accepted, so a plan has no reason to doubt it.
std::string GameProgram() {
  std::string image(kGameImageLeastSize, '\0');
  // The cast keeps the low eight bits: byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 is
  // 262 - 256 = 6. Neighbours always differ, so a copy shifted by one byte cannot compare equal.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  return ImageWithSlots(image.replace(0, 2, "MZ"), DistinctLoadout());
}

// Holds one folder and one set of tables for tests that save through them. Load may be called more
// than once, but the image must be closed in between. Tests that run a table of cases in separate
// folders use tables of their own and take only original_ from here.
class GameFolderSave : public ::testing::Test {
 protected:
  ~GameFolderSave() override { CloseGameImage(tables_.image); }

  // The folder with kor.exe (named name) holding image, loaded for saving.
  void Load(const std::string& image, const std::string& name = "kor.exe", mode_t mode = 0640) {
    WriteFileBytes(name, image);
    fs::permissions(name, static_cast<fs::perms>(mode));
    // Read back rather than assumed, because Windows may not give the mode asked for; the backup's
    // permissions are compared with this value.
    permissions_ = PermissionsOf(name);
    WriteFileBytes("WEAP.DB", kDatabase);
    LoadTables(tables_, GameFileAccess::kReadWriteLocked);
  }
  // Asks for the slots alone, so WEAP.DB is left out of the request. Planning and saving happen in
  // one call; tests that look at the plan, or save the database, call the two functions
  // themselves.
  SaveReport Save(KeepOriginal keep = KeepOriginal::kYes) {
    return CarryOutSave(tables_, PlanSave(tables_, {.slots = &tables_.slots, .keep = keep}));
  }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  const std::string original_ = GameProgram();
  GameTables tables_;
  fs::perms permissions_{};  // the game file's as loaded: mode, or on Windows what it gives
};

// Each way a save can go, as its report says it and as the folder shows it.
TEST_F(GameFolderSave, TheReportSaysWhatTheSaveDid) {
  enum class Backup { kNone, kFile, kText, kLinkToNowhere };
  // The defaults describe the plain case: two edited slots and the database written, with a new
  // backup made. A case below names only what differs, and designated initialisers must keep the
  // order of these fields.
  struct Case {
    const char* name;
    // An empty file has no original to keep, so the report says kNonePossible and names no backup,
    // even when a good kor.exe.orig is lying there.
    bool emptyGameFile = false;
    Backup backupBefore = Backup::kNone;
    KeepOriginal keep = KeepOriginal::kYes;
    bool editSlots = true;      // two slots changed in memory before the save
    bool saveSlots = true;      // the save asks for the slots ...
    bool saveDatabase = true;   // ... and for WEAP.DB
    SlotsSaved slots = SlotsSaved::kWritten;
    BackupKept backup = BackupKept::kMade;
    const char* backupThere = "kor.exe.orig";  // what the end line names
    bool lengthened = false;
    DatabaseSaved database = DatabaseSaved::kWritten;
  };
  const Case cases[] = {
      {.name = "nothing to write", .editSlots = false, .slots = SlotsSaved::kAlreadyOnDisk,
       .backup = BackupKept::kNoneNeeded, .backupThere = ""},
      {.name = "written with a new backup"},
      {.name = "written with an earlier backup", .backupBefore = Backup::kFile, .backup = BackupKept::kFoundEarlier},
      {.name = "no backup wanted", .keep = KeepOriginal::kNo, .backup = BackupKept::kNoneWanted, .backupThere = ""},
      {.name = "no backup wanted, an earlier one there", .backupBefore = Backup::kFile, .keep = KeepOriginal::kNo,
       .backup = BackupKept::kFoundEarlier},
      {.name = "no backup possible of an empty file", .emptyGameFile = true, .backup = BackupKept::kNonePossible,
       .backupThere = "", .lengthened = true},
      {.name = "no backup possible of an empty file, a file of its name there", .emptyGameFile = true,
       .backupBefore = Backup::kFile, .backup = BackupKept::kNonePossible, .backupThere = "", .lengthened = true},
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {.name = "a link to nowhere in its place: the original under the next name", .backupBefore = Backup::kLinkToNowhere,
       .backupThere = "kor.exe.orig.1"},
#endif
      {.name = "a text file in its place: the original under the next name", .backupBefore = Backup::kText,
       .backupThere = "kor.exe.orig.1"},
      {.name = "the database unchanged", .saveDatabase = false, .database = DatabaseSaved::kUnchanged},
      {.name = "the database alone", .saveSlots = false, .slots = SlotsSaved::kLeft, .backup = BackupKept::kNoneNeeded,
       .backupThere = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder inside the fixture's own, so a backup left by one case cannot be
    // found by the next.
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    const std::string image = c.emptyGameFile ? std::string() : original_;
    if (c.backupBefore == Backup::kFile) WriteFileBytes("kor.exe.orig", original_);
    if (c.backupBefore == Backup::kText) WriteFileBytes("kor.exe.orig", "an earlier backup");
    if (c.backupBefore == Backup::kLinkToNowhere) fs::create_symlink("nowhere", "kor.exe.orig");
    GameTables t;
    WriteFileBytes("kor.exe", image);
    WriteFileBytes("WEAP.DB", kDatabase);
    LoadTables(t, GameFileAccess::kReadWriteLocked);
    if (c.editSlots) {
      // Two slots are changed, which is why a written report lists two entries further down.
      t.slots[1] = LoadoutSlot{5192, 8, 1};
      t.slots[40] = LoadoutSlot{-1, 2, 3};
    }
    // The database is changed in memory in every case. Whether WEAP.DB is written then depends
    // only on the request: with a null database it stays unchanged on disk despite this edit.
    t.db[50].present = -1;
    t.db[50].name = FitField("Added", kWeaponNameWidth);

    // A null pointer leaves that half out of the save. Slots left out are reported as kLeft, which
    // differs from kAlreadyOnDisk, where they were asked for and found equal.
    const SaveRequest request{.slots = c.saveSlots ? &t.slots : nullptr, .database = c.saveDatabase ? &t.db : nullptr,
                              .keep = c.keep};
    const SaveReport report = CarryOutSave(t, PlanSave(t, request));
    CloseGameImage(t.image);
    // The streamed message is evaluated only when the expectation fails, so the empty optional is
    // not read on success.
    EXPECT_FALSE(report.failure.has_value()) << FailureMessage(report.failure->error);
    EXPECT_EQ(report.slots, c.slots);
    EXPECT_EQ(report.backup, c.backup);
    EXPECT_EQ(report.BackupThere(), c.backupThere);
    EXPECT_EQ(report.lengthened, c.lengthened);
    EXPECT_EQ(report.database, c.database);
    // The edited slots alone are counted, also for the empty game file, where the save has the
    // whole length to write.
    EXPECT_EQ(report.written.size(), c.slots == SlotsSaved::kWritten ? 2u : 0u);

    const bool slotsWritten = c.slots == SlotsSaved::kWritten;
    // When slots are written, nothing but the slot records may differ from the starting image;
    // otherwise the file must be identical.
    EXPECT_EQ(ReadFileBytes("kor.exe"), slotsWritten ? ImageWithSlots(image, t.slots) : image);
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), c.database == DatabaseSaved::kWritten ? FormatWeaponDb(t.db) : kDatabase);
    switch (c.backupBefore) {
      case Backup::kNone:
        EXPECT_EQ(fs::exists("kor.exe.orig"), c.backup == BackupKept::kMade);
        if (c.backup == BackupKept::kMade) {
          EXPECT_EQ(ReadFileBytes("kor.exe.orig"), original_);
        }
        break;
      case Backup::kFile: EXPECT_EQ(ReadFileBytes("kor.exe.orig"), original_); break;
      case Backup::kText: EXPECT_EQ(ReadFileBytes("kor.exe.orig"), "an earlier backup"); break;
      case Backup::kLinkToNowhere:
        // is_symlink looks at the link itself. With "nowhere" still missing, this shows that the
        // save neither replaced the link nor wrote through it.
        EXPECT_TRUE(fs::is_symlink("kor.exe.orig"));
        EXPECT_FALSE(fs::exists("nowhere"));
        break;
    }
    // The numbered name appears only where something that is not a backup holds the first one. The
    // conversion to std::string makes this compare characters, not pointers.
    if (std::string(c.backupThere) == "kor.exe.orig.1") {
      EXPECT_EQ(ReadFileBytes("kor.exe.orig.1"), original_);
    } else {
      EXPECT_FALSE(fs::exists("kor.exe.orig.1"));
    }
  }
}

// WEAP.DB is written only when its bytes change, and then its original is
// kept first, as the game file's is.
TEST_F(GameFolderSave, TheDatabaseIsWrittenOnlyWhenItChangesItsOriginalKeptFirst) {
  struct Case {
    const char* name;
    bool rename;
    bool backupBefore;
    KeepOriginal keep;
    DatabaseSaved database;
    BackupKept backup;
    const char* backupThere;
  };
  const Case cases[] = {
      {"no name changed", false, false, KeepOriginal::kYes, DatabaseSaved::kUnchanged, BackupKept::kNoneNeeded, ""},
      {"a rename, with a new backup", true, false, KeepOriginal::kYes, DatabaseSaved::kWritten, BackupKept::kMade,
       "WEAP.DB.orig"},
      {"a rename, an earlier backup there", true, true, KeepOriginal::kYes, DatabaseSaved::kWritten,
       BackupKept::kFoundEarlier, "WEAP.DB.orig"},
      {"a rename, no backup wanted", true, false, KeepOriginal::kNo, DatabaseSaved::kWritten, BackupKept::kNoneWanted, ""},
  };
  // Differs from the WEAP.DB in the folder and still counts as an earlier backup, so the
  // database's backup need not match the present file.
  const std::string earlier = "4576,an earlier name\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    GameTables t;
    WriteFileBytes("kor.exe", original_);
    WeaponDb db{};
    ParseWeaponDb(kDatabase, db);
    // Parsing and formatting first puts the file in koredit's own form, so the bytes expected with
    // and without a rename both come from FormatWeaponDb.
    WriteFileBytes("WEAP.DB", FormatWeaponDb(db));  // as koredit writes it
    if (c.backupBefore) WriteFileBytes("WEAP.DB.orig", earlier);
    LoadTables(t, GameFileAccess::kReadWriteLocked);
    if (c.rename) t.db[15].name = FitField("OOPS", kWeaponNameWidth);
    const SavePlan plan = PlanSave(t, {.database = &t.db, .keep = c.keep});
    // The plan must already know whether the names changed, before anything is written.
    EXPECT_EQ(plan.writesDatabase, c.rename);
    const SaveReport report = CarryOutSave(t, plan);
    CloseGameImage(t.image);
    EXPECT_FALSE(report.failure.has_value());
    EXPECT_EQ(report.database, c.database);
    EXPECT_EQ(report.databaseBackup, c.backup);
    EXPECT_EQ(report.DatabaseBackupThere(), c.backupThere);
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), FormatWeaponDb(c.rename ? t.db : db));
    if (c.backupBefore) {
      EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), earlier);
    } else {
      EXPECT_EQ(fs::exists("WEAP.DB.orig"), c.backup == BackupKept::kMade);
      if (c.backup == BackupKept::kMade) {
        // The backup holds the bytes from before the rename, not the new ones.
        EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), FormatWeaponDb(db));
      }
    }
  }
}

// The names are compared, not the bytes: a database in another form than
// koredit writes (another order, LF line ends, a byte-order mark) is left,
// its time too, when no name changed; once a save has written it, the same
// names are on disk and a second save writes nothing.
TEST_F(GameFolderSave, TheDatabaseIsComparedByItsNamesNotByItsBytes) {
  const struct {
    const char* name;
    // The byte-order mark is a separate literal below because a hex escape takes every hex digit
    // after it: written in one piece, \xBF would swallow the 4576.
    std::string bytes;
  } forms[] = {
      {"as koredit writes it", "4576,Gun\r\n5192,HellFire\r\n"},
      {"another order", "5192,HellFire\r\n4576,Gun\r\n"},
      {"LF line ends", "4576,Gun\n5192,HellFire\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" "4576,Gun\r\n5192,HellFire\r\n"},
  };
  for (const auto& form : forms) {
    for (const bool rename : {false, true}) {
      SCOPED_TRACE(std::string(form.name) + (rename ? ", a rename" : ", no rename"));
      TemporaryFolder folder(TemporaryFolder::Enter::kYes);
      WriteFileBytes("kor.exe", original_);
      WriteFileBytes("WEAP.DB", form.bytes);
      // The time is moved an hour back so that a rewrite, even with identical bytes, would show as
      // a newer time.
      const auto timeBefore = fs::last_write_time("WEAP.DB") - std::chrono::hours(1);
      fs::last_write_time("WEAP.DB", timeBefore);
      GameTables t;
      LoadTables(t, GameFileAccess::kReadWriteLocked);
      if (rename) NameWeapon(t.db[15], "Hellfire II");
      const SavePlan plan = PlanSave(t, {.database = &t.db});
      EXPECT_EQ(plan.writesDatabase, rename);
      const SaveReport report = CarryOutSave(t, plan);
      EXPECT_FALSE(report.failure.has_value());
      EXPECT_EQ(report.database, rename ? DatabaseSaved::kWritten : DatabaseSaved::kUnchanged);
      EXPECT_EQ(fs::exists("WEAP.DB.orig"), rename);
      if (rename) {
        // Whichever form the file had, a written one comes out with ascending numbers, CRLF line
        // ends and no byte-order mark.
        EXPECT_EQ(ReadFileBytes("WEAP.DB"), "4576,Gun\r\n5192,Hellfire II\r\n");
        // The backup keeps the form as it was found, not as koredit would have written it.
        EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), form.bytes);
      } else {
        EXPECT_EQ(ReadFileBytes("WEAP.DB"), form.bytes);
        EXPECT_EQ(fs::last_write_time("WEAP.DB"), timeBefore);
      }
      // The names saved are the names on disk now.
      EXPECT_FALSE(PlanSave(t, {.database = &t.db}).writesDatabase);
      CloseGameImage(t.image);
    }
  }
}

// A failure stops the save where it comes: what was done before it stays
// done and is reported, and nothing after it is tried.
TEST_F(GameFolderSave, AFailureIsReportedWithWhatWasDoneBeforeIt) {
  Load(original_);
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  NameWeapon(tables_.db[15], "Renamed");  // so that WEAP.DB is to be written
  fs::remove("WEAP.DB");
  // The swap is made after the load, so the failure comes only when the save puts the new WEAP.DB
  // in place.
  fs::create_directory("WEAP.DB");  // nothing can replace a folder
  const SaveReport report =
      CarryOutSave(tables_, PlanSave(tables_, {.slots = &tables_.slots, .database = &tables_.db}));
  ASSERT_TRUE(report.failure.has_value());
  EXPECT_EQ(report.failure->file, "WEAP.DB");
  EXPECT_EQ(FailureMessage(report.failure->error), "Path/File access error: WEAP.DB (Is a directory)");
  // The game file is saved before WEAP.DB, so its slots and its backup are already done when the
  // database fails.
  EXPECT_EQ(report.slots, SlotsSaved::kWritten);
  EXPECT_EQ(report.backup, BackupKept::kMade);
  EXPECT_EQ(report.database, DatabaseSaved::kUnchanged);
  EXPECT_EQ(ReadFileBytes("kor.exe"), ImageWithSlots(original_, tables_.slots));

  // The backup failing first: the game file is the one not saved, and
  // WEAP.DB is not tried.
  CloseGameImage(tables_.image);
  fs::remove("WEAP.DB");
  // With the earlier backup in place none would need making, and the refusal below would not be
  // met at the backup.
  fs::remove("kor.exe.orig");
  Load(original_);
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  NameWeapon(tables_.db[15], "Renamed");
  // The first function of a hook runs before a file call and can make it fail with an error
  // number; a default FileCallFault lets it through. The second function, empty here, runs after
  // the call. Refusing kMkstemp stops a temporary file from being made.
  FileCallHook refuse{[](const FileCall& c) { return c.kind == FileCallKind::kMkstemp ? FileCallFault{EACCES} : FileCallFault{}; }, {}};
  FileCallHook* previous = SetFileCallHook(&refuse);
  const SaveReport refused =
      CarryOutSave(tables_, PlanSave(tables_, {.slots = &tables_.slots, .database = &tables_.db}));
  // Restored before the assertions, since ASSERT_TRUE can leave the test early and the hook is a
  // local object that must not stay registered after that.
  SetFileCallHook(previous);
  ASSERT_TRUE(refused.failure.has_value());
  // The report names the file that was not saved, kor.exe, while the error message names the file
  // that failed, kor.exe.orig.
  EXPECT_EQ(refused.failure->file, "kor.exe");
  EXPECT_EQ(FailureMessage(refused.failure->error), "Path/File access error: kor.exe.orig (Permission denied)");
  EXPECT_EQ(refused.slots, SlotsSaved::kLeft);
  EXPECT_EQ(refused.database, DatabaseSaved::kUnchanged);
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kDatabase);
}

// The plan compares with the records on disk as it finds them, reading the
// slot area once; the save then only writes it and reads it back.
TEST_F(GameFolderSave, ThePlanReadsTheSlotAreaOnceAndComparesWithWhatIsOnDisk) {
  Load(original_);
  // Another program writes slot 5 after koredit read it.
  std::string changed = original_;
  // One bit flipped makes slot 5 on disk differ from the record in memory, although nobody edited
  // the slot in koredit.
  changed[static_cast<std::size_t>(SlotPosition(5))] ^= 0x01;
  WriteFileBytes("kor.exe", changed);
  const LoadoutSlot asLoaded = tables_.slots[5];
  std::vector<std::string> transfers;
  // Records only the transfers of kor.exe that begin at the slot area, as call name and size, and
  // lets all calls through.
  FileCallHook hook{[&](const FileCall& c) {
                      if ((c.kind == FileCallKind::kPread || c.kind == FileCallKind::kPwrite) && c.file == "kor.exe" &&
                          c.offset == kGameFileLayout.slotAreaStart)
                        transfers.push_back(std::string(FileCallName(c.kind)) + " " + std::to_string(c.size));
                      return FileCallFault{};
                    },
                    {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  // No backup is asked for, so the transfers noted are those of the plan and the slot write.
  const SavePlan plan = PlanSave(tables_, {.slots = &tables_.slots, .keep = KeepOriginal::kNo});
  EXPECT_EQ(transfers, std::vector<std::string>{"pread 203"});
  ASSERT_EQ(plan.changes.size(), 1u);
  EXPECT_EQ(plan.changes[0].slot, 5);
  // The change runs from what is on disk to what is in memory, so the loaded value is the one to
  // be written.
  EXPECT_EQ(plan.changes[0].after, asLoaded);
  EXPECT_FALSE(plan.lengthens);
  EXPECT_EQ(plan.doubt, "");
  const SaveReport report = CarryOutSave(tables_, plan);
  SetFileCallHook(previous);
  EXPECT_EQ(report.slots, SlotsSaved::kWritten);
  // The first entry is the plan's. The save adds one write of all 203 bytes, though a single slot
  // differs, and one read to check it.
  EXPECT_EQ(transfers, (std::vector<std::string>{"pread 203", "pwrite 203", "pread 203"}));
  // Writing the slots held in memory puts the flipped bit back, so the file equals the original
  // again.
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
}

// The cut file still starts with "MZ", so its length is the cause of the doubt. Doubt does not
// prevent a plan: the slots are still to be written and the file to be lengthened.
TEST_F(GameFolderSave, ThePlanSaysWhyAGameFileIsInDoubt) {
  Load(original_.substr(0, 5000));
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  const SavePlan plan = PlanSave(tables_, {.slots = &tables_.slots});
  EXPECT_EQ(plan.doubt, "kor.exe is not a DOS program of 237,813 bytes or more (it is 5,000 bytes)");
  EXPECT_TRUE(plan.lengthens);
  EXPECT_FALSE(plan.WritesNoSlots());
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_.substr(0, 5000)) << "a plan wrote";
}

// The backup's name is the game file's name as found, upper case included, with ".orig" added. The
// second save changes another slot and must not take the already edited game file for the
// original.
TEST_F(GameFolderSave, TheFirstSaveKeepsTheOriginalAndNoLaterOneTouchesIt) {
  Load(original_, "KOR.EXE");
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  EXPECT_EQ(Save().backup, BackupKept::kMade);
  EXPECT_EQ(ReadFileBytes("KOR.EXE.orig"), original_);
  EXPECT_EQ(PermissionsOf("KOR.EXE.orig"), permissions_);
  EXPECT_NE(ReadFileBytes("KOR.EXE"), original_);

  tables_.slots[2] = LoadoutSlot{5192, 8, 1};
  const SaveReport second = Save();
  EXPECT_EQ(second.backup, BackupKept::kFoundEarlier);
  EXPECT_EQ(second.BackupThere(), "KOR.EXE.orig");
  EXPECT_EQ(ReadFileBytes("KOR.EXE.orig"), original_) << "a later save replaced the backup";
  // An exact list of names also shows that neither save left a temporary file.
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"KOR.EXE", "KOR.EXE.orig", "WEAP.DB"}));
}

// Both backups carry the time their originals were last changed, not the
// time of the save.
TEST_F(GameFolderSave, TheBackupsKeepTheOriginalsTime) {
  Load(original_);
  // 24 * 400 hours is 400 days, far enough from the present that the time of the save cannot be
  // mistaken for it.
  const auto then = fs::last_write_time("kor.exe") - std::chrono::hours(24 * 400);
  fs::last_write_time("kor.exe", then);
  // The two files get times an hour apart, so a backup given the other file's time would be
  // noticed.
  fs::last_write_time("WEAP.DB", then - std::chrono::hours(1));
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  // The database to save can be a separate copy; it is compared with what was loaded, not required
  // to be tables_.db itself.
  WeaponDb renamed = tables_.db;
  renamed[15].name = FitField("Hell Fire", kWeaponNameWidth);
  const SaveReport r = CarryOutSave(tables_, PlanSave(tables_, {.slots = &tables_.slots, .database = &renamed}));
  ASSERT_FALSE(r.failure.has_value()) << r.failure->error.what();
  ASSERT_EQ(r.backup, BackupKept::kMade);
  ASSERT_EQ(r.databaseBackup, BackupKept::kMade);
  EXPECT_EQ(fs::last_write_time("kor.exe.orig"), then);
  EXPECT_EQ(fs::last_write_time("WEAP.DB.orig"), then - std::chrono::hours(1));
  EXPECT_NE(fs::last_write_time("kor.exe"), then) << "the game file written keeps its old time";
}

// Comparing bytes afterwards would miss a rewrite with the same content, so the hook checks each
// call as it happens and fails the test on one that stores bytes or makes a temporary file.
TEST_F(GameFolderSave, ASaveThatChangesNothingWritesNothing) {
  Load(original_);
  FileCallHook hook{[](const FileCall& c) {
                      EXPECT_FALSE(StoresBytes(c.kind) || c.kind == FileCallKind::kMkstemp) << FileCallName(c.kind);
                      return FileCallFault{};
                    },
                    {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  EXPECT_EQ(Save().slots, SlotsSaved::kAlreadyOnDisk);
  SetFileCallHook(previous);
  EXPECT_FALSE(fs::exists("kor.exe.orig"));
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
}

// A folder, or the records of another build, under the backup's name must survive as they are. The
// original then goes to kor.exe.orig.1 and the report gives the reason.
TEST_F(GameFolderSave, AnythingOfTheBackupsNameIsLeftAloneAndDoesNotBlockTheSave) {
  const std::string anotherBuild = ImageWithSlots(original_, AnotherBuildsRecords());
  const struct {
    std::optional<std::string> bytes;  // none: a folder
    // For the second case the text is the shared reason without its first nine characters, with
    // "its" in their place.
    std::string why;
  } cases[] = {
      {std::nullopt, "it is a folder"},
      {anotherBuild, std::string("its") + (kAnotherBuildsReason + 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // In the first round nothing is open yet; later it closes the image of the round before, so
    // that Load can open the file again.
    CloseGameImage(tables_.image);
    fs::remove_all("kor.exe.orig");
    fs::remove("kor.exe.orig.1");
    if (c.bytes) {
      WriteFileBytes("kor.exe.orig", *c.bytes);
    } else {
      fs::create_directory("kor.exe.orig");
    }
    Load(original_);
    tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
    const SaveReport report = Save();
    EXPECT_EQ(report.slots, SlotsSaved::kWritten);
    EXPECT_EQ(report.backup, BackupKept::kMade);
    EXPECT_EQ(report.BackupThere(), "kor.exe.orig.1");
    EXPECT_EQ(ReadFileBytes("kor.exe.orig.1"), original_);
    EXPECT_EQ(report.notABackup, "kor.exe.orig is not a backup: " + c.why);
    if (c.bytes) {
      EXPECT_EQ(ReadFileBytes("kor.exe.orig"), *c.bytes);
    } else {
      EXPECT_TRUE(fs::is_directory("kor.exe.orig"));
    }
    EXPECT_NE(ReadFileBytes("kor.exe"), original_);
  }
}

// The backup comes before any write to the game file, so when it fails the folder must look as it
// did before the save.
TEST_F(GameFolderSave, ABackupThatCannotBeMadeIsAFailedSaveThatLeavesNothing) {
  Load(original_);
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  // A folder that refuses new files; the same save fails again until the
  // backup can be made.
  FileCallHook hook{[](const FileCall& c) { return c.kind == FileCallKind::kMkstemp ? FileCallFault{EACCES} : FileCallFault{}; }, {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  const SaveReport failed = Save();
  SetFileCallHook(previous);
  ASSERT_TRUE(failed.failure.has_value());
  EXPECT_EQ(FailureMessage(failed.failure->error), "Path/File access error: kor.exe.orig (Permission denied)");
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "kor.exe"}));
  // The same tables are saved again without a reload, so the failed attempt must have kept the
  // edit and the open file usable.
  EXPECT_EQ(Save().backup, BackupKept::kMade);
  EXPECT_EQ(ReadFileBytes("kor.exe.orig"), original_);
}

// A backup is read back after it is renamed into place, and only then is the game file written. A
// copy that differs is removed, so that no later save takes it for the original.
TEST_F(GameFolderSave, ABackupThatDoesNotReadBackGoes) {
  Load(original_);
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  // A byte of the copy turns once it is in place.
  FileCallHook corrupt{{}, [](const FileCall& c) {
                         // For a rename, the call's file is the new name, so this picks the moment
                         // the backup appears under its final name.
                         if (c.kind == FileCallKind::kRename && c.file == "kor.exe.orig") {
                           std::string bytes = ReadFileBytes("kor.exe.orig");
                           bytes[100] ^= 1;
                           WriteFileBytes("kor.exe.orig", bytes);
                         }
                       }};
  FileCallHook* previous = SetFileCallHook(&corrupt);
  const SaveReport report = Save();
  SetFileCallHook(previous);
  ASSERT_TRUE(report.failure.has_value());
  EXPECT_EQ(FailureMessage(report.failure->error), "Device I/O error: the saved bytes did not read back: kor.exe.orig");
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "kor.exe"}));
  EXPECT_EQ(ReadFileBytes("kor.exe"), original_);
}

// The game file stays open from load to save, so the name can come to lead to a different file.
// Both replacements hold the same bytes, so comparing content would not notice them.
TEST_F(GameFolderSave, AGameFileReplacedSinceItWasOpenedIsNotWritten) {
  SKIP_ON_WINDOWS(kNoRenameOverAnOpenFile);
  struct Case {
    const char* what;
    void (*replace)();
    const char* message;
  };
  const Case cases[] = {
      {"a copy renamed over it",
       [] {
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
    // Removes the link left by the second case, not what it leads to; otherwise Load could write
    // through the link.
    fs::remove("kor.exe");
    Load(original_);
    tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
    c.replace();
    const SaveReport report = Save();
    ASSERT_TRUE(report.failure.has_value());
    EXPECT_EQ(FailureMessage(report.failure->error), c.message);
    EXPECT_EQ(ReadFileBytes("kor.exe"), original_) << "the file now there was written";
    std::string opened(original_.size(), '\0');
    // Reads through the descriptor opened at load, which still reaches the old file although its
    // name now leads elsewhere.
    ASSERT_EQ(native::Pread(tables_.image.file.fd(), opened.data(), opened.size(), 0), static_cast<ssize_t>(opened.size()));
    EXPECT_EQ(opened, original_) << "the file opened was written";
    EXPECT_FALSE(fs::exists("kor.exe.orig")) << "a backup made";
    CloseGameImage(tables_.image);
  }
}

// A backup is the original or nothing: anything else of its name is not
// taken for one, blocks nothing, is never written over, and is named; the
// original is kept under the next name, which later saves take for it.
TEST_F(GameFolderSave, AFalseBackupIsNoBackupAndIsLeftAsItIs) {
  // A case plants something under kor.exe.orig, given the original bytes, and states the reason
  // the report must give for refusing it.
  struct Case {
    const char* what;
    std::function<void(const std::string& original)> plant;
    std::string why;
    bool othersOwn = false;  // kor.exe.orig is another user's
  };
  // Most cases fail one check: the loadout text is 20 bytes with its line end, and the "XX" file
  // keeps the full length so that only its start is wrong. The other user's copy has the right
  // start and length, which leaves its owner as the reason.
  const Case cases[] = {
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {"a link to a copy of the original",
       [](const std::string& o) {
         WriteFileBytes("copy", o);
         fs::create_symlink("copy", "kor.exe.orig");
       },
       "it is a symbolic link"},
#endif
      {"a second name of the game file", [](const std::string&) { fs::create_hard_link("kor.exe", "kor.exe.orig"); },
       "it is the game file itself, by a second name"},
      {"a loadout file", [](const std::string&) { WriteFileBytes("kor.exe.orig", "# koredit loadout 1\n"); },
       "it is not a DOS program of 237,813 bytes or more (it is 20 bytes)"},
      {"an empty file", [](const std::string&) { WriteFileBytes("kor.exe.orig", ""); },
       "it is not a DOS program of 237,813 bytes or more (it is empty)"},
      {"a long file that is no DOS program", [](const std::string& o) { WriteFileBytes("kor.exe.orig", "XX" + o.substr(2)); },
       "it is not a DOS program of 237,813 bytes or more (it does not start as a DOS program does)"},
      // Another user's copy, changed where no check can tell.
      {"another user's copy", [](const std::string& o) { WriteFileBytes("kor.exe.orig", ImageWithSlots(o, SlotTable{})); },
       "it is owned by " + OtherUserShown(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    GameTables t;
    WriteFileBytes("kor.exe", original_);
    WriteFileBytes("WEAP.DB", kDatabase);
    c.plant(original_);
    const std::string planted = ReadFileBytes("kor.exe.orig");
    // Reports another owner for kor.exe.orig without changing the file, so the case needs no
    // superuser rights.
    FileCallHook others{[&](const FileCall& call) {
                          FileCallFault fault;
                          if (c.othersOwn && call.kind == FileCallKind::kOwner && call.file == "kor.exe.orig")
                            fault.owner = kOtherUserId;
                          return fault;
                        },
                        {}};
    FileCallHook* previous = SetFileCallHook(&others);
    LoadTables(t, GameFileAccess::kReadWriteLocked);
    t.slots[1] = LoadoutSlot{4972, 1200, 10};
    const SaveReport r = CarryOutSave(t, PlanSave(t, {.slots = &t.slots}));
    EXPECT_FALSE(r.failure.has_value());
    EXPECT_EQ(r.slots, SlotsSaved::kWritten);
    EXPECT_EQ(r.backup, BackupKept::kMade);
    EXPECT_EQ(r.BackupThere(), "kor.exe.orig.1");
    EXPECT_EQ(r.notABackup, "kor.exe.orig is not a backup: " + c.why);
    EXPECT_EQ(ReadFileBytes("kor.exe.orig.1"), original_);
    // The second name is a hard link to the game file, so its bytes change with the save and
    // cannot be compared with those planted.
    if (c.why.find("second name") == std::string::npos) {
      EXPECT_EQ(ReadFileBytes("kor.exe.orig"), planted) << "written over";
    }
    // The next save finds the original under its number.
    t.slots[2] = LoadoutSlot{5192, 8, 1};
    const SaveReport next = CarryOutSave(t, PlanSave(t, {.slots = &t.slots}));
    SetFileCallHook(previous);
    CloseGameImage(t.image);
    EXPECT_EQ(next.backup, BackupKept::kFoundEarlier);
    EXPECT_EQ(next.BackupThere(), "kor.exe.orig.1");
    EXPECT_EQ(ReadFileBytes("kor.exe.orig.1"), original_);
    // The original under number 1 is recognised, so the later save does not go on to another
    // number.
    EXPECT_FALSE(fs::exists("kor.exe.orig.2"));
  }
}

// A save that lengthens a short game file says so, and from what length.
TEST_F(GameFolderSave, ALengthenedFileIsReported) {
  // 5,000 bytes are still an original worth keeping, so a backup is made here, unlike for an empty
  // file.
  Load(original_.substr(0, 5000));
  tables_.slots[1] = LoadoutSlot{4972, 1200, 10};
  const SaveReport r = Save();
  EXPECT_TRUE(r.lengthened);
  EXPECT_EQ(r.lengthenedFrom, 5000u);
  EXPECT_EQ(r.backup, BackupKept::kMade);
  EXPECT_EQ(fs::file_size("kor.exe"), kGameImageLeastSize);
}

}  // namespace
}  // namespace koredit
