/*
 * Formats slots and their records as space-separated text, with no line end added.
 */
#include "loadoutfile/slot_lines.h"

namespace koredit {

std::string SlotLabel(const HelicopterNames& names, int slot) {
  const int helicopter = HelicopterOfSlot(slot);
  // The helicopter number indexes names directly, so it must be within its bounds.
  return names[static_cast<std::size_t>(helicopter)] + " " + std::to_string(RowInHelicopter(slot));
}

std::string RecordText(const LoadoutSlot& record) {
  return std::to_string(record.code) + " " + std::to_string(record.rounds) + " " + std::to_string(record.shots);
}

}  // namespace koredit
