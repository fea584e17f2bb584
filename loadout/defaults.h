// The built-in default loadouts and the helicopter names, and the changes
// that put defaults back into the slots.
#pragma once

#include <array>
#include <cstdint>

#include "loadout/slot_edits.h"
#include "loadout/slots.h"

namespace koredit {

struct DefaultRow {
  std::int16_t code = 0;
  std::int16_t rounds = 0;
  std::int16_t shots = 0;  // 0 to 255, stored into the slot as a byte
};

using DefaultTable = std::array<DefaultRow, kSlotCount + 1>;  // rows 1 to 40, one a slot

// Fills the helicopter names, then the default rows, from the built-in data.
void LoadDefaults(HelicopterNames& names, DefaultTable& defaults);
// The helicopter names alone, for what needs no defaults.
HelicopterNames BuiltInHelicopterNames();
// The default record of slot 1 to 40.
LoadoutSlot DefaultSlot(const DefaultTable& defaults, int slot);
// Slots 1 to 40 holding their defaults.
SlotTable DefaultSlotTable(const DefaultTable& defaults);
// The changes that give slots first to last their defaults; slots that
// already hold them are left out.
SlotChanges RestoreDefaults(const SlotTable& slots, const DefaultTable& defaults, int first, int last);

}  // namespace koredit
