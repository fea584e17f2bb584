// Weapon codes and weapon numbers: weapon i has the code 4532 + 44 * i; an
// off-grid code rounds to the nearest number, ties to even.
#pragma once

#include <cstdint>

namespace koredit {

constexpr int kWeaponCodeBase = 4532;
constexpr int kWeaponCodeStep = 44;

std::int16_t WeaponCodeOf(int index);
// Computed without 16-bit overflow: for codes from -28192 up this is the
// game's own 16-bit result; lower codes give a number below 0.
int WeaponIndexOf(int code);

}  // namespace koredit
