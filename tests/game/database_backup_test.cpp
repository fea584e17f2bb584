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
#include "weapondb/db_file.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// The restore test expects 5236 as weapon 16 and 5280, 44 further on, as weapon 17. Whole files
// are compared with these bytes, so the CR LF ends count too.
constexpr char kOriginal[] = "5192,HellFire\r\n5236,Stinger\r\n";

// Each test starts in a folder of its own that holds just WEAP.DB. The folder is a member, so it
// is built and entered before the constructor's body writes the file by its bare name.
class DatabaseBackup : public ::testing::Test {
 protected:
  DatabaseBackup() {
    WriteFileBytes("WEAP.DB", kOriginal);
    fs::permissions("WEAP.DB", static_cast<fs::perms>(0640));
    permissions_ = PermissionsOf("WEAP.DB");
  }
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
  // Now the database differs from the backup: a second keeping that copied again would put OOPS
  // into WEAP.DB.orig.
  WriteFileBytes("WEAP.DB", "5192,OOPS\r\n");
  EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")), DatabaseOriginal::kFoundEarlier);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal) << "a later save replaced the backup";
  // The whole folder is compared, so a temporary file left behind or a second, numbered backup
  // fails the test as well.
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "WEAP.DB.orig"}));
}

// Anything of the backup's name that is not the original is left as it is
// and is not taken for one: the original is kept under the next name,
// which the restore then puts back.
TEST_F(DatabaseBackup, OnlyTheOriginalIsTakenForOne) {
  struct Case {
    const char* name;
    void (*make)();
    const char* why;
    bool othersOwn = false;
  };
  const Case cases[] = {
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {"a link", [] { fs::create_symlink("WEAP.DB", "WEAP.DB.orig"); }, "it is a symbolic link"},
#endif
      {"a folder", [] { fs::create_directory("WEAP.DB.orig"); }, "it is not a regular file"},
      {"the database itself", [] { fs::create_hard_link("WEAP.DB", "WEAP.DB.orig"); },
       "it is the database itself, by a second name"},
      {"no weapons database", [] { WriteFileBytes("WEAP.DB.orig", "9000,far beyond the table\r\n"); },
       "it does not read as a weapons database"},
      // Text the reader passes over line by line, as code 0.
      {"an account list", [] { WriteFileBytes("WEAP.DB.orig", "root::0:0:x:/root:/bin/bash\n"); },
       "it does not read as a weapons database"},
      {"weapons and a line of a word", [] { WriteFileBytes("WEAP.DB.orig", "5192,HellFire\r\nroot::0:0::/:/bin/sh\r\n"); },
       "it does not read as a weapons database"},
      {"no weapon named", [] { WriteFileBytes("WEAP.DB.orig", "0,nothing\r\n\r\n"); }, "it does not read as a weapons database"},
      {"another user's copy", [] { WriteFileBytes("WEAP.DB.orig", "5192,Hell Fire\r\n"); },
       "it is owned by uid 65533", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (c.othersOwn) continue;  // the owner a SID, named otherwise
#endif
    // Of a link, remove_all takes just the link itself. The numbered backup has to go as well, or
    // the next case would find it and not answer kMade. WEAP.DB needs no reset, as the restore in
    // each round puts the original back.
    fs::remove_all("WEAP.DB.orig");
    fs::remove("WEAP.DB.orig.1");
    c.make();
    // For the last case the owner of WEAP.DB.orig is reported as 65533, without a real change of
    // owner, which needs privileges. The name is matched exactly, so WEAP.DB.orig.1 keeps its real
    // owner.
    FileCallHook others{[&](const FileCall& call) {
                          FileCallFault fault;
                          if (c.othersOwn && call.kind == FileCallKind::kOwner && call.file == "WEAP.DB.orig")
                            fault.owner = "65533";
                          return fault;
                        },
                        {}};
    // The hook refers to this round's locals, so the earlier one has to be back in force before
    // the round ends.
    FileCallHook* previous = SetFileCallHook(&others);
    // symlink_status does not follow a link: plain status would report the regular file behind it,
    // and a link replaced by a copy would go unseen.
    const auto before = fs::symlink_status("WEAP.DB.orig").type();
    DatabaseBackupFound kept;
    EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB"), &kept), DatabaseOriginal::kMade);
    EXPECT_EQ(kept.names.original, "WEAP.DB.orig.1");
    EXPECT_EQ(kept.notABackup, std::string("WEAP.DB.orig is not a backup: ") + c.why);
    EXPECT_EQ(fs::symlink_status("WEAP.DB.orig").type(), before);
    EXPECT_EQ(ReadFileBytes("WEAP.DB.orig.1"), kOriginal);
    // Gives the restore something to undo: had it read WEAP.DB.orig, the database would not end up
    // with the original's bytes.
    WriteFileBytes("WEAP.DB", "5192,OOPS\r\n");
    const DatabaseRestore r = RestoreDatabase(AT_FDCWD, "WEAP.DB");
    SetFileCallHook(previous);
    EXPECT_TRUE(r.backupThere);
    EXPECT_EQ(r.backup, "WEAP.DB.orig.1");
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), kOriginal) << "put back from what is no backup";
    EXPECT_EQ(fs::symlink_status("WEAP.DB.orig").type(), before);
  }
}

