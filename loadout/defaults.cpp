#include "loadout/defaults.h"

namespace koredit {
namespace {

// Slots 1 to 40 in order: code, rounds, shots; the comment names the weapon.
constexpr DefaultRow kBuiltIn[kSlotCount] = {
    {4972, 1200, 10},  // 30 mm Chain Gun (Apache)
    {0, 0, 0},
    {5192, 8, 1},      // HellFire
    {5148, 8, 1},      // TOW
    {5104, 38, 2},     // FFAR
    {0, 0, 0},
    {5280, 2, 1},      // Side Winder
    {5236, 4, 1},      // Stinger
    {0, 0, 0},
    {4576, 1500, 5},   // 7.62 mm Gun (Black Hawk)
    {0, 0, 0},
    {4620, 2400, 10},  // 7.62 mm Gun X 5(Black Hawk)
    {5148, 8, 1},      // TOW
    {5104, 38, 2},     // FFAR
    {5280, 2, 1},      // Side Winder
    {5236, 4, 1},      // Stinger
    {0, 0, 0},
    {5148, 8, 1},      // TOW
    {5104, 38, 2},     // FFAR
    {5280, 2, 1},      // Side Winder
    {5236, 4, 1},      // Stinger
    {0, 0, 0},
    {5016, 2000, 10},  // 20 mm Chain Gun (KOR)
    {0, 0, 0},
    {5192, 8, 1},      // HellFire
    {5148, 8, 1},      // TOW
    {5104, 38, 2},     // FFAR
    {0, 0, 0},
    {5280, 4, 1},      // Side Winder
    {5236, 8, 1},      // Stinger
    {0, 0, 0},
    {4708, 1200, 10},  // 25 mm X 5 Gun (Osprey)
    {0, 0, 0},
    {4708, 2500, 10},  // 25 mm X 5 Gun (Osprey)
    {5192, 8, 1},      // HellFire
    {5148, 8, 1},      // TOW
    {5104, 38, 2},     // FFAR
    {5280, 2, 1},      // Side Winder
    {5236, 4, 1},      // Stinger
    {0, 0, 0},
};

}  // namespace

HelicopterNames BuiltInHelicopterNames() { return {"", "Apache", "Black Hawk", "KOR", "Osprey"}; }

void LoadDefaults(HelicopterNames& names, DefaultTable& defaults) {
  names = BuiltInHelicopterNames();
  for (int row = 1; row <= kSlotCount; ++row) defaults[static_cast<std::size_t>(row)] = kBuiltIn[row - 1];
}

LoadoutSlot DefaultSlot(const DefaultTable& defaults, int slot) {
  const DefaultRow& d = defaults[static_cast<std::size_t>(slot)];
  return LoadoutSlot{d.code, d.rounds, static_cast<std::uint8_t>(d.shots)};
}

SlotTable DefaultSlotTable(const DefaultTable& defaults) {
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = DefaultSlot(defaults, i);
  return slots;
}

SlotChanges RestoreDefaults(const SlotTable& slots, const DefaultTable& defaults, int first, int last) {
  SlotChanges changes;
  for (int i = first; i <= last; ++i) {
    const SlotChanges one = ChangeOneSlot(slots, i, DefaultSlot(defaults, i));
    changes.insert(changes.end(), one.begin(), one.end());
  }
  return changes;
}

}  // namespace koredit
