// The editor's number prompts: a weapon code (F10), rounds (R) and shots (S)
// typed for the current slot on the bottom rows of the editor screen. The
// command loop redraws the whole screen after each of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/editor_state.h"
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

void PromptWeaponCode(Console& console, SlotTable& slots, const EditorState& state);
void PromptRounds(Console& console, SlotTable& slots, const EditorState& state);
void PromptShots(Console& console, SlotTable& slots, const EditorState& state);

}  // namespace koredit
