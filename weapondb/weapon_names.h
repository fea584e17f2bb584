// What a slot's weapon is called, as the editor's description column shows
// it: the null item for an empty slot, the weapon's name from WEAP.DB, or
// the text for a code without one. The editor draws it in its colours; the
// command-line verbs print it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "weapondb/weapon_db.h"

namespace koredit {

// Code page 437 text; a name is the whole 30-character field as stored.
std::string SlotWeaponText(std::int16_t code, const WeaponDb& db);

// The weapon number whose code this is exactly (1 to 100), if any.
std::optional<int> TableWeaponOf(std::int16_t code);

}  // namespace koredit
