/*
 * Stores weapon names and compares tables by the text that would be saved. NameWeapon fills an
 * entry, while both table comparisons go through NameAsSaved, so names that differ only in zero
 * characters or blanks at the ends count as equal.
 */
#include "weapondb/weapon_db.h"

#include "base/text.h"

namespace koredit {
namespace {

std::string WithoutZeros(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    if (c != '\0') kept += c;
  }
  return kept;
}

}  // namespace

void NameWeapon(WeaponDbEntry& entry, std::string_view name) {
  const std::string kept = WithoutZeros(name);
  if (TrimBoth(kept).empty()) {
    entry.present = 0;
    entry.name.assign(kWeaponNameWidth, ' ');
    return;
  }
  entry.present = -1;
  entry.name = FitField(kept, kWeaponNameWidth);
}

std::string NameAsSaved(const WeaponDbEntry& entry) {
  if (entry.present == 0) return {};
  return TrimBoth(WithoutZeros(entry.name));
}

bool SameEntryAsSaved(const WeaponDbEntry& a, const WeaponDbEntry& b) {
  // Flags of -1 and 1 match. The flag test still matters, since a present entry with a blank name
  // gives the same empty text as an absent one.
  return (a.present != 0) == (b.present != 0) && NameAsSaved(a) == NameAsSaved(b);
}

bool SameWeaponNames(const WeaponDb& a, const WeaponDb& b) { return ChangedWeaponNames(a, b) == 0; }

int ChangedWeaponNames(const WeaponDb& before, const WeaponDb& after) {
  int changed = 0;
  for (int i = 1; i <= kWeaponCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!SameEntryAsSaved(before[k], after[k])) ++changed;
  }
  return changed;
}

}  // namespace koredit
