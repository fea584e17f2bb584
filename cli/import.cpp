#include "cli/import.h"

#include "base/text.h"
#include "fileio/failure_text.h"
#include "loadout/slot_edits.h"

namespace koredit {
namespace {

// Whether the import kept the original, and if not, why not; empty when it
// wrote no record.
std::string BackupLine(const SaveReport& report, const GameTables& t) {
  const std::string& backup = report.backupName;
  switch (report.backup) {
    case BackupKept::kNoneNeeded: return {};
    case BackupKept::kMade:
      return "kept the original as " + PrintableName(backup) + (report.notABackup.empty() ? "" : " (" + report.notABackup + ")");
    case BackupKept::kFoundEarlier: return "no backup made: " + PrintableName(backup) + " is there already";
    case BackupKept::kNoneWanted: return "no backup made (--no-backup)";
    case BackupKept::kNonePossible: return "no backup made: " + PrintableName(t.files.image) + " was empty";
    case BackupKept::kNotABackup: return "(no backup: " + report.notABackup + ")";
  }
  return {};
}

}  // namespace

int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, Force force, std::istream& in,
              std::ostream& out, std::ostream& err) {
  const std::optional<std::string> bytes = ReadArgument(file, kLoadoutFileMostBytes, in, err);
  if (!bytes) return 1;
  const auto read = [&](const GameTables& tables, std::ostream& errors) -> std::optional<NamedSlots> {
    const LoadoutTextReading reading = ReadLoadoutText(*bytes, tables.names, tables.db);
    for (const LoadoutTextError& e : reading.errors) errors << "koredit: " << LoadoutErrorLine(PrintableName(file.shown), e) << "\n";
    return reading.slots;
  };
  return ImportNamedSlots(read, dryRun, keep, force, out, err);
}

int ImportNamedSlots(const NamedSlotsReader& read, DryRun dryRun, KeepOriginal keep, Force force, std::ostream& out,
                     std::ostream& err) {
  GameTables tables;
  if (!LoadForVerb(tables, dryRun == DryRun::kYes ? GameFileAccess::kReadOnly : GameFileAccess::kReadWriteLocked, err))
    return 1;
  // The slots are read once WEAP.DB is, for a weapon may be named by its
  // name; slots that do not read leave the folder as it was.
  const std::optional<NamedSlots> named = read(tables, err);
  if (!named) {
    GiveUpSave(tables);
    CloseGameImage(tables.image);
    return 1;
  }
  SlotTable wanted = tables.slots;
  ApplySlotChanges(wanted, NamedSlotChanges(tables.slots, *named));
  SavePlan plan;
  try {
    plan = PlanSave(tables, {.slots = &wanted, .keep = keep});
  } catch (const FileError& e) {
    CloseGameImage(tables.image);
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  // Slots that name no change write nothing, even into a game file that
  // fails the check.
  const bool writes = dryRun == DryRun::kNo && !plan.changes.empty();
  if (writes && !plan.doubt.empty() && force == Force::kNo) {
    // A refusal leaves the folder as it was: a game file the open created
    // goes again, and the words say that none is there.
    GiveUpSave(tables);
    CloseGameImage(tables.image);
    if (tables.image.created) {
      err << "koredit: " << PrintableName(tables.files.image)
          << " was not there, and koredit made none: --force creates it and imports into it\n";
    } else {
      err << "koredit: " << plan.doubt << ": --force imports into it anyway\n";
    }
    return 1;
  }
  SaveReport report;
  if (writes) {
    report = CarryOutSave(tables, plan);
    if (report.failure) {
      CloseGameImage(tables.image);
      err << "koredit: " << FailureMessage(report.failure->error) << "\n";
      return 1;
    }
  }
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  PrintChanges(plan.changes, tables, out);
  if (dryRun == DryRun::kYes) {
    out << "nothing written (dry run)\n";
  } else if (const std::string line = BackupLine(report, tables); !line.empty()) {
    out << line << "\n";
  }
  return 0;
}

}  // namespace koredit
