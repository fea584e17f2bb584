/*
 * Builds the closing lines about the game file and the database as plain strings, touching no file
 * itself. EndSummary joins one clause for each of the two with "; ", from what the caller gathered
 * over the run. NotSavedReason puts the file's name before a failure's text and cuts the same name
 * out of that text.
 */
#include "app/end_report.h"

#include "base/text.h"
#include "fileio/failure_text.h"
#include "game/game_check.h"

namespace koredit {

std::string EndSummary(const WrittenFiles& f) {
  std::string line = PrintableName(f.image);
  // Lengthening counts as a write even with no slot changed. A file left alone says nothing of a
  // backup.
  if (f.slotsWritten == 0 && !f.lengthened) {
    line += " left as it was";
  } else {
    line += f.slotsWritten == 0 ? std::string(": no slot changed")
                                : ": " + std::to_string(f.slotsWritten) + (f.slotsWritten == 1 ? " slot" : " slots") + " written";
    if (f.lengthened)
      line += ", the file lengthened from " + GroupedDigits(f.lengthenedFrom) + " to " + GroupedDigits(kGameImageLeastSize) +
              " bytes";
    if (!f.backup.empty()) {
      line += " (backup: " + PrintableName(f.backup) + ")";
    } else {
      line += f.noBackupWhy.empty() ? " (no backup)" : " (no backup: " + f.noBackupWhy + ")";
    }
  }
  line += "; " + PrintableName(f.database);
  if (!f.databaseWritten) return line + " left as it was";
  return line + " saved" + (f.databaseBackup.empty() ? " (no backup)" : " (backup: " + PrintableName(f.databaseBackup) + ")");
}

std::string NotSavedReason(const std::string& file, const FileError& error) {
  std::string failure = FailureMessage(error);
  const std::string shown = PrintableName(file);
  if (error.file == file) {
    const std::string named = ": " + shown;
    // Only the first match goes; a failure that words the name otherwise stays whole.
    if (const std::size_t at = failure.find(named); at != std::string::npos) failure.erase(at, named.size());
  }
  return shown + " was not saved: " + failure;
}

}  // namespace koredit
