// The editor's number prompts: a weapon code (F10), rounds (R) and shots (S)
// typed on the bottom rows of the editor screen. Each returns the number
// typed, or nothing for an empty answer; the command loop stores it in the
// current slot and redraws the whole screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tui/console.h"

namespace koredit {

// Blanks rows 25 down to 25 - n in the current colours (n = 5 blanks six rows).
void ClearBottomLines(Screen& screen, int n);

// Where the output goes when Enter ends the reading.
enum class AfterAnswer { kStayOnRow, kNextRow };

// Prints prompt and "? " at the output position and reads a line until it is
// empty (nullopt) or one number within lowest..highest. Any other line is
// answered with "Redo from start" on a row of its own and asked again on the
// row below.
std::optional<int> ReadNumberAnswer(Console& console, std::string_view prompt, int lowest, int highest,
                                    AfterAnswer after);

std::optional<std::int16_t> PromptWeaponCode(Console& console);
std::optional<std::int16_t> PromptRounds(Console& console);
std::optional<std::uint8_t> PromptShots(Console& console);

}  // namespace koredit
