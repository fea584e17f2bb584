#include "cli/restore.h"

#include <string>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "game/game_folder.h"
#include "loadout/defaults.h"
#include "loadoutfile/slot_lines.h"

namespace koredit {
namespace {

// "5 bytes outside the slot records differ (kor.exe has 237817 bytes,
// kor.exe.orig 237813)".
std::string OutsideLine(const RestoreReport& r) {
  const std::uint64_t n = r.bytesOutsideDiffering;
  std::string line = std::to_string(n) + (n == 1 ? " byte" : " bytes") + " outside the slot records " +
                     (n == 1 ? "differs" : "differ");
  if (r.gameFileSize != r.backupSize)
    line += " (" + PrintableName(r.gameFile) + " has " + std::to_string(r.gameFileSize) + " bytes, " +
            PrintableName(r.backup) + " " + std::to_string(r.backupSize) + ")";
  return line;
}

}  // namespace

int RunRestore(std::ostream& out, std::ostream& err) {
  RestoreReport r;
  try {
    r = RestoreFromBackup();
  } catch (const FileError& e) {
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  const std::string gameFile = PrintableName(r.gameFile);
  const std::string backup = PrintableName(r.backup);
  if (r.wasTheSame) {
    out << gameFile << " is the same as " << backup << ": nothing to restore\n";
    return 0;
  }
  if (r.gameFileWasMissing) {
    out << "restored " << gameFile << " from " << backup << " (" << gameFile << " was missing)\n";
    return 0;
  }
  const HelicopterNames names = BuiltInHelicopterNames();
  for (const SlotChange& c : r.slots)
    out << SlotLabel(names, c.slot) << ": " << RecordText(c.before) << " -> " << RecordText(c.after) << "\n";
  if (r.bytesOutsideDiffering > 0) out << OutsideLine(r) << "\n";
  out << "restored " << gameFile << " from " << backup << "\n";
  return 0;
}

}  // namespace koredit
