/*
 * Prints the slots of the current folder's game file as a table, one row each under a heading. The
 * folder is loaded read-only and its image closed before any output, since the rows come from the
 * loaded tables alone.
 */
#include "cli/list.h"

#include <string>

#include "base/cp437.h"
#include "base/text.h"
#include "cli/verb_io.h"
#include "weapondb/weapon_names.h"

namespace koredit {
namespace {

// Pads to width but never cuts, and keeps at least two spaces after the text: "helicopter" fills
// 12 exactly, while 7 characters in a column of 8 take 9 and shift the rest of the row.
std::string Column(std::string text, std::size_t width) {
  text.resize(std::max(text.size() + 2, width), ' ');
  return text;
}

}  // namespace

int RunList(std::ostream& out, std::ostream& err) {
  GameTables tables;
  if (!LoadForVerb(tables, GameFileAccess::kReadOnly, err)) return 1;
  CloseGameImage(tables.image);
  PrintGameFileDoubt(tables, out);
  out << Column("helicopter", 12) << Column("slot", 6) << Column("weapon", 8) << Column("code", 8)
      << Column("rounds", 8) << Column("shots", 7) << "name\n";
  for (int i = 1; i <= kSlotCount; ++i) {
    const LoadoutSlot& slot = tables.slots[static_cast<std::size_t>(i)];
    const int helicopter = HelicopterOfSlot(i);
    // A code that gives no table weapon shows "-" here; its raw number still stands in the next
    // column.
    const std::optional<int> weapon = TableWeaponOf(slot.code);
    out << Column(tables.names[static_cast<std::size_t>(helicopter)], 12)
        << Column(std::to_string(RowInHelicopter(i)), 6)
        << Column(weapon ? std::to_string(*weapon) : "-", 8) << Column(std::to_string(slot.code), 8)
        << Column(std::to_string(slot.rounds), 8) << Column(std::to_string(slot.shots), 7)
        << Cp437ToUtf8(TrimBoth(SlotWeaponText(slot.code, tables.db))) << "\n";
  }
  return 0;
}

}  // namespace koredit
