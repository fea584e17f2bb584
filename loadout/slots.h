// The forty weapon slots of the four helicopters, which slots belong to which
// helicopter, and the helicopter names.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace koredit {

struct LoadoutSlot {
  std::int16_t code = 0;  // weapon code, 0 = empty slot
  std::int16_t rounds = 0;
  std::uint8_t shots = 0;  // rounds fired per trigger pull
  bool operator==(const LoadoutSlot&) const = default;
};

constexpr int kSlotCount = 40;
constexpr int kHelicopterCount = 4;

// Indexed 1 to 40; element 0 belongs to no helicopter, stays empty and is
// never read from or written to the game file.
using SlotTable = std::array<LoadoutSlot, kSlotCount + 1>;

using HelicopterNames = std::array<std::string, kHelicopterCount + 1>;  // 1 to 4

struct SlotRange {
  int first;
  int last;
};

SlotRange HelicopterSlotRange(int helicopter);
// The helicopter (1 to 4) that slot 1 to 40 belongs to.
int HelicopterOfSlot(int slot);
// The number of slots of the helicopter: 9 or 13.
int HelicopterSlotCount(int helicopter);
// The row of slot 1 to 40 within its helicopter, from 1 to
// HelicopterSlotCount: the number the screens and the loadout file give it.
int RowInHelicopter(int slot);
// The slot of row 1 to HelicopterSlotCount of the helicopter.
int SlotOfHelicopterRow(int helicopter, int row);

}  // namespace koredit
