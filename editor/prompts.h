// The editor's number prompts: a weapon code (F10), rounds (R) and shots (S)
// typed on the bottom rows of the editor screen, where its layout puts
// them; "Redo from start" and the question asked again stay on those rows,
// which move up past the last row while the rows above them stay. Each
// returns the number typed, or nothing for an empty answer; the command
// loop stores it in the current slot and redraws the whole screen.
#pragma once

#include <cstdint>
#include <optional>

#include "tui/console.h"

namespace koredit {

// Blanks the row firstRow and every row below it in the current colours.
void ClearRowsFrom(Screen& screen, int firstRow);

std::optional<std::int16_t> PromptWeaponCode(Console& console);
std::optional<std::int16_t> PromptRounds(Console& console);
std::optional<std::uint8_t> PromptShots(Console& console);

}  // namespace koredit
