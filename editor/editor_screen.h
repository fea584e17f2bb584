// The loadout editor's screen: the full draw of one helicopter's slots under
// a header and above the help block, the row-number marker, and the texts of
// the number and description columns.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_state.h"
#include "tui/screen.h"

namespace koredit {

// Clears the screen and draws the shown helicopter's every row; ends in the
// normal colours.
void DrawEditorScreen(Screen& screen, const EditorTables& tables);
// The row number of previousCursorRow in normal colours, then that of
// cursorRow highlighted.
void DrawCursorMarker(Screen& screen, const EditorState& state);
// The code, rounds and shots column text: " - " for 0, else the number fitted
// to 3 columns (longer numbers run on).
std::string FormatCountField(int value);
// The description column of a slot's code, at the output position.
void DescribeSlotWeapon(Screen& screen, std::int16_t code, const WeaponDb& db);

}  // namespace koredit
