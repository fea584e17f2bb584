/*
 * Builds the closing sentences about the game file and the database from the reports of the run's
 * saves, or from a single file error. EndLine goes through the reports once, then puts the game
 * file's half before the database's, taking CreatedEmptyLine's wording where that applies. The
 * functions only return text, and the file names they are given pass through PrintableName before
 * being joined in.
 */
#include "app/end_report.h"

#include <optional>
#include <set>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "game/game_check.h"

namespace koredit {

namespace {

// Only kWritten counts; another state, or a run without saves, gives false.
bool WroteSlots(std::span<const SaveReport> saves) {
  for (const SaveReport& save : saves)
    if (save.slots == SlotsSaved::kWritten) return true;
  return false;
}

}  // namespace

std::string CreatedEmptyLine(const std::string& image, std::span<const SaveReport> saves, bool imageCreated) {
  if (!imageCreated || WroteSlots(saves)) return {};
  return PrintableName(image) + " was not there; koredit created it empty and it stays empty";
}

std::string EndLine(const std::string& image, const std::string& database, std::span<const SaveReport> saves,
                    bool imageCreated) {
  std::set<int> slots;
  std::optional<std::uint64_t> lengthenedFrom;
  const SaveReport* slotsSaved = nullptr;     // the last save that wrote the slot area
  const SaveReport* databaseSaved = nullptr;  // the last save that wrote the database
  for (const SaveReport& save : saves) {
    if (save.slots == SlotsSaved::kWritten) {
      // Saves that wrote slots 3 and 7, then 7 and 9, leave three entries.
      for (const SlotChange& c : save.written) slots.insert(c.slot);
      // The first length is kept, so after two lengthening saves the line still tells the size
      // from before the first.
      if (save.lengthened && !lengthenedFrom) lengthenedFrom = save.lengthenedFrom;
      slotsSaved = &save;
    }
    if (save.database == DatabaseSaved::kWritten) databaseSaved = &save;
  }
  std::string line = CreatedEmptyLine(image, saves, imageCreated);
  if (line.empty() && slots.empty() && !lengthenedFrom) {
    line = PrintableName(image) + " left as it was";
  } else if (line.empty()) {
    line = PrintableName(image);
    const int n = static_cast<int>(slots.size());
    line += n == 0 ? std::string(": no slot changed") : ": " + Counted(slots.size(), "slot", "slots") + " written";
    if (lengthenedFrom)
      line += ", the file lengthened from " + GroupedDigits(*lengthenedFrom) + " to " + GroupedDigits(kGameImageLeastSize) +
              " bytes";
    // slotsSaved is not null here: slots and lengthenedFrom are filled only in the branch that
    // sets it, and one of them holds something by now.
    const std::string backup = slotsSaved->BackupThere();
    if (!backup.empty()) {
      // A numbered original says why the plain name does not hold it.
      line += " (backup: " + PrintableName(backup) +
              (slotsSaved->notABackup.empty() ? std::string() : "; " + slotsSaved->notABackup) + ")";
    } else {
      line += slotsSaved->notABackup.empty() ? " (no backup)" : " (no backup: " + slotsSaved->notABackup + ")";
    }
  }
  line += "; " + PrintableName(database);
  if (databaseSaved == nullptr) return line + " left as it was";
  // This may be another save than slotsSaved, so the two backups are asked for separately.
  const std::string backup = databaseSaved->DatabaseBackupThere();
  return line + " saved" + (backup.empty() ? " (no backup)" : " (backup: " + PrintableName(backup) + ")");
}

std::string KeptEditsRemovedWords(std::span<const std::string> removed) {
  if (removed.empty()) return {};
  std::vector<std::string> names;
  for (const std::string& name : removed) names.push_back(PrintableName(name));
  const std::string words = ListedInWords(names);
  return words + " removed (" + (removed.size() == 1 ? "its" : "their") + " edits are saved)";
}

std::string NotSavedReason(const std::string& file, const FileError& error) {
  std::string failure = FailureMessage(error);
  const std::string shown = PrintableName(file);
  // rfind from position 0 matches at the very start alone. Otherwise the search below takes out
  // the first ": WEAP.DB", and when neither form is found the message stays whole.
  if (error.file == file) {
    // "WEAP.DB is locked by ..." is said of it: "it is locked by ...".
    if (const std::string subject = shown + " is "; failure.rfind(subject, 0) == 0)
      return shown + " was not saved: it is " + failure.substr(subject.size());
    // "Permission denied: WEAP.DB" becomes "Permission denied".
    const std::string named = ": " + shown;
    if (const std::size_t at = failure.find(named); at != std::string::npos) failure.erase(at, named.size());
  }
  return shown + " was not saved: " + failure;
}

}  // namespace koredit
