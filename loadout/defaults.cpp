#include "loadout/defaults.h"

namespace koredit {
namespace {

constexpr const char* kEmptyRow = "|NULL-DONT EDIT|";

struct BuiltInRow {
  std::int16_t code, rounds, shots, helicopter;
  const char* description;
};

constexpr BuiltInRow kBuiltIn[kDefaultRowCount] = {
    {4972, 1200, 10, 1, "30 mm Chain Gun (Apache)"},
    {0, 0, 0, 1, kEmptyRow},
    {5192, 8, 1, 1, "HellFire"},
    {5148, 8, 1, 1, "TOW"},
    {5104, 38, 2, 1, "FFAR"},
    {0, 0, 0, 1, kEmptyRow},
    {5280, 2, 1, 1, "Side Winder"},
    {5236, 4, 1, 1, "Stinger"},
    {0, 0, 0, 1, kEmptyRow},
    {4576, 1500, 5, 2, "7.62 mm Gun (Black Hawk)"},
    {0, 0, 0, 2, kEmptyRow},
    {4620, 2400, 10, 2, "7.62 mm Gun X 5(Black Hawk)"},
    {5148, 8, 1, 2, "TOW"},
    {5104, 38, 2, 2, "FFAR"},
    {5280, 2, 1, 2, "Side Winder"},
    {5236, 4, 1, 2, "Stinger"},
    {0, 0, 0, 2, kEmptyRow},
    {5148, 8, 1, 2, "TOW"},
    {5104, 38, 2, 2, "FFAR"},
    {5280, 2, 1, 2, "Side Winder"},
    {5236, 4, 1, 2, "Stinger"},
    {0, 0, 0, 2, kEmptyRow},
    {5016, 2000, 10, 3, "20 mm Chain Gun (KOR)"},
    {0, 0, 0, 3, kEmptyRow},
    {5192, 8, 1, 3, "HellFire"},
    {5148, 8, 1, 3, "TOW"},
    {5104, 38, 2, 3, "FFAR"},
    {0, 0, 0, 3, kEmptyRow},
    {5280, 4, 1, 3, "Side Winder"},
    {5236, 8, 1, 3, "Stinger"},
    {0, 0, 0, 3, kEmptyRow},
    {4708, 1200, 10, 4, "25 mm X 5 Gun (Osprey)"},
    {0, 0, 0, 4, kEmptyRow},
    {4708, 2500, 10, 4, "25 mm X 5 Gun (Osprey)"},
    {5192, 8, 1, 4, "HellFire"},
    {5148, 8, 1, 4, "TOW"},
    {5104, 38, 2, 4, "FFAR"},
    {5280, 2, 1, 4, "Side Winder"},
    {5236, 4, 1, 4, "Stinger"},
    {0, 0, 0, 4, kEmptyRow},
    {5412, 333, 0, 0, "Super Missile 1"},
    {4928, 6969, 0, 0, "Killer Cannons!(GUN)"},
};

}  // namespace

void LoadDefaults(HelicopterNames& names, DefaultTable& defaults) {
  names = {"", "Apache", "Black Hawk", "KOR", "Osprey"};
  for (int row = 1; row <= kDefaultRowCount; ++row) {
    const BuiltInRow& b = kBuiltIn[row - 1];
    defaults[static_cast<std::size_t>(row)] = DefaultRow{b.code, b.rounds, b.shots, b.helicopter, b.description};
  }
}

void RestoreDefaults(SlotTable& slots, const DefaultTable& defaults, int first, int last) {
  for (int i = first; i <= last; ++i) {
    const DefaultRow& d = defaults[static_cast<std::size_t>(i)];
    LoadoutSlot& s = slots[static_cast<std::size_t>(i)];
    s.code = d.code;
    s.rounds = d.rounds;
    s.shots = static_cast<std::uint8_t>(d.shots);
  }
}

}  // namespace koredit
