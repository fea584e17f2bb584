/*
 * Loads the current folder's tables, turns the slots into one loadout text in memory, then sends
 * it to standard output or hands it to the file writer. Each refusal becomes one line on err and
 * exit status 1.
 */
#include "cli/export.h"

#include "base/text.h"
#include "fileio/failure_text.h"
#include "game/game_folder.h"
#include "game/loadout_files.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

// Gives back the exit status, so a caller can report and return in one statement.
int Refuse(std::ostream& err, const std::string& why) {
  err << "koredit: " << why << "\n";
  return 1;
}

}  // namespace

int RunExport(const FileArgument& file, const std::string& date, std::ostream& out, std::ostream& err, WeaponsBy by,
              OtherFiles others) {
  GameTables tables;
  if (!LoadForVerb(tables, GameFileAccess::kReadOnly, err)) return 1;
  // What follows needs only the tables in memory.
  CloseGameImage(tables.image);
  const std::string text = WriteLoadoutText(tables.slots, tables.db, tables.names, tables.files.image, date, by);
  if (file.path == "-") {
    // Buffered output may fail only when flushed, so the flush must come before the test of out.
    out << text << std::flush;
    if (!out) return Refuse(err, "cannot write standard output");
    return 0;
  }
  const LoadoutWriteReport report = WriteLoadoutFile(tables.files, file.path, file.shown, text, Devices::kWritten, others);
  const std::string ownFile = "; export to a file of its own";
  switch (report.outcome) {
    case LoadoutWrite::kOwnFile:
      return Refuse(err, PrintableName(file.shown) + " is the game folder's " + PrintableName(report.ownFile) + ownFile);
    case LoadoutWrite::kOwnName:
      return Refuse(err, PrintableName(file.shown) + " is a name of the game folder's own files or their backups" + ownFile);
    case LoadoutWrite::kNotALoadoutFile:
      return Refuse(err, PrintableName(file.shown) + " exists and is not a loadout file: --force replaces it");
    case LoadoutWrite::kFailed: return Refuse(err, FailureMessage(*report.failure));
    // Outcomes without a case above end silently: a new one that is not Written() would exit with
    // 1 and no message.
    default: return report.Written() ? 0 : 1;
  }
}

}  // namespace koredit
