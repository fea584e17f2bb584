// How the command-line verbs name a slot and its record on a line of their
// output: "Apache 3", "5192 8 1" (code, rounds, shots).
#pragma once

#include <string>

#include "loadout/slots.h"

namespace koredit {

// The helicopter's name and the slot's row in it, as the editor numbers rows.
std::string SlotLabel(const HelicopterNames& names, int slot);
std::string RecordText(const LoadoutSlot& record);

}  // namespace koredit
