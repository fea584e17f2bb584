// What the program says about its files as it ends, once the terminal is
// given back: after a normal end one line on standard output of what was
// written; after a failed save that the user leaves by, why a file was not
// saved.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/file_error.h"

namespace koredit {

struct WrittenFiles {
  std::string image{};   // the game file's name, as found
  int slotsWritten = 0;  // slots whose records changed on disk during the run
  std::string backup{};    // the backup's name, when there is one
  std::string database{};  // the database's name, as found
  std::string noBackupWhy{};  // without a backup: why, when there is a reason to say
  bool lengthened = false;  // the save lengthened the game file ...
  std::uint64_t lengthenedFrom = 0;  // ... from this length
  bool databaseWritten = false;
  std::string databaseBackup{};  // the database's backup's name, when there is one
};

// "kor.exe: 3 slots written (backup: kor.exe.orig); WEAP.DB saved (backup:
// WEAP.DB.orig)", "kor.exe left as it was; WEAP.DB saved (no backup)",
// "kor.exe: 1 slot written (no backup); WEAP.DB left as it was",
// "kor.exe: 1 slot written (no backup: kor.exe.orig is not a backup: it is a
// symbolic link); WEAP.DB saved",
// "kor.exe: no slot changed, the file lengthened from 0 to 237,813 bytes
// (no backup); WEAP.DB saved" (an empty game file saved as it read),
// "kor.exe left as it was; WEAP.DB left as it was".
std::string EndSummary(const WrittenFiles& files);

// "WEAP.DB was not saved: Permission denied": the file named once; a failure
// of another file on the way (the backup) named as the failure names it.
std::string NotSavedReason(const std::string& file, const FileError& error);

}  // namespace koredit
