// The weapons database in memory: entries 0 to 100, each a present flag and
// a 30-character name. Entry 0 takes the codes that round to weapon 0 and is
// never listed, picked or saved.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace koredit {

constexpr int kWeaponCount = 100;
constexpr std::size_t kWeaponNameWidth = 30;
constexpr const char* kWeaponDbName = "WEAP.DB";

struct WeaponDbEntry {
  std::int16_t present = 0;  // -1 named, 0 absent; any non-zero value counts as present
  std::string name = std::string(kWeaponNameWidth, '\0');  // never named: 30 zero characters
  bool operator==(const WeaponDbEntry&) const = default;
};

using WeaponDb = std::array<WeaponDbEntry, kWeaponCount + 1>;

}  // namespace koredit
