// The words a failed file operation is reported with, the same on the screen
// and on standard error: "File not found", "Path/File access error",
// "Permission denied", "Disk full", or the system's own.
#pragma once

#include <string>

#include "fileio/file_error.h"

namespace koredit {

std::string FailureText(int errorNumber);
// The system's own words for errorNumber, as Linux says them on every
// system: "No such file or directory".
std::string SystemWords(int errorNumber);
// The failure text and the file, then what the system said where the text
// hides it: "File not found: WEAP.DB", "Path/File access error: kor.exe
// (Read-only file system)".
std::string FailureMessage(const FileError& error);

}  // namespace koredit
