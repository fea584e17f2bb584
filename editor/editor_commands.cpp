#include "editor/editor_commands.h"

#include <algorithm>
#include <optional>

#include "editor/editor_screen.h"
#include "editor/prompts.h"
#include "loadout/slot_history.h"
#include "picker/picker.h"
#include "tui/colours.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"
#include "tui/wrapped_text.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

// Left and Right step through the codes of the weapons the list offers.
constexpr int kFirstWeaponCode = WeaponCodeOf(1);
constexpr int kLastWeaponCode = WeaponCodeOf(kPickerItemCount);

// What a command works on: the slots only to read, for every change it
// makes is handed back to the loop, which applies it.
struct Editing {
  Console& console;
  const SlotTable& slots;
  const DefaultTable& defaults;
  WeaponDb& db;
  PickerState& picker;
  PickerLines& pickerLines;
  EditorState& state;
  const EditorTables& tables;
  std::vector<std::string> note;  // shown under the help block after the next full redraw
};

// What the loop does after a command.
enum class Then { kFullRedraw, kMarker, kLeave };

using Action = SlotChanges (*)(Editing&);

struct Command {
  KeyCode key;
  Action action;
  Then then;
};

const LoadoutSlot& Current(const Editing& e) { return e.slots[static_cast<std::size_t>(CurrentSlot(e.state))]; }

SlotChanges ChangeCurrent(const Editing& e, const LoadoutSlot& after) {
  return ChangeOneSlot(e.slots, CurrentSlot(e.state), after);
}

SlotChanges ChangeCurrentCode(const Editing& e, int code) {
  LoadoutSlot slot = Current(e);
  slot.code = static_cast<std::int16_t>(code);
  return ChangeCurrent(e, slot);
}

// Codes are 16-bit: a step that would leave the range is not made.
SlotChanges StepCode(const Editing& e, int newCode) {
  if (newCode < -32768 || newCode > 32767) return {};
  return ChangeCurrentCode(e, newCode);
}

// Every slot of the shown helicopter, changed by change.
template <typename Change>
SlotChanges ChangeShownSlots(const Editing& e, Change change) {
  SlotTable after = e.slots;
  const SlotRange range = ShownSlots(e.state);
  for (int s = range.first; s <= range.last; ++s) change(after[static_cast<std::size_t>(s)]);
  return DiffSlotTables(e.slots, after);
}

// The marker keeps its row number unless the new helicopter has fewer rows;
// the previous row is brought into range on its own.
void ChangeHelicopter(EditorState& state, int helicopter) {
  state.helicopter = static_cast<std::int16_t>(helicopter);
  const auto rows = static_cast<std::int16_t>(RowCount(state));
  state.cursorRow = std::min(state.cursorRow, rows);
  state.previousCursorRow = std::min(state.previousCursorRow, rows);
}

SlotChanges NextHelicopter(Editing& e) {
  if (e.state.helicopter < kHelicopterCount) ChangeHelicopter(e.state, e.state.helicopter + 1);
  return {};
}

SlotChanges PreviousHelicopter(Editing& e) {
  if (e.state.helicopter > 1) ChangeHelicopter(e.state, e.state.helicopter - 1);
  return {};
}

SlotChanges EmptySlot(Editing& e) { return ChangeCurrent(e, LoadoutSlot{}); }

SlotChanges PreviousWeapon(Editing& e) {
  const int code = Current(e).code;
  return code > kFirstWeaponCode ? ChangeCurrentCode(e, code - kWeaponCodeStep) : SlotChanges{};
}

SlotChanges NextWeapon(Editing& e) {
  const int code = Current(e).code;
  return code < kLastWeaponCode ? ChangeCurrentCode(e, code + kWeaponCodeStep) : SlotChanges{};
}

SlotChanges CodeDown(Editing& e) { return StepCode(e, Current(e).code - kWeaponCodeStep); }

SlotChanges CodeUp(Editing& e) { return StepCode(e, Current(e).code + kWeaponCodeStep); }

// The weapon after the one in the slot above, or two above when that one is
// empty; for the second row of a helicopter that reaches into the previous
// helicopter's last slot (or element 0, always empty).
SlotChanges WeaponAfterSlotAbove(Editing& e) {
  const int s = CurrentSlot(e.state);
  if (s == ShownSlots(e.state).first) return {};
  int p = s - 1;
  if (e.slots[static_cast<std::size_t>(p)].code == 0) p = s - 2;
  const int above = p == 0 ? 0 : e.slots[static_cast<std::size_t>(p)].code;
  return StepCode(e, above + kWeaponCodeStep);
}

