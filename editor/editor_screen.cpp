/*
 * Paints the loadout editor from EditorTables and changes nothing in them. DrawEditorScreen clears
 * the screen and writes title, headings, one DrawSlotRow per slot row and the help block. It
 * leaves the row numbers in normal colours, so DrawCursorMarker has to follow it for the marker to
 * show; after a move within the same helicopter the marker call is enough by itself. Positions are
 * taken from LayoutOf(screen).editor at each call.
 */
#include "editor/editor_screen.h"

#include "base/text.h"
#include "tui/colours.h"
#include "tui/screen_layout.h"
#include "weapondb/weapon_names.h"

namespace koredit {
namespace {

// Each is a single byte of code page 437, not UTF-8, so std::string(kScreenCols, kRule) holds one
// byte per column and fills one row.
constexpr char kDoubleRule = '\xF0';  // the header's ≡ rule
constexpr char kRule = '\xC4';        // ─
constexpr char kBar = '\xB3';         // │
constexpr char kRedRule = '\x8C';     // î, the rule of the Apache's note

const char* const kHelpLines[] = {
    "Up/Down/Home/End=Move \xFE Left/Right=Decrease/Increase Weapon  \xFE -/+ =Helicopter",
    "F1=Make All Shots = 0 \xFE F2=Default Helicopter                \xFE F10=Edit Manually",
    "[Enter] Bring up DB   \xFE [Insert] Bring up DB at Current Item \xFE R/S=Edit Other",
};

constexpr char kLoadoutFileKeys[] = "W/L=Write/Load Loadout File";

// The width follows the number: " 9 " takes three columns, " 10 " four. The full draw and the
// marker share this text, so the marker recolours just the cells the row number took.
std::string RowNumberField(int row) { return " " + std::to_string(row) + " "; }

void DrawSlotRow(Screen& screen, int row, int k, const LoadoutSlot& slot, const WeaponDb& db) {
  const EditorColumns& col = LayoutOf(screen).editor.columns;
  WriteTextAt(screen, row, col.number, RowNumberField(k));
  WriteTextAt(screen, row, col.leftBar, std::string(1, kBar));
  WriteTextAt(screen, row, col.code, FormatCountField(slot.code));
  WriteTextAt(screen, row, col.rounds, FormatCountField(slot.rounds));
  WriteTextAt(screen, row, col.shots, FormatCountField(slot.shots));
  WriteTextAt(screen, row, col.rightBar, std::string(1, kBar));
  MoveCursor(screen, row, col.description);
  DescribeSlotWeapon(screen, slot.code, db);
}

}  // namespace

std::string FormatCountField(int value) {
  const std::string t = TrimBoth(std::to_string(value));
  if (t == "0") return " - ";
  return PadField3(t);
}

// Code 0 switches colours and ends in the normal ones, whatever was set before; other codes are
// written in the caller's colours.
void DescribeSlotWeapon(Screen& screen, std::int16_t code, const WeaponDb& db) {
  if (code != 0) {
    WriteText(screen, SlotWeaponText(code, db));
    return;
  }
  colour::Use(screen, colour::kNullItem);
  WriteText(screen, SlotWeaponText(code, db));
  colour::Use(screen, colour::kNormal);
}

void DrawEditorScreen(Screen& screen, const EditorTables& tables) {
  const EditorState& state = tables.state;
  const EditorLayout& at = LayoutOf(screen).editor;
  colour::Use(screen, colour::kNormal);
  ClearScreen(screen);
  ShowCursor(screen, false);

  WriteTextAt(screen, at.titleRow, 1,
              "Helicopter:[" + std::to_string(state.helicopter) + "] " +
                  tables.names[static_cast<std::size_t>(state.helicopter)]);
  // The keys of the loadout files, which the help block has no room for.
  WriteTextAt(screen, at.titleRow, kScreenCols + 1 - static_cast<int>(std::string_view(kLoadoutFileKeys).size()),
              kLoadoutFileKeys);
  WriteTextAt(screen, at.titleRuleRow, 1, std::string(kScreenCols, kDoubleRule));
  WriteTextAt(screen, at.headingRow, at.columns.code, "Gun Type #");
  WriteTextAt(screen, at.headingRow, at.columns.rounds, "[R]ounds");
  WriteTextAt(screen, at.headingRow, at.columns.shotsHeading, "[S]hots@Fire");
  WriteTextAt(screen, at.headingRow, at.columns.rightBar, std::string(1, kBar));
  WriteTextAt(screen, at.headingRow, at.columns.description, "Gun Description");
  WriteTextAt(screen, at.headingRuleRow, 1, std::string(kScreenCols, kRule));

  const int rows = RowCount(state);
  for (int k = 1; k <= rows; ++k) {
    // k counts from 1 within the helicopter, while tables.slots runs across the helicopters;
    // SlotOfRow converts.
    DrawSlotRow(screen, at.SlotScreenRow(k), k, tables.slots[static_cast<std::size_t>(SlotOfRow(state, k))],
                tables.db);
  }

  // The lines below run on from this position, so their order is the layout: helicopter 1's two
  // note lines push the help down by two rows.
  MoveCursor(screen, at.HelpBlockRow(rows), 1);
  if (state.helicopter == 1) {
    colour::Use(screen, colour::kRedNote);
    WriteLine(screen, std::string(kScreenCols, kRedRule));
    WriteLine(screen, "                 Second Set of Weapons Will be Duplicated on Apache");
    colour::Use(screen, colour::kNormal);
  }
  WriteLine(screen, std::string(kScreenCols, kRule));
  for (const char* line : kHelpLines) WriteLine(screen, line);
  WriteLine(screen, std::string(kScreenCols, kRule));
}

// The old row goes first: when both rows are equal, as ShowSlot leaves them, the highlight is
// written last and stays. A move from row 3 to 4 writes " 3 " normal, then " 4 " highlighted.
void DrawCursorMarker(Screen& screen, const EditorState& state) {
  const EditorLayout& at = LayoutOf(screen).editor;
  colour::Use(screen, colour::kNormal);
  WriteTextAt(screen, at.SlotScreenRow(state.previousCursorRow), at.columns.number,
              RowNumberField(state.previousCursorRow));
  colour::Use(screen, colour::kHighlight);
  WriteTextAt(screen, at.SlotScreenRow(state.cursorRow), at.columns.number, RowNumberField(state.cursorRow));
  colour::Use(screen, colour::kNormal);
}

}  // namespace koredit
