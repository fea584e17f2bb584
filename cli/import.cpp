#include "cli/import.h"

#include "fileio/failure_text.h"
#include "fileio/system_calls.h"
#include "loadout/slot_edits.h"

namespace koredit {
namespace {

// A refused import leaves the folder as it was: a game file it created goes
// again.
void GiveUp(GameTables& tables) {
  if (tables.image.created) sys::Unlinkat(tables.image.folder, tables.image.name.c_str());
  CloseGameImage(tables.image);
}

}  // namespace

int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, Force force, std::istream& in,
              std::ostream& out, std::ostream& err) {
  const std::optional<std::string> bytes = ReadArgument(file, in, err);
  if (!bytes) return 1;
  const auto read = [&](const GameTables& tables, std::ostream& errors) -> std::optional<NamedSlots> {
    const LoadoutTextReading reading = ReadLoadoutText(*bytes, tables.names, tables.db);
    for (const LoadoutTextError& e : reading.errors) errors << "koredit: " << LoadoutErrorLine(file.shown, e) << "\n";
    return reading.slots;
  };
  return ImportNamedSlots(read, dryRun, keep, force, out, err);
}

int ImportNamedSlots(const NamedSlotsReader& read, DryRun dryRun, KeepOriginal keep, Force force, std::ostream& out,
                     std::ostream& err) {
  GameTables tables;
  if (!LoadForVerb(tables, dryRun == DryRun::kYes ? GameFileAccess::kReadOnly : GameFileAccess::kReadWriteLocked, err))
    return 1;
  const std::optional<NamedSlots> named = read(tables, err);
  if (!named) {
    GiveUp(tables);
    return 1;
  }
  const SlotChanges changes = NamedSlotChanges(tables.slots, *named);
  const std::string doubt = GameFileDoubtText(tables.files.image, tables.gameCheck);
  if (!doubt.empty() && dryRun == DryRun::kNo && !changes.empty() && force == Force::kNo) {
    GiveUp(tables);
    err << "koredit: " << doubt << ": --force imports into it anyway\n";
    return 1;
  }
  if (dryRun == DryRun::kNo && !changes.empty()) {
    ApplySlotChanges(tables.slots, changes);
    try {
      SaveGameImage(tables.image, tables.slots, keep);
    } catch (const FileError& e) {
      CloseGameImage(tables.image);
      err << "koredit: " << FailureMessage(e) << "\n";
      return 1;
    }
  }
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  PrintChanges(changes, tables, out);
  return 0;
}

}  // namespace koredit