// Opens the picker where currentIndex stands; a chosen weapon goes into the
// slot, with rounds of ten times its number and no shots when asked.
SlotChanges PickIntoSlot(Editing& e, bool resetRoundsAndShots) {
  PickWeapon(e.console, e.picker, e.pickerLines, e.db);
  if (e.picker.chosen == 0) return {};
  LoadoutSlot slot = Current(e);
  slot.code = e.picker.chosenCode;
  if (resetRoundsAndShots) {
    // Any 16-bit code has a weapon number within -848..642, so ten times it fits.
    slot.rounds = static_cast<std::int16_t>(10 * WeaponIndexOf(slot.code));
    slot.shots = 0;
  }
  return ChangeCurrent(e, slot);
}

SlotChanges PickCodeOnly(Editing& e) { return PickIntoSlot(e, false); }

SlotChanges PickWeaponForSlot(Editing& e) { return PickIntoSlot(e, true); }

// The picker offers 1 to itemCount only, so a weapon number beyond the list
// opens it on the last entry.
SlotChanges PickFromCurrentWeapon(Editing& e) {
  const int w = WeaponIndexOf(Current(e).code);
  e.picker.currentIndex = static_cast<std::int16_t>(std::clamp(w, 1, std::max<int>(1, e.picker.itemCount)));
  return PickIntoSlot(e, true);
}

SlotChanges NumberRounds(Editing& e) {
  int n = 11;
  return ChangeShownSlots(e, [&n](LoadoutSlot& slot) {
    if (slot.code == 0) return;
    slot.rounds = static_cast<std::int16_t>(n);
    n += 11;
  });
}

SlotChanges NoShots(Editing& e) {
  return ChangeShownSlots(e, [](LoadoutSlot& slot) { slot.shots = 0; });
}

SlotChanges HelicopterDefaults(Editing& e) {
  const SlotRange range = ShownSlots(e.state);
  return RestoreDefaults(e.slots, e.defaults, range.first, range.last);
}

SlotChanges TypeCode(Editing& e) {
  const std::optional<std::int16_t> code = PromptWeaponCode(e.console);
  return code ? ChangeCurrentCode(e, *code) : SlotChanges{};
}

SlotChanges TypeRounds(Editing& e) {
  const std::optional<std::int16_t> rounds = PromptRounds(e.console);
  if (!rounds) return {};
  LoadoutSlot slot = Current(e);
  slot.rounds = *rounds;
  return ChangeCurrent(e, slot);
}

SlotChanges TypeShots(Editing& e) {
  const std::optional<std::uint8_t> shots = PromptShots(e.console);
  if (!shots) return {};
  LoadoutSlot slot = Current(e);
  slot.shots = *shots;
  return ChangeCurrent(e, slot);
}

void MoveMarkerTo(EditorState& state, int row) {
  state.previousCursorRow = state.cursorRow;
  state.cursorRow = static_cast<std::int16_t>(row);
}

SlotChanges RowUp(Editing& e) {
  if (e.state.cursorRow > 1) MoveMarkerTo(e.state, e.state.cursorRow - 1);
  return {};
}

SlotChanges RowDown(Editing& e) {
  if (e.state.cursorRow < RowCount(e.state)) MoveMarkerTo(e.state, e.state.cursorRow + 1);
  return {};
}

SlotChanges LastRow(Editing& e) {
  MoveMarkerTo(e.state, RowCount(e.state));
  return {};
}

SlotChanges FirstRow(Editing& e) {
  MoveMarkerTo(e.state, 1);
  return {};
}

SlotChanges Leave(Editing&) { return {}; }

SlotChanges ViewReadme(Editing& e) {
  if (e.tables.showReadme) e.tables.showReadme(e.console);
  return {};
}

SlotChanges WriteLoadoutFile(Editing& e) {
  if (!e.tables.writeLoadoutFile) return {};
  e.note = e.tables.writeLoadoutFile(e.console, LayoutOf(e.console.screen).editor.loadoutFileRow).note;
  return {};
}

// The file's changes are one step; the editor shows the first slot they
// change.
SlotChanges LoadLoadoutFile(Editing& e) {
  if (!e.tables.loadLoadoutFile) return {};
  LoadoutFileResult result = e.tables.loadLoadoutFile(e.console, LayoutOf(e.console.screen).editor.loadoutFileRow);
  e.note = std::move(result.note);
  if (!result.changes.empty()) ShowSlot(e.state, result.changes.front().slot);
  return std::move(result.changes);
}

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
    {'?', ViewReadme, Then::kFullRedraw},
    {'R', TypeRounds, Then::kFullRedraw},
    {'r', TypeRounds, Then::kFullRedraw},
    {'S', TypeShots, Then::kFullRedraw},
    {'s', TypeShots, Then::kFullRedraw},
    {'W', WriteLoadoutFile, Then::kFullRedraw},
    {'w', WriteLoadoutFile, Then::kFullRedraw},
    {'L', LoadLoadoutFile, Then::kFullRedraw},
    {'l', LoadLoadoutFile, Then::kFullRedraw},
};

