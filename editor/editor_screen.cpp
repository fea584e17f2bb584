#include "editor/editor_screen.h"

#include "base/text.h"
#include "tui/colours.h"
#include "weapondb/weapon_names.h"

namespace koredit {
namespace {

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

std::string RowNumberField(int row) { return " " + std::to_string(row) + " "; }

void WriteAt(Screen& screen, int row, int col, std::string_view text) {
  MoveCursor(screen, row, col);
  WriteText(screen, text);
}

void DrawSlotRow(Screen& screen, int row, int k, const LoadoutSlot& slot, const WeaponDb& db) {
  WriteAt(screen, row, 1, RowNumberField(k));
  WriteAt(screen, row, 5, std::string(1, kBar));
  WriteAt(screen, row, 6, FormatCountField(slot.code));
  WriteAt(screen, row, 18, FormatCountField(slot.rounds));
  WriteAt(screen, row, 33, FormatCountField(slot.shots));
  WriteAt(screen, row, 44, std::string(1, kBar));
  MoveCursor(screen, row, 45);
  DescribeSlotWeapon(screen, slot.code, db);
  WriteLine(screen);
}

}  // namespace

std::string FormatCountField(int value) {
  const std::string t = TrimBoth(std::to_string(value));
  if (t == "0") return " - ";
  return PadField3(t);
}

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
  colour::Use(screen, colour::kNormal);
  ClearScreen(screen);
  ShowCursor(screen, false);

  WriteAt(screen, 1, 1,
          "Helicopter:[" + std::to_string(state.helicopter) + "] " +
              tables.names[static_cast<std::size_t>(state.helicopter)]);
  // The keys of the loadout files, which the help block has no room for.
  WriteAt(screen, 1, kScreenCols + 1 - static_cast<int>(std::string_view(kLoadoutFileKeys).size()), kLoadoutFileKeys);
  WriteAt(screen, 2, 1, std::string(kScreenCols, kDoubleRule));
  WriteAt(screen, 3, 6, "Gun Type #");
  WriteAt(screen, 3, 18, "[R]ounds");
  WriteAt(screen, 3, 30, "[S]hots@Fire");
  WriteAt(screen, 3, 44, std::string(1, kBar));
  WriteAt(screen, 3, 45, "Gun Description");
  WriteAt(screen, 4, 1, std::string(kScreenCols, kRule));

  const int rows = RowCount(state);
  for (int k = 1; k <= rows; ++k) {
    DrawSlotRow(screen, 4 + k, k, tables.slots[static_cast<std::size_t>(SlotOfRow(state, k))], tables.db);
  }

  // The help block follows on the row under the last slot row.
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

void DrawCursorMarker(Screen& screen, const EditorState& state) {
  colour::Use(screen, colour::kNormal);
  WriteAt(screen, state.previousCursorRow + 4, 1, RowNumberField(state.previousCursorRow));
  colour::Use(screen, colour::kHighlight);
  WriteAt(screen, state.cursorRow + 4, 1, RowNumberField(state.cursorRow));
  colour::Use(screen, colour::kNormal);
}

}  // namespace koredit
