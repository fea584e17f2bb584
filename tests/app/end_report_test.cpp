#include "app/end_report.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace koredit {
namespace {

TEST(EndReport, TheSummarySaysWhatWasWrittenAndWhereTheBackupIs) {
  const std::pair<WrittenFiles, const char*> cases[] = {
      {{"kor.exe", 3, "kor.exe.orig", "WEAP.DB", true, "WEAP.DB.orig"},
       "kor.exe: 3 slots written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)"},
      {{"kor.exe", 1, "kor.exe.orig", "WEAP.DB", false, ""}, "kor.exe: 1 slot written (backup: kor.exe.orig); WEAP.DB left as it was"},
      {{"kor.exe", 40, "", "WEAP.DB", true, ""}, "kor.exe: 40 slots written (no backup); WEAP.DB saved (no backup)"},
      {{"kor.exe", 0, "kor.exe.orig", "WEAP.DB", false, ""}, "kor.exe left as it was; WEAP.DB left as it was"},
      {{"KOR.EXE", 2, "KOR.EXE.orig", "weap.db", true, "weap.db.orig"},
       "KOR.EXE: 2 slots written (backup: KOR.EXE.orig); weap.db saved (backup: weap.db.orig)"},
  };
  for (const auto& [files, expected] : cases) EXPECT_EQ(EndSummary(files), expected);
}

TEST(EndReport, TheReasonNamesTheFileNotSavedOnce) {
  struct Case {
    const char* file;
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
