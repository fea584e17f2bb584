#include "cli/export.h"

#include <sys/stat.h>

#include "fileio/failure_text.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return sys::Stat(a.c_str(), &sa) == 0 && sys::Stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The game's own files are never the place for a loadout file: a slip of
// the keys must not put text over kor.exe.
std::optional<std::string> GameFileAt(const std::string& path, const GameTables& tables) {
  for (const std::string& name : {tables.files.image, BackupName(tables.files.image), tables.files.database, tables.files.readme})
    if (SameFile(path, name)) return name;
  return std::nullopt;
}

}  // namespace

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
  if (const std::optional<std::string> game = GameFileAt(file.path, tables)) {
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
