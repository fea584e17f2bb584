#include "cli/import.h"

#include "base/text.h"
#include "fileio/failure_text.h"
#include "loadout/slot_edits.h"

namespace koredit {
namespace {

// Whether the import kept WEAP.DB's original, and if not, why not; empty
// when it did not write WEAP.DB.
std::string DatabaseBackupLine(const SaveReport& report, const GameTables& t) {
  const std::string backup = PrintableName(report.databaseBackupName);
  const std::string database = PrintableName(t.files.database);
  switch (report.databaseBackup) {
    case BackupKept::kNoneNeeded: return {};
    case BackupKept::kMade:
      return "kept the original as " + backup +
             (report.databaseNotABackup.empty() ? "" : " (" + report.databaseNotABackup + ")");
    case BackupKept::kFoundEarlier: return "no backup made: " + backup + " is there already";
    case BackupKept::kNoneWanted: return "no backup made of " + database + " (--no-backup)";
    case BackupKept::kNonePossible: return "no backup made of " + database;
    case BackupKept::kNotABackup:
      return "no backup made of " + database +
             (report.databaseNotABackup.empty() ? "" : " (" + report.databaseNotABackup + ")");
  }
  return {};
}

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
  const auto read = [&](const GameTables& tables, std::ostream& errors) -> std::optional<ImportedEdits> {
    const LoadoutTextReading reading = ReadLoadoutText(*bytes, tables.names, tables.db);
    for (const LoadoutTextError& e : reading.errors) errors << "koredit: " << LoadoutErrorLine(PrintableName(file.shown), e) << "\n";
    if (!reading.slots) return std::nullopt;
    return ImportedEdits{*reading.slots, reading.weaponNames};
  };
  return ImportNamedSlots(read, dryRun, keep, force, out, err);
}

int ImportNamedSlots(const ImportReader& read, DryRun dryRun, KeepOriginal keep, Force force, std::ostream& out,
                     std::ostream& err) {
  GameTables tables;
  if (!LoadForVerb(tables, dryRun == DryRun::kYes ? GameFileAccess::kReadOnly : GameFileAccess::kReadWriteLocked, err))
    return 1;
  // The edits are read once WEAP.DB is, for a weapon may be named by its
  // name; edits that do not read leave the folder as it was.
  const std::optional<ImportedEdits> named = read(tables, err);
  if (!named) {
    GiveUpSave(tables);
    CloseGameImage(tables.image);
    return 1;
  }
  SlotTable wanted = tables.slots;
  ApplySlotChanges(wanted, NamedSlotChanges(tables.slots, named->slots));
  WeaponDb names = tables.db;
  const std::vector<int> renamed = ApplyWeaponNames(names, named->weaponNames);
  SavePlan plan;
  try {
    plan = PlanSave(tables, {.slots = &wanted, .database = renamed.empty() ? nullptr : &names, .keep = keep});
  } catch (const FileError& e) {
    CloseGameImage(tables.image);
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
  // Slots that name no change write nothing into the game file, even one
  // that fails the check.
  const bool writesSlots = dryRun == DryRun::kNo && !plan.changes.empty();
  const bool writes = writesSlots || (dryRun == DryRun::kNo && plan.writesDatabase);
  if (writesSlots && !plan.doubt.empty() && force == Force::kNo) {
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
  std::vector<KeptEdits> removed;
  if (writes) {
    report = CarryOutSave(tables, plan);
    if (report.failure) {
      CloseGameImage(tables.image);
      err << "koredit: " << FailureMessage(report.failure->error) << "\n";
      return 1;
    }
  }
  if (dryRun == DryRun::kNo) {
    // Kept edits that are all on disk now have served; under the lock.
    const auto saved = [&](std::string_view bytes) {
      return EditsStandIn(ReadLoadoutText(bytes, tables.names, tables.databaseOnDisk), wanted, tables.databaseOnDisk);
    };
    removed = RemoveKeptEditsOnDisk(tables.files, KeptEditsFiles(tables.files), saved);
  }
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  if (!plan.changes.empty() || renamed.empty()) PrintChanges(plan.changes, tables, out);
  for (const int w : renamed) {
    const auto k = static_cast<std::size_t>(w);
    out << "weapon " << w << ": " << WeaponNameText(tables.db[k]) << " -> " << WeaponNameText(names[k]) << "\n";
  }
  if (dryRun == DryRun::kYes) {
    out << "nothing written (dry run)\n";
  } else {
    for (const std::string& line : {BackupLine(report, tables), DatabaseBackupLine(report, tables)})
      if (!line.empty()) out << line << "\n";
  }
  for (const KeptEdits& k : removed) out << "removed " << PrintableName(k.path) << ": its edits are on disk\n";
  return 0;
}

}  // namespace koredit
