// Weapon codes and weapon numbers: weapon i has the code 4532 + 44 * i; an
// off-grid code rounds to the nearest number, ties to even.
#pragma once

#include <cstdint>

namespace koredit {

constexpr int kWeaponCodeBase = 4532;
constexpr int kWeaponCodeStep = 44;

constexpr std::int16_t WeaponCodeOf(int index) {
  // Every step wraps at 16 bits, as the game's own arithmetic does.
  const auto previous = static_cast<std::int16_t>(index - 1);
  const auto offset = static_cast<std::int16_t>(previous * kWeaponCodeStep);
  return static_cast<std::int16_t>(offset + (kWeaponCodeBase + kWeaponCodeStep));
}
// Computed without 16-bit overflow: for codes from -28192 up this is the
// game's own 16-bit result; lower codes give a number below 0.
int WeaponIndexOf(int code);

}  // namespace koredit
