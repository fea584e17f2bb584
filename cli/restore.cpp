/*
 * Puts the game file back from its backup, and the weapon database from its own, through one call
 * to RestoreFromBackup; the rest of the code only reports what that call did. A doubt about the
 * backup is printed first, then the game file's part, then the database's. Either part is skipped
 * when its backup was not there.
 */
#include "cli/restore.h"

#include <string>

#include "base/text.h"
#include "cli/verb_io.h"
#include "fileio/failure_text.h"
#include "game/game_folder.h"
#include "loadout/defaults.h"
#include "loadoutfile/slot_lines.h"

namespace koredit {
namespace {

// "5 bytes outside the slot records differ (kor.exe has 237817 bytes,
// kor.exe.orig 237813)".
std::string OutsideLine(const RestoreReport& r) {
  // One differing byte with equal sizes gives "1 byte outside the slot records differs", with no
  // sizes after it.
  const std::uint64_t n = r.bytesOutsideDiffering;
  std::string line = std::to_string(n) + (n == 1 ? " byte" : " bytes") + " outside the slot records " +
                     (n == 1 ? "differs" : "differ");
  if (r.gameFileSize != r.backupSize)
    line += " (" + PrintableName(r.gameFile) + " has " + std::to_string(r.gameFileSize) + " bytes, " +
            PrintableName(r.backup) + " " + std::to_string(r.backupSize) + ")";
  return line;
}

}  // namespace

int RunRestore(DoubtfulBackup doubtful, std::ostream& out, std::ostream& err) {
  RestoreReport r;
  try {
    r = RestoreFromBackup(doubtful);
  } catch (const FileError& e) {
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  if (!r.backupDoubt.empty()) out << "koredit: " << r.backupDoubt << "\n";
  // A missing game file backup does not end the function, because the database has a backup of its
  // own and is reported separately.
  if (r.backupThere) {
    const std::string gameFile = PrintableName(r.gameFile);
    const std::string backup = PrintableName(r.backup);
    if (r.wasTheSame) {
      out << gameFile << " is the same as " << backup << ": nothing to restore\n";
    } else if (r.gameFileWasMissing) {
      // Only this line is printed here: a file that was missing has no old records to set against
      // the new ones.
      out << "restored " << gameFile << " from " << backup << " (" << gameFile << " was missing)\n";
    } else {
      // Named as --diff names them: what the restore changes each from, and to.
      const HelicopterNames names = BuiltInHelicopterNames();
      // Both sides named from WEAP.DB as the restore found it.
      for (const SlotChange& c : r.slots)
        out << SlotLabel(names, c.slot) << ": " << NamedRecord(c.before, r.names) << " -> " << NamedRecord(c.after, r.names)
            << "\n";
      if (r.bytesOutsideDiffering > 0) out << OutsideLine(r) << "\n";
      out << "restored " << gameFile << " from " << backup << "\n";
    }
  }
  const DatabaseRestore& d = r.database;
  // No database backup is not a failure, so the status is still 0.
  if (!d.backupThere) return 0;
  const std::string database = PrintableName(d.database);
  const std::string databaseBackup = PrintableName(d.backup);
  if (d.wasTheSame) {
    out << database << " is the same as " << databaseBackup << ": nothing to restore\n";
    return 0;
  }
  for (const WeaponNameChange& c : d.names)
    out << "weapon " << c.weapon << ": " << WeaponNameText(c.before) << " -> " << WeaponNameText(c.after) << "\n";
  out << "restored " << database << " from " << databaseBackup << "\n";
  return 0;
}

}  // namespace koredit
