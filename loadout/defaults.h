// The built-in default loadouts, and copying them into the slots.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "loadout/slots.h"

namespace koredit {

struct DefaultRow {
  std::int16_t code = 0;
  std::int16_t rounds = 0;
  std::int16_t shots = 0;
  std::int16_t helicopter = 0;
  std::string description;
};

constexpr int kDefaultRowCount = 42;
using DefaultTable = std::array<DefaultRow, kDefaultRowCount + 1>;  // rows 1 to 42

// Fills the helicopter names, then the default rows, from the built-in data.
void LoadDefaults(HelicopterNames& names, DefaultTable& defaults);
// Copies the defaults of rows first to last into the slots of the same index.
void RestoreDefaults(SlotTable& slots, const DefaultTable& defaults, int first, int last);

}  // namespace koredit
