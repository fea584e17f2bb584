#include "cli/import.h"

#include "base/text.h"
#include "fileio/failure_text.h"
#include "fileio/system_calls.h"
#include "loadout/defaults.h"
#include "loadout/slot_edits.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {

int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, Force force, std::istream& in,
              std::ostream& out, std::ostream& err) {
  const std::optional<std::string> bytes = ReadArgument(file, kLoadoutFileMostBytes, in, err);
  if (!bytes) return 1;
  // The names of the helicopters are the same for every folder: the file
  // is read, and refused, before the game folder is opened.
  const LoadoutTextReading reading = ReadLoadoutText(*bytes, BuiltInHelicopterNames());
  for (const LoadoutTextError& e : reading.errors) err << "koredit: " << LoadoutErrorLine(PrintableName(file.shown), e) << "\n";
  if (!reading.slots) return 1;

  GameTables tables;
  if (!LoadForVerb(tables, dryRun == DryRun::kYes ? GameFileAccess::kReadOnly : GameFileAccess::kReadWriteLocked, err))
    return 1;
  const SlotChanges changes = NamedSlotChanges(tables.slots, *reading.slots);
  const std::string doubt = GameFileDoubtText(tables.files.image, tables.gameCheck);
  if (!doubt.empty() && dryRun == DryRun::kNo && !changes.empty() && force == Force::kNo) {
    // One it created for the import goes again: a refusal leaves the
    // folder as it was.
    if (tables.image.created) sys::Unlinkat(tables.image.folder, tables.image.name.c_str());
    CloseGameImage(tables.image);
    err << "koredit: " << doubt << ": --force imports into it anyway\n";
    return 1;
  }
  SaveReport report;
  if (dryRun == DryRun::kNo && !changes.empty()) {
    ApplySlotChanges(tables.slots, changes);
    try {
      report = SaveGameImage(tables.image, tables.slots, keep);
    } catch (const FileError& e) {
      CloseGameImage(tables.image);
      err << "koredit: " << FailureMessage(e) << "\n";
      return 1;
    }
  }
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  PrintChanges(changes, tables, out);
  if (report.written && !report.noBackupWhy.empty()) out << "(no backup: " << report.noBackupWhy << ")\n";
  return 0;
}

}  // namespace koredit
