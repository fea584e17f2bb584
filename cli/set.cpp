/*
 * Reads the --set lines into slot edits inside a callback handed to ImportNamedSlots, which also
 * gets the dry run, backup and force choices.
 */
#include "cli/set.h"

namespace koredit {

int RunSet(const std::vector<std::string>& settings, DryRun dryRun, KeepOriginal keep, Force force, std::ostream& out,
           std::ostream& err) {
  const auto read = [&](const GameTables& tables, std::ostream& errors) -> std::optional<ImportedEdits> {
    const LoadoutTextReading reading = ReadSlotSettings(settings, tables.names, tables.db);
    for (const LoadoutTextError& e : reading.errors)
      errors << "koredit: --set " << e.line << ":" << e.column << ": " << e.message << "\n";
    if (!reading.slots) return std::nullopt;
    // Settings name slots only, so the second part of the edits stays empty.
    return ImportedEdits{*reading.slots, {}};
  };
  return ImportNamedSlots(read, dryRun, keep, force, out, err);
}

}  // namespace koredit
