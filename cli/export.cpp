#include "cli/export.h"

#include <fcntl.h>

#include "fileio/failure_text.h"
#include "fileio/replace_file.h"
#include "game/own_files.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {

int RunExport(const FileArgument& file, const std::string& date, std::ostream& out, std::ostream& err, WeaponsBy by) {
  GameTables tables;
  if (!LoadForVerb(tables, GameFileAccess::kReadOnly, err)) return 1;
  CloseGameImage(tables.image);
  const std::string text = WriteLoadoutText(tables.slots, tables.db, tables.names, tables.files.image, date, by);
  if (file.path == "-") {
    out << text << std::flush;
    if (!out) {
      err << "koredit: cannot write standard output\n";
      return 1;
    }
    return 0;
  }
  if (const std::optional<std::string> game = OwnFileAt(tables.files, file.path)) {
    err << "koredit: " << file.shown << " is the game folder's " << *game << "; export to a file of its own\n";
    return 1;
  }
  try {
    ReplaceFile(AT_FDCWD, file.path, text, file.shown);
  } catch (const FileError& e) {
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace koredit
