#include "app/end_report.h"

#include "fileio/failure_text.h"

namespace koredit {

std::string EndSummary(const WrittenFiles& f) {
  std::string line = f.image;
  if (f.slotsWritten == 0) {
    line += " left as it was";
  } else {
    line += ": " + std::to_string(f.slotsWritten) + (f.slotsWritten == 1 ? " slot" : " slots") + " written";
    line += f.backup.empty() ? " (no backup)" : " (backup: " + f.backup + ")";
  }
  line += "; " + f.database;
  if (!f.databaseWritten) return line + " left as it was";
  return line + " saved" + (f.databaseBackup.empty() ? " (no backup)" : " (backup: " + f.databaseBackup + ")");
}

std::string NotSavedReason(const std::string& file, const FileError& error) {
  std::string failure = FailureMessage(error);
  if (error.file == file) {
    const std::string named = ": " + file;
    if (const std::size_t at = failure.find(named); at != std::string::npos) failure.erase(at, named.size());
  }
  return file + " was not saved: " + failure;
}

}  // namespace koredit
