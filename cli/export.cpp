#include "cli/export.h"

#include "cli/loadout_text.h"
#include "fileio/failure_text.h"
#include "fileio/replace_file.h"

namespace koredit {

int RunExport(const FileArgument& file, const std::string& date, std::ostream& out, std::ostream& err) {
  GameTables tables;
  if (!LoadForVerb(tables, GameFileAccess::kReadOnly, err)) return 1;
  CloseGameImage(tables.image);
  const std::string text = WriteLoadoutText(tables.slots, tables.db, tables.names, tables.files.image, date);
  if (file.path == "-") {
    out << text << std::flush;
    if (!out) {
      err << "koredit: cannot write standard output\n";
      return 1;
    }
    return 0;
  }
  try {
    ReplaceFile(file.path, text, file.shown);
  } catch (const FileError& e) {
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace koredit
