/*
 * Checks the wording of two texts: the line koredit gives at its end about what the run's saves
 * wrote, and the reason given for a file that was not saved. Four small builders make up save
 * reports by hand, so the tests touch no game folder and no terminal. They nest: SlotsSave starts
 * a report, and WithDatabase, Lengthened and FailedOnTheDatabase take one by value and return it
 * with more filled in. Both tests then run a table of cases and compare whole strings, so a change
 * of wording in the code under test must be made here too.
 */
#include "app/end_report.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace koredit {
namespace {

// A save's report: the slots it wrote into the game file (none: it wrote
// none) and the backup it reports for them.
SaveReport SlotsSave(std::initializer_list<int> slots, BackupKept backup = BackupKept::kMade,
                     const std::string& image = "kor.exe") {
  // Both backup names are filled in before the early return, so a report that wrote no slot still
  // carries them. The end line must go by what was written, not by a name being there.
  SaveReport r;
  r.backupName = image + ".orig";
  r.databaseBackupName = "WEAP.DB.orig";
  // An empty list stands for a save that found its records on disk already. The backup argument is
  // not used then, and the report keeps its default.
  if (slots.size() == 0) {
    r.slots = SlotsSaved::kAlreadyOnDisk;
    return r;
  }
  r.slots = SlotsSaved::kWritten;
  // The slot contents are the same for every slot, since the expected lines show only how many
  // slots were written.
  for (const int slot : slots) r.written.push_back(SlotChange{slot, LoadoutSlot{}, LoadoutSlot{5192, 8, 1}});
  r.backup = backup;
  return r;
}

// The same report, WEAP.DB written after the slots.
SaveReport WithDatabase(SaveReport r, BackupKept backup = BackupKept::kMade, const std::string& database = "WEAP.DB") {
  // Only the database's fields change here, so wrapping SlotsSave({}) gives a save that wrote
  // WEAP.DB alone.
  r.database = DatabaseSaved::kWritten;
  r.databaseBackup = backup;
  r.databaseBackupName = database + ".orig";
  return r;
}

SaveReport Lengthened(SaveReport r, std::uint64_t from) {
  // The length passed in is the one before the save; the expected lines print it with thousands
  // separators, 5000 as 5,000.
  r.lengthened = true;
  r.lengthenedFrom = from;
  return r;
}

SaveReport FailedOnTheDatabase(SaveReport r) {
  // The slots stay marked as written: a save can fail on WEAP.DB after the game file was done, and
  // its slots still count in the end line.
  r.failure = SaveFailure{"WEAP.DB", FileError(EACCES, "WEAP.DB")};
  return r;
}

TEST(EndReport, TheEndLineSaysWhatTheSavesWroteAndWhereTheBackupsAre) {
  SaveReport notABackup = SlotsSave({4}, BackupKept::kNotABackup);
  notABackup.notABackup = "kor.exe.orig is not a backup: it is a symbolic link";
  // An empty game file saved as it read: every record written, none changed.
  SaveReport emptyFile = Lengthened(SlotsSave({1}, BackupKept::kNonePossible), 0);
  // Cleared afterwards rather than built from an empty list, because SlotsSave({}) would mark the
  // report as already on disk. This way it says written with no slot changed.
  emptyFile.written.clear();
  SaveReport leftAfterAFailure;
  leftAfterAFailure.failure = SaveFailure{"kor.exe", FileError(EACCES, "kor.exe")};
  struct Case {
    const char* name;
    std::vector<SaveReport> saves;
    const char* expected;
    std::string image = "kor.exe";
    std::string database = "WEAP.DB";
    // Matters only while the game file stays empty: the last case sets it too, but its save wrote
    // a slot, so the usual line is expected.
    bool created = false;  // the run's open made the game file
  };
  // The saves of a case stand in the order they were made. Slots are counted as a union: {1, 2}
  // and then {2, 3} give 3 slots, not 4.
  const Case cases[] = {
      {"no save", {}, "kor.exe left as it was; WEAP.DB left as it was"},
      {"both files", {WithDatabase(SlotsSave({1, 2, 3}))},
       "kor.exe: 3 slots written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)"},
      {"the game file only", {SlotsSave({7})}, "kor.exe: 1 slot written (backup: kor.exe.orig); WEAP.DB left as it was"},
      {"no backups wanted", {WithDatabase(SlotsSave({1, 40}, BackupKept::kNoneWanted), BackupKept::kNoneWanted)},
       "kor.exe: 2 slots written (no backup); WEAP.DB saved (no backup)"},
      {"backups found there", {WithDatabase(SlotsSave({5}, BackupKept::kFoundEarlier), BackupKept::kFoundEarlier)},
       "kor.exe: 1 slot written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)"},
      {"the records on disk already", {SlotsSave({})}, "kor.exe left as it was; WEAP.DB left as it was"},
      {"the database only", {WithDatabase(SlotsSave({}))}, "kor.exe left as it was; WEAP.DB saved (backup: WEAP.DB.orig)"},
      {"a DOS folder's names", {WithDatabase(SlotsSave({1, 2}, BackupKept::kMade, "KOR.EXE"), BackupKept::kMade, "weap.db")},
       "KOR.EXE: 2 slots written (backup: KOR.EXE.orig); weap.db saved (backup: weap.db.orig)", "KOR.EXE", "weap.db"},
      {"why there is no backup", {notABackup},
       "kor.exe: 1 slot written (no backup: kor.exe.orig is not a backup: it is a symbolic link); WEAP.DB left as it was"},
      {"an empty game file", {emptyFile},
       "kor.exe: no slot changed, the file lengthened from 0 to 237,813 bytes (no backup); WEAP.DB left as it was"},
      {"a short file lengthened", {Lengthened(SlotsSave({1, 2}, BackupKept::kNonePossible), 5000)},
       "kor.exe: 2 slots written, the file lengthened from 5,000 to 237,813 bytes (no backup); WEAP.DB left as it was"},
      {"a name escaped", {SlotsSave({1}, BackupKept::kNoneWanted, "evil\x1B]2;x\x07.exe")},
       "evil\\e]2;x\\x07.exe: 1 slot written (no backup); WEAP.DB left as it was", "evil\x1B]2;x\x07.exe"},
      // Of several saves: each slot once, the first length, the backup the
      // last save of each file reported.
      {"the slots of every save, each once",
       {FailedOnTheDatabase(SlotsSave({1, 2})), WithDatabase(SlotsSave({2, 3}, BackupKept::kFoundEarlier))},
       "kor.exe: 3 slots written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)"},
      {"a failed save that wrote nothing", {leftAfterAFailure, SlotsSave({})},
       "kor.exe left as it was; WEAP.DB left as it was"},
      {"the length before the first save",
       {Lengthened(SlotsSave({1}, BackupKept::kNonePossible), 100), Lengthened(SlotsSave({2}, BackupKept::kNonePossible), 200)},
       "kor.exe: 2 slots written, the file lengthened from 100 to 237,813 bytes (no backup); WEAP.DB left as it was"},
      {"the last save's backup", {SlotsSave({1}, BackupKept::kMade), notABackup},
       "kor.exe: 2 slots written (no backup: kor.exe.orig is not a backup: it is a symbolic link); WEAP.DB left as it was"},
      {"the last database save's backup",
       {WithDatabase(SlotsSave({}), BackupKept::kMade), WithDatabase(SlotsSave({}), BackupKept::kNoneWanted)},
       "kor.exe left as it was; WEAP.DB saved (no backup)"},
      // A game file the run's open made, in a folder that held none.
      {"a game file created and never saved", {}, "kor.exe was not there; koredit created it empty and it stays empty; WEAP.DB left as it was",
       "kor.exe", "WEAP.DB", true},
      {"... with the database saved", {WithDatabase(SlotsSave({}))},
       "KOR.EXE was not there; koredit created it empty and it stays empty; WEAP.DB saved (backup: WEAP.DB.orig)", "KOR.EXE",
       "WEAP.DB", true},
      {"... after a save that failed", {leftAfterAFailure},
       "kor.exe was not there; koredit created it empty and it stays empty; WEAP.DB left as it was", "kor.exe", "WEAP.DB", true},
      {"... saved", {Lengthened(SlotsSave({2}, BackupKept::kNonePossible), 0)},
       "kor.exe: 1 slot written, the file lengthened from 0 to 237,813 bytes (no backup); WEAP.DB left as it was", "kor.exe",
       "WEAP.DB", true},
  };
  for (const Case& c : cases) EXPECT_EQ(EndLine(c.image, c.database, c.saves, c.created), c.expected) << c.name;
}

// The file that was to be saved and the file the error names are given apart. When they are the
// same, the name comes once; when they differ, as with kor.exe and kor.exe.orig, the error's file
// is added at the end.
TEST(EndReport, TheReasonNamesTheFileNotSavedOnce) {
  struct Case {
    const char* file;
    FileError error;
    const char* expected;
  };
  const Case cases[] = {
      {"WEAP.DB", FileError(kErrorLockHeld, "WEAP.DB"),
       "WEAP.DB was not saved: it is locked by another program (another koredit on this folder, or any program "
       "holding a lock on it)"},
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
