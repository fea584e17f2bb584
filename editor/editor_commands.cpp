#include "editor/editor_commands.h"

#include <algorithm>

#include "editor/editor_screen.h"
#include "editor/prompts.h"
#include "tui/colours.h"
#include "tui/keyboard.h"
#include "weapondb/picker.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

constexpr int kFirstWeaponCode = 4576;  // weapon 1
constexpr int kLastWeaponCode = 5940;   // weapon 32

// What the loop does after a command.
enum class Then { kFullRedraw, kMarker, kLeave };

using Action = void (*)(Console&, EditorTables&);

struct Command {
  KeyCode key;
  Action action;
  Then then;
};

LoadoutSlot& CurrentSlot(EditorTables& t) {
  return t.slots[static_cast<std::size_t>(t.state.firstSlot - 1 + t.state.cursorRow)];
}

// Codes are 16-bit: a step that would leave the range is not made.
void StepCode(LoadoutSlot& slot, int newCode) {
  if (newCode >= -32768 && newCode <= 32767) slot.code = static_cast<std::int16_t>(newCode);
}

// The cursor keeps its row number unless the new helicopter has fewer rows.
void ChangeHelicopter(EditorState& state, int helicopter) {
  state.helicopter = static_cast<std::int16_t>(helicopter);
  const SlotRange range = HelicopterSlotRange(helicopter);
  const auto rows = static_cast<std::int16_t>(range.last - range.first + 1);
  if (state.cursorRow > rows || state.previousCursorRow > rows) {
    state.cursorRow = rows;
    state.previousCursorRow = rows;
  }
}

void NextHelicopter(Console&, EditorTables& t) {
  if (t.state.helicopter < kHelicopterCount) ChangeHelicopter(t.state, t.state.helicopter + 1);
}

void PreviousHelicopter(Console&, EditorTables& t) {
  if (t.state.helicopter > 1) ChangeHelicopter(t.state, t.state.helicopter - 1);
}

void EmptySlot(Console&, EditorTables& t) { CurrentSlot(t) = LoadoutSlot{}; }

void PreviousWeapon(Console&, EditorTables& t) {
  LoadoutSlot& slot = CurrentSlot(t);
  if (slot.code > kFirstWeaponCode) slot.code = static_cast<std::int16_t>(slot.code - kWeaponCodeStep);
}

void NextWeapon(Console&, EditorTables& t) {
  LoadoutSlot& slot = CurrentSlot(t);
  if (slot.code < kLastWeaponCode) slot.code = static_cast<std::int16_t>(slot.code + kWeaponCodeStep);
}

void CodeDown(Console&, EditorTables& t) { StepCode(CurrentSlot(t), CurrentSlot(t).code - kWeaponCodeStep); }

void CodeUp(Console&, EditorTables& t) { StepCode(CurrentSlot(t), CurrentSlot(t).code + kWeaponCodeStep); }

// The weapon after the one in the slot above, or two above when that one is
// empty; for the second row of a helicopter that reaches into the previous
// helicopter's last slot (or element 0, always empty).
void WeaponAfterSlotAbove(Console&, EditorTables& t) {
  const int s = t.state.firstSlot - 1 + t.state.cursorRow;
  if (s == t.state.firstSlot) return;
  int p = s - 1;
  if (t.slots[static_cast<std::size_t>(p)].code == 0) p = s - 2;
  const int above = p == 0 ? 0 : t.slots[static_cast<std::size_t>(p)].code;
  StepCode(CurrentSlot(t), above + kWeaponCodeStep);
}

// Opens the picker where currentIndex stands; a chosen weapon goes into the
// slot, with rounds of ten times its number and no shots when asked.
void PickIntoSlot(Console& console, EditorTables& t, bool resetRoundsAndShots) {
  PickWeapon(console, t.picker, t.pickerLines, t.db);
  if (t.picker.chosen == 0) return;
  LoadoutSlot& slot = CurrentSlot(t);
  slot.code = t.picker.chosenCode;
  if (resetRoundsAndShots) {
    // Any 16-bit code has a weapon number within -848..642, so ten times it fits.
    slot.rounds = static_cast<std::int16_t>(10 * WeaponIndexOf(slot.code));
    slot.shots = 0;
  }
}

void PickCodeOnly(Console& console, EditorTables& t) { PickIntoSlot(console, t, false); }

void PickWeaponForSlot(Console& console, EditorTables& t) { PickIntoSlot(console, t, true); }

