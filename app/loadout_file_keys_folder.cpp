// L's file and W's on Linux and Windows: a name typed, read from the folder
// it leads to; the file W wrote is all there is of it.
#include "app/loadout_file_keys.h"

#include <algorithm>

namespace koredit {
namespace {

// What L offers: the newest file of kept edits that the run has not loaded,
// by its own name (one of the state folder too, whose path would not fit
// the field), else the game file's loadout file.
std::string OfferedToLoad(const ProgramTables& t) {
  for (auto kept = t.keptEdits.rbegin(); kept != t.keptEdits.rend(); ++kept) {
    if (std::find(t.keptEditsLoaded.begin(), t.keptEditsLoaded.end(), kept->name) == t.keptEditsLoaded.end())
      return kept->name;
  }
  return DefaultLoadoutFileName(t.files.image);
}

// The file L reads for a name typed: a file of kept edits in the state
// folder by its own name, else the name as typed ("~/" in the home folder).
std::string PathToLoad(const ProgramTables& t, const std::string& typed) {
  for (const KeptEdits& kept : t.keptEdits)
    if (kept.inStateFolder && kept.name == typed) return kept.path;
  return TypedFilePath(typed);
}

}  // namespace

std::optional<LoadoutFileChoice> ChooseLoadoutFile(Console& console, const ProgramTables& t, int row) {
  const std::optional<std::string> name = AskLoadoutFileName(console, row, "Load the loadout file: ", OfferedToLoad(t));
  if (!name) return std::nullopt;
  if (name->empty()) return LoadoutFileChoice{};
  return LoadoutFileChoice{*name, ReadNamedFile(PathToLoad(t, *name), *name, kLoadoutFileMostBytes)};
}

void OfferWrittenLoadoutFile(const std::string&, std::string_view) {}

}  // namespace koredit
