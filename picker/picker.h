// The weapon picker: the framed list of weapons 1 to itemCount drawn over the
// editor, with renaming and marking of entries in place.
#pragma once

#include <vector>

#include "picker/picker_state.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "weapondb/weapon_db.h"

namespace koredit {

// Returns when the user presses Enter (chosen -1, chosenCode and
// currentIndex set) or Esc (chosen 0). Where the terminal reports the
// mouse, a click on an entry highlights it, a click on the highlighted one
// chooses it, and the wheel moves the highlight. Leaves 15 on 1 in force;
// the caller redraws what the picker drew over.
void PickWeapon(Console& console, PickerState& state, PickerLines& lines, WeaponDb& db);

// Every key the list acts on, read from the table it dispatches by, for
// what documents them.
std::vector<KeyCode> WeaponListKeys();

}  // namespace koredit
