#include "cli/diff.h"

#include "base/text.h"
#include "cli/options.h"
#include "game/game_image.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

// The table the game file is compared with; nullopt after saying why.
std::optional<SlotTable> Other(const FileArgument& against, const GameTables& tables, std::istream& in,
                               std::ostream& err) {
  if (against.path == kAgainstDefaults) return DefaultSlotTable(tables.defaults);
  SlotTable other = tables.slots;
  const std::optional<std::string> bytes = ReadArgument(against, kGameFileMostBytes, in, err);
  if (!bytes) return std::nullopt;
  // A file that is no loadout file but holds a whole slot area is read as
  // a game file.
  if (!BeginsAsLoadoutText(*bytes) && bytes->size() >= kGameImageLeastSize) return SlotTableOfImage(*bytes);
  const LoadoutTextReading reading = ReadLoadoutText(*bytes, tables.names, tables.db);
  for (const LoadoutTextError& e : reading.errors) {
    err << "koredit: " << LoadoutErrorLine(PrintableName(against.shown), e);
    if (!BeginsAsLoadoutText(*bytes)) err << ", nor a game file (it is too short to hold the slot records)";
    err << "\n";
  }
  if (!reading.slots) return std::nullopt;
  ApplySlotChanges(other, NamedSlotChanges(other, *reading.slots));
  return other;
}

}  // namespace

int RunDiff(const FileArgument& against, std::istream& in, std::ostream& out, std::ostream& err) {
  GameTables tables;
  if (!LoadForVerb(tables, GameFileAccess::kReadOnly, err)) return 1;
  CloseGameImage(tables.image);
  const std::optional<SlotTable> other = Other(against, tables, in, err);
  if (!other) return 1;
  // Each line reads as the change that made the game file what it is: the
  // base first, the game file second, as the first line says.
  const std::string base =
      against.path == kAgainstDefaults ? "defaults" : against.path == "-" ? "standard input" : against.shown;
  out << base << " -> " << tables.files.image << "\n";
  PrintGameFileDoubt(tables, out);
  PrintChanges(DiffSlotTables(*other, tables.slots), tables, out);
  return 0;
}

}  // namespace koredit
