// WEAP.DB's original: made once before the first write that changes the
// database, read back, never replaced, and only a file that is the
// original is taken for one; the restore puts it back and names each
// weapon whose name changes.
#include "game/database_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "fileio/failure_text.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/failure_of.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// The codes go up by 44 from 4576 for weapon 1, so 5192 is weapon 15 (616 / 44 + 1) and 5236 is
// weapon 16.
constexpr char kOriginal[] = "5192,HellFire\r\n5236,Stinger\r\n";

// folder_ is built before the constructor's body runs, so WEAP.DB, written there by its bare name,
// lands in the temporary folder. The permissions are read back after being set, and the tests
// compare against what was read, as 0640 need not survive unchanged on Windows.
class DatabaseBackup : public ::testing::Test {
 protected:
  DatabaseBackup() {
    WriteFileBytes("WEAP.DB", kOriginal);
    fs::permissions("WEAP.DB", static_cast<fs::perms>(0640));
    permissions_ = PermissionsOf("WEAP.DB");
  }
  // Taken anew for each call from the file then under that name. KeepOriginalDatabase needs it to
  // tell a backup from a second name of the database, whose bytes would otherwise pass.
  FileIdentity Identity(const std::string& name) const {
    FileStatus st{};
    native::Stat(name.c_str(), &st);
    return IdentityOf(st);
  }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  fs::perms permissions_{};  // WEAP.DB's: 0640, or on Windows what that gives
};

TEST_F(DatabaseBackup, IsMadeOnceReadBackAndNeverReplaced) {
  EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")), DatabaseOriginal::kMade);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal);
  EXPECT_EQ(PermissionsOf("WEAP.DB.orig"), permissions_);
  WriteFileBytes("WEAP.DB", "5192,OOPS\r\n");
  // WEAP.DB now holds other bytes than its backup. That must not matter: an earlier backup is
  // accepted as found, without being compared with the current database.
  EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")), DatabaseOriginal::kFoundEarlier);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal) << "a later save replaced the backup";
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "WEAP.DB.orig"}));
}

// Anything of the backup's name that is not the original is left as it is
// and is not taken for one.
TEST_F(DatabaseBackup, OnlyTheOriginalIsTakenForOne) {
  // The hard link holds a perfectly good database, so its identity alone gives it away. In the
  // last case 9000 lies past 8932, the code of weapon 100, so the file does not read as a weapons
  // database.
  const std::pair<const char*, void (*)()> cases[] = {
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {"a link", [] { fs::create_symlink("WEAP.DB", "WEAP.DB.orig"); }},
#endif
      {"a folder", [] { fs::create_directory("WEAP.DB.orig"); }},
      {"the database itself", [] { fs::create_hard_link("WEAP.DB", "WEAP.DB.orig"); }},
      {"no weapons database", [] { WriteFileBytes("WEAP.DB.orig", "9000,far beyond the table\r\n"); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all("WEAP.DB.orig");
    make();
    // symlink_status does not follow a link, so a link that was replaced by a copy of its target
    // would show up as a changed type.
    const auto before = fs::symlink_status("WEAP.DB.orig").type();
    EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")), DatabaseOriginal::kNotABackup);
    EXPECT_EQ(fs::symlink_status("WEAP.DB.orig").type(), before);
    // WEAP.DB is changed first, so that a restore from the false backup would show in its bytes.
    WriteFileBytes("WEAP.DB", "5192,OOPS\r\n");
    const DatabaseRestore r = RestoreDatabase(AT_FDCWD, "WEAP.DB");
    EXPECT_FALSE(r.backupThere);
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), "5192,OOPS\r\n") << "put back from what is no backup";
    fs::remove_all("WEAP.DB.orig");
    // The link cases are made from WEAP.DB itself, so it has to hold the original again before the
    // next case.
    WriteFileBytes("WEAP.DB", kOriginal);
  }
}

