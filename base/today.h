// Today's date in the local time zone, as the loadout files koredit writes
// are stamped with it.
#pragma once

#include <string>

namespace koredit {

// "2026-12-23"; empty when the local time cannot be had.
std::string TodaysDate();

}  // namespace koredit
