#include "cli/import.h"

#include "fileio/failure_text.h"
#include "loadout/defaults.h"
#include "loadout/slot_edits.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {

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
  SlotTable wanted = tables.slots;
  ApplySlotChanges(wanted, NamedSlotChanges(tables.slots, *reading.slots));
  SavePlan plan;
  try {
    plan = PlanSave(tables, {.slots = &wanted, .keep = keep});
  } catch (const FileError& e) {
    CloseGameImage(tables.image);
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  // A file that names no change writes nothing, even into a game file that
  // fails the check.
  const bool writes = dryRun == DryRun::kNo && !plan.changes.empty();
  if (writes && !plan.doubt.empty() && force == Force::kNo) {
    // A refusal leaves the folder as it was.
    GiveUpSave(tables);
    CloseGameImage(tables.image);
    err << "koredit: " << plan.doubt << ": --force imports into it anyway\n";
    return 1;
  }
  if (writes) {
    const SaveReport report = CarryOutSave(tables, plan);
    if (report.failure) {
      CloseGameImage(tables.image);
      err << "koredit: " << FailureMessage(report.failure->error) << "\n";
      return 1;
    }
  }
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  PrintChanges(plan.changes, tables, out);
  return 0;
}

}  // namespace koredit
