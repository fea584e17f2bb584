// L's file and W's on Linux and Windows: a name typed, read from the folder
// it leads to; the file W wrote is all there is of it.
#include "app/loadout_file_keys.h"

namespace koredit {

std::optional<LoadoutFileChoice> ChooseLoadoutFile(Console& console, const ProgramTables& t, int row) {
  const std::optional<std::string> name = AskLoadoutFileName(console, t, row, "Load the loadout file: ");
  if (!name) return std::nullopt;
  if (name->empty()) return LoadoutFileChoice{};
  return LoadoutFileChoice{*name, ReadNamedFile(*name, *name, kLoadoutFileMostBytes)};
}

void OfferWrittenLoadoutFile(const std::string&, std::string_view) {}

}  // namespace koredit