// The picker offers 1 to itemCount only, so a weapon number beyond the list
// opens it on the last entry.
void PickFromCurrentWeapon(Console& console, EditorTables& t) {
  const int w = WeaponIndexOf(CurrentSlot(t).code);
  t.picker.currentIndex = static_cast<std::int16_t>(std::clamp(w, 1, std::max<int>(1, t.picker.itemCount)));
  PickIntoSlot(console, t, true);
}

void NumberRounds(Console&, EditorTables& t) {
  int n = 11;
  for (int s = t.state.firstSlot; s <= t.state.lastSlot; ++s) {
    LoadoutSlot& slot = t.slots[static_cast<std::size_t>(s)];
    if (slot.code == 0) continue;
    slot.rounds = static_cast<std::int16_t>(n);
    n += 11;
  }
}

void NoShots(Console&, EditorTables& t) {
  for (int s = t.state.firstSlot; s <= t.state.lastSlot; ++s) t.slots[static_cast<std::size_t>(s)].shots = 0;
}

void HelicopterDefaults(Console&, EditorTables& t) {
  RestoreDefaults(t.slots, t.defaults, t.state.firstSlot, t.state.lastSlot);
}

void TypeCode(Console& console, EditorTables& t) { PromptWeaponCode(console, t.slots, t.state); }
void TypeRounds(Console& console, EditorTables& t) { PromptRounds(console, t.slots, t.state); }
void TypeShots(Console& console, EditorTables& t) { PromptShots(console, t.slots, t.state); }

void MoveMarkerTo(EditorState& state, int row) {
  state.previousCursorRow = state.cursorRow;
  state.cursorRow = static_cast<std::int16_t>(row);
}

void RowUp(Console&, EditorTables& t) {
  if (t.state.cursorRow > 1) MoveMarkerTo(t.state, t.state.cursorRow - 1);
}

void RowDown(Console&, EditorTables& t) {
  if (t.state.cursorRow < t.state.rowCount) MoveMarkerTo(t.state, t.state.cursorRow + 1);
}

void LastRow(Console&, EditorTables& t) { MoveMarkerTo(t.state, t.state.rowCount); }

void FirstRow(Console&, EditorTables& t) { MoveMarkerTo(t.state, 1); }

void Leave(Console&, EditorTables&) {}

constexpr Command kCommands[] = {
    {key::kPlus, NextHelicopter, Then::kFullRedraw},
    {key::kMinus, PreviousHelicopter, Then::kFullRedraw},
    {key::kDelete, EmptySlot, Then::kFullRedraw},
    {key::kLeft, PreviousWeapon, Then::kFullRedraw},
    {key::kRight, NextWeapon, Then::kFullRedraw},
    {key::kCtrlEnter, PickCodeOnly, Then::kFullRedraw},
    {key::kEnter, PickWeaponForSlot, Then::kFullRedraw},
    {key::kInsert, PickFromCurrentWeapon, Then::kFullRedraw},
    {key::kHash, NumberRounds, Then::kFullRedraw},
    {key::kUnderscore, CodeDown, Then::kFullRedraw},
    {key::kTilde, CodeUp, Then::kFullRedraw},
    {key::kGrave, WeaponAfterSlotAbove, Then::kFullRedraw},
    {key::kF10, TypeCode, Then::kFullRedraw},
    {key::kF1, NoShots, Then::kFullRedraw},
    {key::kF2, HelicopterDefaults, Then::kFullRedraw},
    {key::kUp, RowUp, Then::kMarker},
    {key::kDown, RowDown, Then::kMarker},
    {key::kEnd, LastRow, Then::kMarker},
    {key::kHome, FirstRow, Then::kMarker},
    {key::kEsc, Leave, Then::kLeave},
    {'R', TypeRounds, Then::kFullRedraw},
    {'r', TypeRounds, Then::kFullRedraw},
    {'S', TypeShots, Then::kFullRedraw},
    {'s', TypeShots, Then::kFullRedraw},
};

}  // namespace

void RunLoadoutEditor(Console& console, EditorTables& tables) {
  tables.state.helicopter = 1;
  tables.state.cursorRow = 1;
  tables.state.previousCursorRow = 1;
  Then then = Then::kFullRedraw;
  while (then != Then::kLeave) {
    if (then == Then::kFullRedraw) DrawEditorScreen(console.screen, tables);
    DrawCursorMarker(console.screen, tables.state);
    const KeyCode k = WaitKey(console);
    const auto command =
        std::find_if(std::begin(kCommands), std::end(kCommands), [k](const Command& c) { return c.key == k; });
    if (command == std::end(kCommands)) {
      then = Then::kMarker;  // a key the editor does not know is passed over
      continue;
    }
    command->action(console, tables);
    then = command->then;
  }
  colour::Use(console.screen, colour::kNormal);
}

}  // namespace koredit