// Ctrl+Z and Ctrl+Y, which work on the history rather than on one slot.
constexpr KeyCode kUndoKey = key::kCtrlZ;
constexpr KeyCode kRedoKey = key::kCtrlY;

// Ctrl+Z and Ctrl+Y: the step undone or redone is shown, the helicopter of
// the first slot it changed with the marker there; with no step the tone
// sounds.
Then StepThroughHistory(Console& console, EditorTables& tables, bool undo) {
  const std::optional<SlotChanges> step =
      undo ? UndoSlotChanges(tables.slots, tables.history) : RedoSlotChanges(tables.slots, tables.history);
  if (!step) {
    Tone(console);
    return Then::kMarker;
  }
  const auto first = std::min_element(step->begin(), step->end(),
                                      [](const SlotChange& a, const SlotChange& b) { return a.slot < b.slot; });
  ShowSlot(tables.state, first->slot);
  return Then::kFullRedraw;
}

// Acts on a mouse report and returns the key it stands for, if any: the
// wheel stands for Up and Down; a press on a slot row moves the marker there
// as Up and Down do, and the second press of a double click there stands for
// Enter. Anything else does nothing.
std::optional<KeyCode> ActOnMouse(const InputEvent& e, const EditorLayout& at, EditorState& state,
                                  ClickTracker& clicks) {
  switch (e.kind) {
    case InputKind::WheelUp: return key::kUp;
    case InputKind::WheelDown: return key::kDown;
    case InputKind::MousePress: {
      const bool twice = TakeClick(clicks, e);
      const int row = at.SlotRowAt(e.row);
      if (row < 1 || row > RowCount(state)) return std::nullopt;
      MoveMarkerTo(state, row);
      if (twice) return key::kEnter;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

}  // namespace

std::vector<KeyCode> EditorKeys() {
  std::vector<KeyCode> keys;
  for (const Command& c : kCommands) keys.push_back(c.key);
  keys.push_back(kUndoKey);
  keys.push_back(kRedoKey);
  return keys;
}

void RunLoadoutEditor(Console& console, EditorTables& tables) {
  tables.state = EditorState{};
  Editing editing{console, tables.slots, tables.defaults, tables.db, tables.picker, tables.pickerLines,
                  tables.state, tables, {}};
  MouseReporting mouse(console);
  ClickTracker clicks;
  // What W or L said, shown under the help block until the next full redraw.
  std::vector<std::string> shownNote;
  const auto draw = [&](Screen& s) {
    DrawEditorScreen(s, tables);
    const EditorLayout& at = LayoutOf(s).editor;
    WriteWrappedRows(s, at.loadoutFileRow, at.loadoutFileLastRow, shownNote);
  };
  const ShownPart shown(console, [&](Screen& s) {
    draw(s);
    DrawCursorMarker(s, tables.state);
  });
  Then then = Then::kFullRedraw;
  while (then != Then::kLeave) {
    if (then == Then::kFullRedraw) {
      shownNote = std::move(editing.note);
      editing.note.clear();
      draw(console.screen);
    }
    DrawCursorMarker(console.screen, tables.state);
    const InputEvent event = WaitInput(console, EscBurst::kAltKey);
    const std::optional<KeyCode> typed =
        event.kind == InputKind::Key ? std::optional<KeyCode>(event.key)
                                     : ActOnMouse(event, LayoutOf(console.screen).editor, tables.state, clicks);
    if (!typed) {
      then = Then::kMarker;  // a click moves the marker; other reports do nothing
      continue;
    }
    const KeyCode k = *typed;
    if (k == kUndoKey || k == kRedoKey) {
      then = StepThroughHistory(console, tables, k == kUndoKey);
      continue;
    }
    const auto command =
        std::find_if(std::begin(kCommands), std::end(kCommands), [k](const Command& c) { return c.key == k; });
    if (command == std::end(kCommands)) {
      then = Then::kMarker;  // a key the editor does not know is passed over
      continue;
    }
    CommitSlotChanges(tables.slots, tables.history, command->action(editing));
    then = command->then;
  }
  colour::Use(console.screen, colour::kNormal);
}

}  // namespace koredit
