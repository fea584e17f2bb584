/*
 * Checks, word for word, the two texts a run leaves about its saves: the summary of a normal end
 * and the reason given when a file could not be saved. Each test walks a table that pairs an input
 * with its full expected line, so a changed comma or plural fails. No file is touched, because the
 * results and errors are built by hand.
 */
#include "app/end_report.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace koredit {
namespace {

TEST(EndReport, TheSummarySaysWhatWasWrittenAndWhereTheBackupIs) {
  // Fields a case leaves out keep their defaults, which read as "no backup" and "left as it was".
  // With 0 slots written the backup goes unmentioned even though its name is set. Control bytes in
  // a file name must come out as visible text: 0x1B as \e and 0x07 as \x07.
  const std::pair<WrittenFiles, const char*> cases[] = {
      {{.image = "kor.exe", .slotsWritten = 3, .backup = "kor.exe.orig", .database = "WEAP.DB",
        .databaseWritten = true, .databaseBackup = "WEAP.DB.orig"},
       "kor.exe: 3 slots written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)"},
      {{.image = "kor.exe", .slotsWritten = 1, .backup = "kor.exe.orig", .database = "WEAP.DB"},
       "kor.exe: 1 slot written (backup: kor.exe.orig); WEAP.DB left as it was"},
      {{.image = "kor.exe", .slotsWritten = 40, .database = "WEAP.DB", .databaseWritten = true},
       "kor.exe: 40 slots written (no backup); WEAP.DB saved (no backup)"},
      {{.image = "kor.exe", .slotsWritten = 0, .backup = "kor.exe.orig", .database = "WEAP.DB"},
       "kor.exe left as it was; WEAP.DB left as it was"},
      {{.image = "KOR.EXE", .slotsWritten = 2, .backup = "KOR.EXE.orig", .database = "weap.db",
        .databaseWritten = true, .databaseBackup = "weap.db.orig"},
       "KOR.EXE: 2 slots written (backup: KOR.EXE.orig); weap.db saved (backup: weap.db.orig)"},
      {{.image = "kor.exe", .slotsWritten = 1, .database = "WEAP.DB",
        .noBackupWhy = "kor.exe.orig is not a backup: it is a symbolic link"},
       "kor.exe: 1 slot written (no backup: kor.exe.orig is not a backup: it is a symbolic link); WEAP.DB left as it was"},
      {{.image = "kor.exe", .slotsWritten = 40, .database = "WEAP.DB", .lengthened = true, .lengthenedFrom = 5000},
       "kor.exe: 40 slots written, the file lengthened from 5,000 to 237,813 bytes (no backup); WEAP.DB left as it was"},
      {{.image = "evil\x1B]2;x\x07.exe", .slotsWritten = 1, .database = "WEAP.DB"},
       "evil\\e]2;x\\x07.exe: 1 slot written (no backup); WEAP.DB left as it was"},
  };
  for (const auto& [files, expected] : cases) EXPECT_EQ(EndSummary(files), expected);
}

TEST(EndReport, TheReasonNamesTheFileNotSavedOnce) {
  struct Case {
    const char* file;
    // Carries a file name of its own, which may differ from the one above. When both are the same
    // the name is told once; a failure on kor.exe.orig while saving kor.exe keeps the second name
    // at the end.
    FileError error;
    const char* expected;
  };
  const Case cases[] = {
      {"WEAP.DB", FileError(kErrorLockHeld, "WEAP.DB"),
       "WEAP.DB was not saved: Permission denied (another koredit has this folder open)"},
      {"WEAP.DB", FileError(kErrorNoWritePermission, "WEAP.DB"), "WEAP.DB was not saved: Permission denied"},
      {"WEAP.DB", FileError(EACCES, "WEAP.DB"), "WEAP.DB was not saved: Path/File access error (Permission denied)"},
      {"kor.exe", FileError(EFBIG, "kor.exe"), "kor.exe was not saved: Disk full (File too large)"},
      // The backup failed first: the game file was not written either.
      {"kor.exe", FileError(ENOSPC, "kor.exe.orig"), "kor.exe was not saved: Disk full: kor.exe.orig"},
  };
  for (const Case& c : cases) EXPECT_EQ(NotSavedReason(c.file, c.error), c.expected);
}

}  // namespace
}  // namespace koredit
