// The weapons database in memory: entries 0 to 100, each a present flag and
// a 30-character name. Entry 0 takes the codes that round to weapon 0 and is
// never listed, picked or saved. A name is stored through NameWeapon, which
// keeps zero characters out of it; the table as WEAP.DB gives it back is
// what two tables are compared by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// The entry named as a rename or a loadout file names it: name (code page
// 437) without its zero characters, cut to 30 characters, leading blanks
// kept; a name of blanks only leaves the entry unnamed (absent, blank).
void NameWeapon(WeaponDbEntry& entry, std::string_view name);

// The name of a present entry as WEAP.DB holds it: without zero characters
// and without blanks at its ends. Empty for an absent entry.
std::string NameAsSaved(const WeaponDbEntry& entry);

// Whether both entries give WEAP.DB the same line: both absent, or both
// present with the same name as saved.
bool SameEntryAsSaved(const WeaponDbEntry& a, const WeaponDbEntry& b);
// Whether the tables give WEAP.DB the same lines (entries 1 to 100): a
// table unchanged since it was read needs no save, whatever the form of
// the file it was read from.
bool SameWeaponNames(const WeaponDb& a, const WeaponDb& b);
// How many entries from 1 to 100 would give WEAP.DB another line.
int ChangedWeaponNames(const WeaponDb& before, const WeaponDb& after);

}  // namespace koredit