// Each text is a weapons database, or not, as a backup is judged.
TEST(WeaponDatabaseText, ReadsAsOneOnlyWhenEveryLineIsARecord) {
  // Code 0 may stand beside a weapon but makes no database alone: 0,x fails, while 0,unused after
  // 5192,HellFire passes. The byte order mark has a literal of its own because a hex escape takes
  // in all hex digits that follow, and 5192 would become part of it.
  const std::pair<const char*, bool> cases[] = {
      {"5192,HellFire\r\n", true},
      {"\xEF\xBB\xBF" "5192,HellFire\n5236,Stinger\n", true},
      {"  5192,HellFire\r\n\r\n0,unused\r\n", true},
      {"-0,x\r\n5192,HellFire\r\n", true},
      {"", false},
      {"\r\n\r\n", false},
      {"0,x\r\n", false},
      {"root::0:0:x:/root:/bin/bash\n", false},
      {"5192,HellFire\r\nroot::0:0::/:/bin/sh\r\n", false},
      {"9000,beyond the table\r\n", false},
  };
  for (const auto& [text, reads] : cases) EXPECT_EQ(ReadsAsWeaponDb(text), reads) << text;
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
    // Each call of the case's kind fails with the case's error; calls of other kinds get no fault.
    FileCallHook hook{[&c](const FileCall& call) { return call.kind == c.kind ? FileCallFault{c.error} : FileCallFault{}; }, {}};
    FileCallHook* previous = SetFileCallHook(&hook);
    const std::string failure = FailureOf([&] { KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")); });
    SetFileCallHook(previous);
    EXPECT_EQ(failure, c.message);
    EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
  }
  // Read back wrong: it goes.
  bool corrupted = false;
  // The second function changes the backup at the first rename, so the bytes read back are not
  // those that were written. The flag limits this to one rename.
  FileCallHook hook{{}, [&](const FileCall& call) {
                      if (call.kind == FileCallKind::kRename && !corrupted) {
                        corrupted = true;
                        WriteFileBytes("WEAP.DB.orig", "5192,Hell\r\n");
                      }
                    }};
  FileCallHook* previous = SetFileCallHook(&hook);
  const std::string failure = FailureOf([&] { KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")); });
  SetFileCallHook(previous);
  EXPECT_EQ(failure, "Device I/O error: the saved bytes did not read back: WEAP.DB.orig");
  EXPECT_EQ(NamesIn(), std::set<std::string>{"WEAP.DB"});
  // With the hook gone the same call succeeds, so the failed try left nothing in the way.
  EXPECT_EQ(KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB")), DatabaseOriginal::kMade);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal);
}

TEST_F(DatabaseBackup, TheRestorePutsItBackAndNamesEachChange) {
  KeepOriginalDatabase(AT_FDCWD, "WEAP.DB", Identity("WEAP.DB"));
  // Against the original, 5192 is unchanged, 5236 has another name and 5280 is an extra weapon, so
  // two changes are expected, by weapon number: 16, then 17.
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n5236,OOPS\r\n5280,Side Winder\r\n");
  const DatabaseRestore r = RestoreDatabase(AT_FDCWD, "WEAP.DB");
  EXPECT_TRUE(r.backupThere);
  EXPECT_FALSE(r.wasTheSame);
  ASSERT_EQ(r.names.size(), 2u);
  EXPECT_EQ(r.names[0].weapon, 16);
  // Just the first letters are compared, because a table's name is padded to a fixed width.
  EXPECT_EQ(r.names[0].before.name.substr(0, 4), "OOPS");
  EXPECT_EQ(r.names[0].after.name.substr(0, 7), "Stinger");
  EXPECT_EQ(r.names[1].weapon, 17);
  // Weapon 17 is in the edited file but not in the original, so the restore takes it away: present
  // before, absent after.
  EXPECT_NE(r.names[1].before.present, 0);
  EXPECT_EQ(r.names[1].after.present, 0);
  EXPECT_EQ(ReadFileBytes("WEAP.DB"), kOriginal);
  EXPECT_EQ(PermissionsOf("WEAP.DB"), permissions_);
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), kOriginal) << "the backup stays";

  // The database now equals its backup, so a second restore reports no difference and no names.
  const DatabaseRestore again = RestoreDatabase(AT_FDCWD, "WEAP.DB");
  EXPECT_TRUE(again.wasTheSame);
  EXPECT_TRUE(again.names.empty());
}

}  // namespace
}  // namespace koredit