// A backup that cannot be made, or does not read back, fails the keeping
// and leaves no file; the next try makes it.
TEST_F(DatabaseBackup, AFailedBackupFailsAndLeavesNothing) {
  struct Case {
    const char* name;
    FileCallKind kind;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {"the folder refuses new files", FileCallKind::kMkstemp, EACCES, "Path/File access error: WEAP.DB.orig (Permission denied)"},
      {"a full disk", FileCallKind::kWrite, ENOSPC, "Disk full: WEAP.DB.orig"},
      {"a read-only file system", FileCallKind::kMkstemp, EROFS, "Path/File access error: WEAP.DB.orig (Read-only file system)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hook's first function is asked before a call is carried out. A fault with an error
    // number makes the call fail with it, and an empty fault lets it through.
    FileCallHook hook{[&c](const FileCall& call) { return call.kind == c.kind ? FileCallFault{c.error} : FileCallFault{}; }, {}};
    FileCallHook* previous = SetFileCallHook(&hook);
    const std::string failure = FailureOf([&] { KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")); });
    // The hook is global and refers to the loop's variable, so it is taken off before anything
    // else touches the disk.
    SetFileCallHook(previous);
    EXPECT_EQ(failure, c.message);
    EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
  }
  // Read back wrong: it goes.
  bool corrupted = false;
  // The second function runs after a call, here once the rename has put the backup in place. The
  // flag limits the damage to the first rename.
  FileCallHook hook{{}, [&](const FileCall& call) {
                      if (call.kind == FileCallKind::kRename && !corrupted) {
                        corrupted = true;
                        // Still a well-formed database line for weapon 15, so parsing it would
                        // find nothing wrong. The bytes have to be compared with those that were
                        // saved.
                        WriteFileBytes("WEAP.DB.orig", "5192,Hell\r\n");
                      }
                    }};
  FileCallHook* previous = SetFileCallHook(&hook);
  const std::string failure = FailureOf([&] { KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")); });
  SetFileCallHook(previous);
  EXPECT_EQ(failure, "Device I/O error: the saved bytes did not read back: WEAP.DB.orig");
  EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
  // With the hook gone the same call succeeds, which also shows that the bad copy was not left
  // behind to be taken for a backup.
  EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")), DatabaseOriginal::kMade);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal);
}

// Against the original, weapon 15 is the same, weapon 16 has another name and weapon 17 (code
// 5280) is new. So two changes are listed, in weapon order, and the new weapon's entry ends as not
// present.
TEST_F(DatabaseBackup, TheRestorePutsItBackAndNamesEachChange) {
  KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB"));
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n5236,OOPS\r\n5280,Side Winder\r\n");
  const DatabaseRestore r = RestoreDatabase(AT_FDCWD, "WEAP.DB");
  EXPECT_TRUE(r.backupThere);
  EXPECT_FALSE(r.wasTheSame);
  ASSERT_EQ(r.names.size(), 2u);
  EXPECT_EQ(r.names[0].weapon, 16);
  // Names are padded with blanks to their full width, so only their beginnings are compared.
  EXPECT_EQ(r.names[0].before.name.substr(0, 4), "OOPS");
  EXPECT_EQ(r.names[0].after.name.substr(0, 7), "Stinger");
  EXPECT_EQ(r.names[1].weapon, 17);
  EXPECT_NE(r.names[1].before.present, 0);
  EXPECT_EQ(r.names[1].after.present, 0);
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kOriginal);
  EXPECT_EQ(PermissionsOf("WEAP.DB"), permissions_);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal) << "the backup stays";

  // A second restore finds the bytes equal and has no change to name.
  const DatabaseRestore again = RestoreDatabase(AT_FDCWD, "WEAP.DB");
  EXPECT_TRUE(again.wasTheSame);
  EXPECT_TRUE(again.names.empty());
}

// The two wrong texts differ in one letter at an unchanged length, and by a missing last line. A
// missing file does not count as equal even to empty bytes; the answer is false, not a failure.
TEST_F(DatabaseBackup, TheBytesOnDiskAreComparedWhole) {
  EXPECT_TRUE(DatabaseBytesOnDisk(AT_FDCWD, "WEAP.DB", kOriginal));
  EXPECT_FALSE(DatabaseBytesOnDisk(AT_FDCWD, "WEAP.DB", "5192,HellFire\r\n5236,Stingex\r\n"));
  EXPECT_FALSE(DatabaseBytesOnDisk(AT_FDCWD, "WEAP.DB", "5192,HellFire\r\n"));
  fs::remove("WEAP.DB");
  EXPECT_FALSE(DatabaseBytesOnDisk(AT_FDCWD, "WEAP.DB", ""));
}

}  // namespace
}  // namespace koredit
