#include "cli/restore.h"

#include <string>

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
    line += " (" + r.gameFile + " has " + std::to_string(r.gameFileSize) + " bytes, " + r.backup + " " +
            std::to_string(r.backupSize) + ")";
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
  if (r.wasTheSame) {
    out << r.gameFile << " is the same as " << r.backup << ": nothing to restore\n";
    return 0;
  }
  const HelicopterNames names = BuiltInHelicopterNames();
  for (const SlotChange& c : r.slots)
    out << SlotLabel(names, c.slot) << ": " << RecordText(c.before) << " -> " << RecordText(c.after) << "\n";
  if (r.bytesOutsideDiffering > 0) out << OutsideLine(r) << "\n";
  out << "restored " << r.gameFile << " from " << r.backup << "\n";
  return 0;
}

}  // namespace koredit
