/*
 * Turns a slot's code into display text and tells whether a code is exactly a table weapon's; both
 * start from the rounded number WeaponIndexOf gives.
 */
#include "weapondb/weapon_names.h"

#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

const std::string kNullItem = "\xAE\xAE\xAE\xC4\xC4\xC4 Null Item [Don't Edit] \xC4\xC4\xC4\xAF\xAF\xAF";
const std::string kProblemItem = "\xAE\xAE\xAE Unknown Item [problem?] \xAF\xAF\xAF";

}  // namespace

std::string SlotWeaponText(std::int16_t code, const WeaponDb& db) {
  // Tested first, because code 0 would give number -103 and read as the problem item.
  if (code == 0) return kNullItem;
  const int n = WeaponIndexOf(code);
  if (n <= 0) return kProblemItem;
  if (n <= kWeaponCount && db[static_cast<std::size_t>(n)].present != 0) return db[static_cast<std::size_t>(n)].name;
  // Numbers above the table have no entry either and read the same way.
  return "- Unknown Item - [" + std::to_string(n) + "]";
}

std::optional<int> TableWeaponOf(std::int16_t code) {
  const int index = WeaponIndexOf(code);
  // Code 4600 rounds to weapon 2, whose own code is 4620, so the last comparison rejects it.
  if (index < 1 || index > kWeaponCount || WeaponCodeOf(index) != code) return std::nullopt;
  return index;
}

}  // namespace koredit
