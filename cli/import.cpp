#include "cli/import.h"

#include "fileio/failure_text.h"
#include "fileio/system_calls.h"
#include "loadout/defaults.h"
#include "loadout/slot_edits.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

// Whether the import kept the original, and if not, why not.
std::string BackupLine(SaveOutcome outcome, KeepOriginal keep, const GameTables& t) {
  const std::string backup = BackupName(t.image);
  if (outcome == SaveOutcome::kWrittenKeptOriginal) return "kept the original as " + backup;
  if (keep == KeepOriginal::kNo) return "no backup made (--no-backup)";
  if (t.gameCheck.size == 0) return "no backup made: " + t.files.image + " was empty";
  return "no backup made: " + backup + " is there already";
}

}  // namespace

int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, Force force, std::istream& in,
              std::ostream& out, std::ostream& err) {
  const std::optional<std::string> bytes = ReadArgument(file, in, err);
  if (!bytes) return 1;
  // The names of the helicopters are the same for every folder: the file
  // is read, and refused, before the game folder is opened.
  const LoadoutTextReading reading = ReadLoadoutText(*bytes, BuiltInHelicopterNames());
  for (const LoadoutTextError& e : reading.errors) err << "koredit: " << LoadoutErrorLine(file.shown, e) << "\n";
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
  SaveOutcome outcome = SaveOutcome::kUnchanged;
  if (dryRun == DryRun::kNo && !changes.empty()) {
    ApplySlotChanges(tables.slots, changes);
    try {
      outcome = SaveGameImage(tables.image, tables.slots, keep);
    } catch (const FileError& e) {
      CloseGameImage(tables.image);
      err << "koredit: " << FailureMessage(e) << "\n";
      return 1;
    }
  }
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  PrintChanges(changes, tables, out);
  if (dryRun == DryRun::kYes) {
    out << "nothing written (dry run)\n";
  } else if (outcome != SaveOutcome::kUnchanged) {
    out << BackupLine(outcome, keep, tables) << "\n";
  }
  return 0;
}

}  // namespace koredit
