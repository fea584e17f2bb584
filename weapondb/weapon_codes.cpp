#include "weapondb/weapon_codes.h"

#include <cmath>

namespace koredit {

int WeaponIndexOf(int code) {
  // For a 16-bit code from -28192 up, code - 4576 + 44 stays inside 16 bits,
  // so plain int arithmetic gives the game's result; below that the game's
  // subtraction would overflow and int keeps the true, negative, value.
  const int t = code - (kWeaponCodeBase + kWeaponCodeStep) + kWeaponCodeStep;
  const double q = static_cast<double>(t) / static_cast<double>(kWeaponCodeStep);
  return static_cast<int>(std::nearbyint(q));  // to nearest, ties to even
}

}  // namespace koredit
