// What the program says about its files as it ends, once the terminal is
// given back: after a normal end one line on standard output of what was
// written; after a failed save that the user leaves by, why a file was not
// saved.
#pragma once

#include <string>

#include "fileio/file_error.h"

namespace koredit {

struct WrittenFiles {
  std::string image;     // the game file's name, as found
  int slotsWritten = 0;  // slots whose records changed in it during the run
  std::string backup;    // the backup's name, when there is one
  std::string database;  // the database's name, as found
  bool databaseWritten = false;
  std::string databaseBackup;  // the database's backup's name, when there is one
};

// "kor.exe: 3 slots written (backup: kor.exe.orig); WEAP.DB saved (backup:
// WEAP.DB.orig)", "kor.exe: 1 slot written (no backup); WEAP.DB left as it
// was", "kor.exe left as it was; WEAP.DB saved (no backup)".
std::string EndSummary(const WrittenFiles& files);

// "WEAP.DB was not saved: Permission denied": the file named once; a failure
// of another file on the way (the backup) named as the failure names it.
std::string NotSavedReason(const std::string& file, const FileError& error);

}  // namespace koredit
