#include "editor/editor_commands.h"

#include "tests/editor/editor_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "tests/scripted_terminal.h"
#include "tests/tui/break_screen.h"
#include "tui/mouse.h"

namespace koredit {
namespace {

// Before handing out each key it leaves a mark in the screen's last cell and
// notes at the next wait whether the mark survived: a full redraw wipes it,
// a marker redraw does not.
class MarkingTerminal : public ScriptedTerminal {
 public:
  // The check happens at the wait after an event, when the editor has finished answering it. The
  // first wait of a run has no mark behind it and records nothing, and the event that leaves the
  // editor has no wait after it, so N events give N - 1 entries.
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    if (marked_) wiped.push_back(ReadCell(screen, 25, 80).ch != '!');
  }
  InputEvent NextInput() override {
    InputEvent e = ScriptedTerminal::NextInput();
    // The mark goes in after the event is taken from the script and before the editor acts on it.
    // Placed any earlier, it would be wiped or kept by the drawing for the previous event.
    PutCell(*target, 25, 80, Cell{'!', Attr(15, 1)});
    marked_ = true;
    return e;
  }
  // Forgets the marks of the last run but leaves the queued events alone, so a test may queue keys
  // first and call Run afterwards. Without clearing marked_, the first wait of the next run would
  // add an entry that belongs to no key.
  void Restart() {
    wiped.clear();
    marked_ = false;
  }
  // Must be set before the first NextInput, which writes through it. When it points to a screen
  // other than the one presented, the entries in wiped say nothing about redraws.
  Screen* target = nullptr;  // the screen the editor draws on
  std::vector<bool> wiped;   // one per key but the last, in order

 private:
  bool marked_ = false;
};

// Weapon codes lie 44 apart: Code(1) is 4576, Code(10) is 4972, which is the default in slot 1,
// and Code(32) is 5940. Numbers outside 1 to 32 are allowed here, to build codes that match no
// weapon in the list.
constexpr std::int16_t Code(int weapon) { return static_cast<std::int16_t>(4532 + 44 * weapon); }

class EditorCommands : public ::testing::Test {
 protected:
  EditorCommands() {
    LoadDefaults(tables_.names, tables_.defaults);
    // RestoreDefaults works out a list of changes over slots 1 to kSlotCount and ApplySlotChanges
    // writes them into the table. The defaults have to be loaded first, since the list is made
    // from them.
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    InitPickerState(tables_.picker, tables_.pickerLines);
    terminal_.target = &console_.screen;
  }

  // Runs the editor over the keys; the last key must leave it.
  void Run(std::initializer_list<KeyCode> keys) {
    // Restart comes before the run and not after it, so that a test can still read wiped once Run
    // has returned.
    terminal_.Restart();
    terminal_.Keys(keys);
    RunLoadoutEditor(console_, tables_.view);
    // Events left over mean that an earlier key ended the editor, and they would also leak into
    // the next run's script.
    EXPECT_TRUE(terminal_.events.empty()) << "the editor left before the script ended";
  }
  const Screen& Shown() const { return terminal_.lastShown; }

  TestEditorTables tables_;
  // Declared before console_, which is built on a reference to it.
  MarkingTerminal terminal_;
  Screen unmarked_;  // where the marks of full redraws go when a test must not see them
  Console console_{terminal_};
};

TEST_F(EditorCommands, EntersOnApacheRowOneAndLeavesWithEscInNormalColours) {
  // Starts from a helicopter, row and previous row that are all wrong, and from foreign colours,
  // so the values checked below can only come from the editor itself.
  tables_.state = EditorState{3, 5, 4};
  SetColours(console_.screen, 7, 0);
  Run({key::kEsc});
  EXPECT_EQ(tables_.state.helicopter, 1);
  EXPECT_EQ(tables_.state.cursorRow, 1);
  EXPECT_EQ(tables_.state.previousCursorRow, 1);
  EXPECT_EQ(RowText(Shown(), 1).substr(0, 21), "Helicopter:[1] Apache");
  // Slot row 1 stands on screen row 5, and Attr(1, 15) is the marker's colouring, the reverse of
  // the normal Attr(15, 1).
  EXPECT_EQ(ReadCell(Shown(), 5, 2).attr, Attr(1, 15));
  EXPECT_EQ(CurrentAttr(console_.screen), Attr(15, 1));
}

// Alt with a key, as terminals send it (Esc and the key in one burst), is
// an extended key the editor does not name: passed over, so that Alt+R
// neither leaves the editor nor asks for rounds. Only an Esc of its own
// leaves.
TEST_F(EditorCommands, AltKeysSentAsEscAndAKeyAreIgnored) {
  tables_.slots[1].rounds = 77;
  const SlotTable before = tables_.slots;
  terminal_.Restart();
  terminal_.Bytes("\x1br\x1bR\x1bs\x1bq\x1b-\x1b=\x1bw\x1bl\x1b\r\x1b\x1b[B");
  terminal_.Keys({key::kEsc});
  RunLoadoutEditor(console_, tables_.view);
  EXPECT_TRUE(terminal_.events.empty()) << "the editor left before the last Esc";
  EXPECT_EQ(tables_.slots, before);
  EXPECT_TRUE(tables_.history.steps.empty());
  EXPECT_EQ(tables_.state.cursorRow, 1);
  EXPECT_EQ(tables_.state.helicopter, 1);
  EXPECT_EQ(terminal_.bells, 0);
  // No prompt was asked (the last cell holds the terminal's mark).
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(RowText(Shown(), row).substr(0, 79), std::string(79, ' ')) << row;
}

// A break in the editor, or in one of its number prompts with an answer
// half typed, at either size: the screen cleared, "*Break*", where the work
// went, broken at blanks, and the key; nothing of the editor under it.
TEST_F(EditorCommands, ABreakLeavesAScreenOfItsOwn) {
  const KeysBeforeABreak cases[] = {
      {"the editor", 25, {key::kRight, key::kDown}},
      {"the editor at 80 x 24", 24, {key::kPlus}},
      {"the rounds prompt", 24, {'R', '1', '2'}},
      {"the shots prompt", 25, {'s', '3'}},
      {"the code prompt", 25, {key::kF10, '5', '1'}},
  };
  KeeperForTest keeper(
      "Your 3 slot changes are kept in /home/player/games/kor/KOR.EXE.unsaved.txt; apply them with: "
      "koredit --import /home/player/games/kor/KOR.EXE.unsaved.txt /home/player/games/kor");
  terminal_.SetBreakKeeper(&keeper);
  terminal_.target = &unmarked_;
  for (const KeysBeforeABreak& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBreakScreenAfter(terminal_, c.rows, c.keys, [&] { RunLoadoutEditor(console_, tables_.view); },
                           {"*Break*", "Your 3 slot changes are kept in /home/player/games/kor/KOR.EXE.unsaved.txt;",
                            "apply them with: koredit --import /home/player/games/kor/KOR.EXE.unsaved.txt",
                            "/home/player/games/kor", "Hit any key to return to system"});
  }
  EXPECT_EQ(keeper.keeps, 5);
  terminal_.SetBreakKeeper(nullptr);
}

// W and L hand the job to the tables' functions with the row under the help
// block; a load is one step that shows its first slot, and what they say
// stands under the help block after the redraw.
TEST_F(EditorCommands, WAndLWriteAndLoadThroughTheTablesAndALoadIsOneStep) {
  std::vector<int> asked;
  tables_.view.writeLoadoutFile = [&](Console&, int row) {
    asked.push_back(row);
    // The empty first member is the list of slot changes: writing a file changes no slot and gives
    // only a line to show.
    return LoadoutFileResult{{}, {"written"}};
  };
  SlotTable loaded = tables_.slots;
  // The Black Hawk's slots start at 10, so slot 13 is its row 4, drawn on screen row 8. It is the
  // lower of the two changed slots, so it decides where the marker lands after the load.
  loaded[13] = LoadoutSlot{Code(16), 16, 1};  // Black Hawk 4
  loaded[40] = LoadoutSlot{};
  const SlotTable before = tables_.slots;
  tables_.view.loadLoadoutFile = [&](Console&, int row) {
    asked.push_back(row);
    // The function only reports how the table differs from the loaded one. The editor applies the
    // changes, which is how the load gets into the undo history as a single step.
    return LoadoutFileResult{DiffSlotTables(tables_.slots, loaded), {"loaded", "second line"}};
  };
  Run({'w', key::kEsc});
  EXPECT_EQ(RowText(Shown(), 23).substr(0, 8), "written ");
  Run({'L', key::kEsc});
  EXPECT_EQ(tables_.slots, loaded);
  EXPECT_EQ(RowText(Shown(), 1).substr(0, 25), "Helicopter:[2] Black Hawk");
  EXPECT_EQ(ReadCell(Shown(), 8, 2).attr, Attr(1, 15)) << "the marker is not on row 4";
  EXPECT_EQ(RowText(Shown(), 23).substr(0, 7), "loaded ");
  EXPECT_EQ(RowText(Shown(), 24).substr(0, 12), "second line ");
  EXPECT_EQ(asked, (std::vector<int>{23, 23}));
  // This is a new entry to the editor, so the undo also shows that the history outlives the run
  // that made the step.
  Run({key::kCtrlZ, key::kEsc});
  EXPECT_EQ(tables_.slots, before) << "Ctrl+Z did not undo the whole load";
}

// What W and L say wraps at blanks into the rows under the help block, two
// at 80 x 24 and three at 80 x 25, the last ending in the cut mark where
// even those are too few.
TEST_F(EditorCommands, WhatWAndLSayWrapsIntoTheRowsUnderTheHelpBlock) {
  const std::string failed = "Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file system)";
  const std::vector<std::string> errors = {"Nothing loaded: friend.txt has 3 errors:",
                                           "friend.txt:2:3: a weapon number or name, not \"stinger\"",
                                           "friend.txt:4:1: a slot line or a helicopter's section",
                                           "friend.txt:9:12: shots 0 to 255, not 300"};
  struct Case {
    int rows;
    bool load;
    std::vector<std::string> shown;  // from row 23
  };
  const Case cases[] = {
      {24, false, {"Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file", "system)"}},
      {25, false, {"Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file", "system)", ""}},
      {24, true, {errors[0], errors[1] + "..."}},
      {25, true, {errors[0], errors[1], errors[2] + "..."}},
  };
  tables_.view.writeLoadoutFile = [&](Console&, int) { return LoadoutFileResult{{}, {failed}}; };
  tables_.view.loadLoadoutFile = [&](Console&, int) { return LoadoutFileResult{{}, errors}; };
  terminal_.target = &unmarked_;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + (c.load ? " rows, L" : " rows, W"));
    terminal_.Resize(c.rows);
    Run({c.load ? KeyCode{'L'} : KeyCode{'W'}, key::kEsc});
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      const int row = 23 + static_cast<int>(i);
      EXPECT_EQ(RowText(Shown(), row), c.shown[i] + std::string(80 - c.shown[i].size(), ' ')) << "row " << row;
    }
  }
}

// The bound is tested on the code before the step, not on the result. That is why 4600, above
// Code(1) = 4576, may still go down to 4556 and then stops, and why 5930, below Code(32) = 5940,
// goes up to 5974 and then stops. From an empty slot, 104 steps of 44 make exactly 4576.
TEST_F(EditorCommands, LeftAndRightStopAtWeaponsOneAndThirtyTwo) {
  struct Case {
    std::int16_t code;
    KeyCode key;
    int presses;
    std::int16_t expected;
  };
  const Case cases[] = {
      {Code(1), key::kLeft, 1, Code(1)},
      {Code(2), key::kLeft, 3, Code(1)},
      {Code(1), key::kRight, 1, Code(2)},
      {Code(32), key::kRight, 1, Code(32)},
      {Code(31), key::kRight, 3, Code(32)},
      {Code(32), key::kLeft, 1, Code(31)},
      {4600, key::kLeft, 2, 4556},  // off the grid: same steps, same bounds
      {5930, key::kRight, 2, 5974},
      {0, key::kLeft, 1, 0},  // an empty slot stays empty
      {0, key::kRight, 1, 44},
      {0, key::kRight, 104, Code(1)},
  };
  for (const Case& c : cases) {
    tables_.slots[1].code = c.code;
    // The presses are queued before Run, which adds the Esc behind them.
    for (int i = 0; i < c.presses; ++i) terminal_.Keys({c.key});
    Run({key::kEsc});
    EXPECT_EQ(tables_.slots[1].code, c.expected) << c.code << " key " << c.key << " x" << c.presses;
    // The steps touch the code alone; the rounds keep their default through all the cases.
    EXPECT_EQ(tables_.slots[1].rounds, 1200);
  }
}

TEST_F(EditorCommands, RightOnAnEmptySlotShowsCode44AsAProblem) {
  Run({key::kDown, key::kRight, key::kEsc});
  // The step fills in the code and leaves rounds and shots at 0. Since 44 is far below the first
  // weapon's code, the row shows the problem text in place of a name.
  EXPECT_EQ(tables_.slots[2], (LoadoutSlot{44, 0, 0}));
  EXPECT_EQ(RowText(Shown(), 6).substr(0, 8), " 2  \xB3 44");
  EXPECT_EQ(RowText(Shown(), 6).substr(44, 31), "\xAE\xAE\xAE Unknown Item [problem?] \xAF\xAF\xAF");
}

// Unlike Left and Right, ~ and _ pass the ends of the weapon list and also move an empty slot
// downwards. A step that would leave the 16-bit range is not taken at all: 32723 + 44 is 32767 and
// still fits, while 32724 stays, as 32768 would not fit. At the lower end -32724 reaches -32768
// and -32725 stays.
TEST_F(EditorCommands, CodeStepsWithoutBoundsStopAtTheSixteenBitRange) {
  const std::tuple<std::int16_t, KeyCode, std::int16_t> cases[] = {
      {Code(32), key::kTilde, Code(33)},  {Code(1), key::kUnderscore, Code(0)}, {0, key::kUnderscore, -44},
      {32723, key::kTilde, 32767},        {32724, key::kTilde, 32724},          {-32724, key::kUnderscore, -32768},
      {-32725, key::kUnderscore, -32725},
  };
  for (const auto& [code, k, expected] : cases) {
    tables_.slots[1].code = code;
    Run({k, key::kEsc});
    EXPECT_EQ(tables_.slots[1].code, expected) << code << " key " << k;
  }
}

// Each filled slot of the shown helicopter gets the next multiple of 11. Empty slots are skipped
// without using up a number: slots 1, 3, 4, 5, 7 and 8 get 11 to 66, while slots 2, 6 and 9 keep
// what they had.
TEST_F(EditorCommands, NumberSignNumbersTheRoundsOfTheFilledSlots) {
  tables_.slots[2].rounds = 7;  // empty, keeps its rounds
  Run({key::kHash, key::kEsc});
  // Indexed by slot number, so the entry at 0 only fills the place.
  const int expected[] = {0, 11, 7, 22, 33, 44, 0, 55, 66, 0};
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(tables_.slots[static_cast<std::size_t>(s)].rounds, expected[s]) << s;
  // Slot 10 is the Black Hawk's first and lies outside the numbering.
  EXPECT_EQ(tables_.slots[10].rounds, 1500);
}

TEST_F(EditorCommands, GraveAccentTakesTheWeaponAfterTheSlotAbove) {
  // Row 1: nothing changes.
  Run({key::kGrave, key::kEsc});
  // Row 1 has no row above it, so the key leaves the code as it is.
  EXPECT_EQ(tables_.slots[1].code, 4972);
  // Row 3 of the Apache: slot 2 is empty, so slot 1 counts.
  Run({key::kDown, key::kDown, key::kGrave, key::kEsc});
  // Slot 1 holds 4972, and one step on is 5016. The slot's own rounds and shots stay as they were.
  EXPECT_EQ(tables_.slots[3], (LoadoutSlot{5016, 8, 1}));
  // Row 5: slot 4 is filled.
  Run({key::kEnd, key::kUp, key::kUp, key::kUp, key::kUp, key::kGrave, key::kEsc});
  // End goes to row 9 and four times Up to row 5. Slot 4 holds 5148, so the result is 5192.
  EXPECT_EQ(tables_.slots[5].code, 5148 + 44);
  // Row 2 of the Black Hawk after an empty first slot: the Apache's last slot.
  tables_.slots[10].code = 0;
  // The search upwards runs over the flat slot table and does not stop at the helicopter's first
  // row: slot 10 is empty, so 5000 from slot 9 counts and gives 5044.
  tables_.slots[9].code = 5000;
  Run({key::kPlus, key::kDown, key::kGrave, key::kEsc});
  EXPECT_EQ(tables_.slots[11].code, 5044);
  // Row 2 of the Apache after an empty first slot: element 0, always empty.
  tables_.slots[1].code = 0;
  // A value is planted in element 0 to show that it has no effect. If it counted, slot 2 would
  // become 1278; instead the step starts from 0 and gives 44.
  tables_.slots[0].code = 1234;
  Run({key::kDown, key::kGrave, key::kEsc});
  EXPECT_EQ(tables_.slots[2].code, 44);
}

TEST_F(EditorCommands, F1BlanksTheShotsOfTheHelicopterOnly) {
  // Slot 2 is empty by default, so giving it shots checks that the key also clears the shots of
  // slots without a weapon.
  tables_.slots[2].shots = 9;
  Run({key::kF1, key::kEsc});
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(tables_.slots[static_cast<std::size_t>(s)].shots, 0) << s;
  EXPECT_EQ(tables_.slots[1].code, 4972);
  EXPECT_EQ(tables_.slots[1].rounds, 1200);
  EXPECT_EQ(tables_.slots[10].shots, 5);
}

TEST_F(EditorCommands, F2RestoresTheShownHelicopterOnly) {
  // The whole table, element 0 included, is set to one value that differs from the defaults, so
  // that a slot restored by mistake on either side of the Black Hawk would show.
  for (LoadoutSlot& s : tables_.slots) s = LoadoutSlot{4576, 1, 1};
  Run({key::kPlus, key::kF2, key::kEsc});
  for (int s = 10; s <= 22; ++s) {
    const DefaultRow& d = tables_.defaults[static_cast<std::size_t>(s)];
    // The default row keeps its shots in another type than the slot does, hence the cast before
    // comparing.
    EXPECT_EQ(tables_.slots[static_cast<std::size_t>(s)], (LoadoutSlot{d.code, d.rounds, static_cast<std::uint8_t>(d.shots)}))
        << s;
  }
  // Slots 9 and 23 are the direct neighbours of the Black Hawk's range, 10 to 22, and would catch
  // a range that is off by one.
  EXPECT_EQ(tables_.slots[9], (LoadoutSlot{4576, 1, 1}));
  EXPECT_EQ(tables_.slots[23], (LoadoutSlot{4576, 1, 1}));
}

TEST_F(EditorCommands, DeleteEmptiesTheCurrentSlot) {
  Run({key::kDown, key::kDown, key::kDelete, key::kEsc});
  EXPECT_EQ(tables_.slots[3], LoadoutSlot{});
  EXPECT_EQ(tables_.slots[4], (LoadoutSlot{5148, 8, 1}));
}

// The Black Hawk has 13 rows and the Apache 9. A row kept at 13 would put the marker on screen row
// 17, where the Apache's screen already has the help block.
TEST_F(EditorCommands, LeavingTheBlackHawkFromRow13PutsTheCursorOnTheLastRow) {
  Run({key::kPlus, key::kEnd, key::kMinus, key::kEsc});
  EXPECT_EQ(tables_.state.helicopter, 1);
  EXPECT_EQ(tables_.state.cursorRow, 9);
  EXPECT_EQ(tables_.state.previousCursorRow, 1);
  EXPECT_EQ(ReadCell(Shown(), 13, 2).attr, Attr(1, 15));
  EXPECT_EQ(RowText(Shown(), 17).substr(0, 8), "Up/Down/");  // no marker drawn over the help block
}

// A helicopter change keeps the marker's row when the new helicopter has
// it; only a row beyond the new one's rows moves, the marker's or the
// previous one's each on its own. Delete then empties the slot under the
// marker.
TEST_F(EditorCommands, AHelicopterChangeMovesOnlyARowTheNewHelicopterLacks) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int helicopter, row, previous, emptied;
  };
  const Case cases[] = {
      {"row 13 to the Apache", {key::kPlus, key::kEnd, key::kMinus}, 1, 9, 1, 9},
      {"row 13 on to the KOR", {key::kPlus, key::kEnd, key::kPlus}, 3, 9, 1, 31},
      {"row 1 after row 13", {key::kPlus, key::kEnd, key::kHome, key::kMinus}, 1, 1, 9, 1},
      {"row 1 after row 13, to the KOR", {key::kPlus, key::kEnd, key::kHome, key::kPlus}, 3, 1, 9, 23},
      {"row 12 after row 13", {key::kPlus, key::kEnd, key::kUp, key::kMinus}, 1, 9, 9, 9},
      {"row 3 after row 2", {key::kPlus, key::kDown, key::kDown, key::kPlus}, 3, 3, 2, 25},
      {"row 9 to the Black Hawk", {key::kEnd, key::kPlus}, 2, 9, 1, 18},
  };
  // Every slot is filled so that Delete changes exactly one record wherever the marker stands. On
  // an empty slot it would change nothing, and the case could not tell which slot was hit.
  for (int s = 1; s <= kSlotCount; ++s) tables_.slots[static_cast<std::size_t>(s)] = LoadoutSlot{Code(5), 10, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotTable before = tables_.slots;
    // The keys come in a vector, which Run does not take, so its steps are written out here.
    terminal_.Restart();
    for (KeyCode k : c.keys) terminal_.Push(InputEvent{InputKind::Key, k, 0, 0});
    terminal_.Keys({key::kDelete, key::kEsc});
    RunLoadoutEditor(console_, tables_.view);
    EXPECT_EQ(tables_.state.helicopter, c.helicopter);
    EXPECT_EQ(tables_.state.cursorRow, c.row);
    EXPECT_EQ(tables_.state.previousCursorRow, c.previous);
    EXPECT_EQ(ReadCell(Shown(), 4 + c.row, 2).attr, Attr(1, 15));
    const SlotChanges changed = DiffSlotTables(before, tables_.slots);
    ASSERT_EQ(changed.size(), 1u);
    // The emptied slot is the helicopter's first slot plus the row minus 1. The KOR starts at 23,
    // so row 3 is slot 25 and row 9 is slot 31; row 9 of the Black Hawk is 10 + 8 = 18.
    EXPECT_EQ(changed.front().slot, c.emptied);
    // Puts the deleted slot back, so that the next case starts from a full table again.
    tables_.slots = before;
  }
}

// ? opens the viewer it is given, on the editor's console, and the editor
// is drawn again after it with the marker where it was.
TEST_F(EditorCommands, QuestionMarkOpensTheViewerAndRedrawsAfterIt) {
  int views = 0;
  tables_.view.showReadme = [&](Console& c) {
    ++views;
    EXPECT_EQ(&c, &console_);
    ClearScreen(c.screen);
    WriteText(c.screen, "the viewer was here");
  };
  Run({key::kPlus, key::kDown, '?', key::kEsc});
  EXPECT_EQ(views, 1);
  // One entry each for +, Down and ?; Down moves the marker without a full redraw.
  EXPECT_EQ(terminal_.wiped, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(RowText(Shown(), 1).substr(0, 25), "Helicopter:[2] Black Hawk");
  EXPECT_EQ(ReadCell(Shown(), 6, 2).attr, Attr(1, 15));
  EXPECT_EQ(tables_.state.cursorRow, 2);
}

TEST_F(EditorCommands, WhichKeysRedrawTheWholeScreen) {
  // + on helicopter 4 and - on helicopter 1 change nothing but redraw all.
  Run({key::kPlus, key::kPlus, key::kPlus, key::kPlus, key::kEsc});
  EXPECT_EQ(tables_.state.helicopter, 4);
  EXPECT_EQ(terminal_.wiped, (std::vector<bool>{true, true, true, true}));

  // After -, none of the keys may wipe the screen, whether they move the marker or mean nothing to
  // the editor. The = is among them to show that it does not stand in for +.
  Run({key::kMinus, key::kUp, key::kDown, key::kEnd, key::kHome, '=', 'x', key::kTab, key::kPgDn, key::kF3, key::kEsc});
  EXPECT_EQ(tables_.state.helicopter, 1);
  EXPECT_EQ(tables_.state.cursorRow, 1);
  EXPECT_EQ(terminal_.wiped, (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(tables_.slots[1], (LoadoutSlot{4972, 1200, 10}));
}

TEST_F(EditorCommands, UpOnRowOneAndDownOnTheLastRowStay) {
  Run({key::kUp, key::kEsc});
  EXPECT_EQ(tables_.state.cursorRow, 1);
  Run({key::kEnd, key::kDown, key::kEsc});
  EXPECT_EQ(tables_.state.cursorRow, 9);
  // The Down that could not move also leaves the previous row alone. Had it become 9, the row the
  // marker came from would be lost.
  EXPECT_EQ(tables_.state.previousCursorRow, 1);
  EXPECT_EQ(ReadCell(Shown(), 13, 2).attr, Attr(1, 15));
  EXPECT_EQ(ReadCell(Shown(), 5, 2).attr, Attr(15, 1));
}

TEST_F(EditorCommands, TheLetterKeysOpenTheirPrompts) {
  // Five prompts are played in one run, one row further down each time. The \r typed after each
  // number closes its prompt, and the Down that follows is the editor's again.
  terminal_.Keys({key::kF10});
  terminal_.Type("5192\r");
  terminal_.Keys({key::kDown, 'R'});
  terminal_.Type("-5\r");
  terminal_.Keys({key::kDown, 'r'});
  terminal_.Type("77\r");
  terminal_.Keys({key::kDown, 'S'});
  terminal_.Type("3\r");
  terminal_.Keys({key::kDown, 's'});
  terminal_.Type("4\r");
  Run({key::kEsc});
  EXPECT_EQ(tables_.slots[1], (LoadoutSlot{5192, 1200, 10}));
  // The prompt for rounds takes a negative number.
  EXPECT_EQ(tables_.slots[2].rounds, -5);
  EXPECT_EQ(tables_.slots[3].rounds, 77);
  EXPECT_EQ(tables_.slots[4].shots, 3);
  EXPECT_EQ(tables_.slots[5].shots, 4);
  EXPECT_EQ(RowText(Shown(), 24), std::string(80, ' '));  // the full redraw wiped the prompt
}

TEST_F(EditorCommands, EnterStoresTheChosenWeaponWithTenRoundsPerNumber) {
  Run({key::kEnter, key::kDown, key::kDown, key::kEnter, key::kEsc});
  // The picker starts on weapon 1, so two Downs choose weapon 3: code 4532 + 132 = 4664, rounds 3
  // x 10 = 30, shots 0.
  EXPECT_EQ(tables_.slots[1], (LoadoutSlot{4664, 30, 0}));
  // The picker's position is kept in the tables, outside the run, which is what lets the next
  // Enter start there.
  EXPECT_EQ(tables_.picker.currentIndex, 3);
  // The next Enter opens on weapon 3 again.
  Run({key::kDown, key::kDown, key::kEnter, key::kEnter, key::kEsc});
  EXPECT_EQ(tables_.slots[3], (LoadoutSlot{4664, 30, 0}));
  // Esc in the picker changes nothing.
  Run({key::kEnd, key::kEnter, key::kDown, key::kEsc, key::kEsc});
  EXPECT_EQ(tables_.slots[9], LoadoutSlot{});
  Run({key::kEnd, key::kUp, key::kInsert, key::kDown, key::kEsc, key::kEsc});
  EXPECT_EQ(tables_.slots[8], (LoadoutSlot{5236, 4, 1}));
}

TEST_F(EditorCommands, CtrlEnterStoresTheCodeOnly) {
  Run({key::kCtrlEnter, key::kDown, key::kDown, key::kEnter, key::kEsc});
  // Same choice as with Enter, but the default 1200 rounds and 10 shots stay in place.
  EXPECT_EQ(tables_.slots[1], (LoadoutSlot{4664, 1200, 10}));
}

TEST_F(EditorCommands, InsertOpensThePickerOnTheSlotsWeapon) {
  const std::pair<std::int16_t, std::int16_t> cases[] = {
      {Code(7), Code(7)},    // on its own weapon
      {0, Code(1)},          // an empty slot: weapon 1
      {44, Code(1)},         // a number below 1: weapon 1
      {Code(40), Code(32)},  // beyond the list: its last entry
  };
  for (const auto& [code, chosen] : cases) {
    tables_.slots[1] = LoadoutSlot{code, 5, 5};
    Run({key::kInsert, key::kEnter, key::kEsc});
    // The rounds follow the chosen weapon, not the code the slot had: 70 for weapon 7, 10 for
    // weapon 1 and 320 for weapon 32. The 5 rounds and 5 shots set before are overwritten.
    EXPECT_EQ(tables_.slots[1], (LoadoutSlot{chosen, static_cast<std::int16_t>(10 * ((chosen - 4532) / 44)), 0})) << code;
  }
}


// ---- Undo and redo ----

class EditorHistory : public EditorCommands {
 protected:
  // Does what Run does for keys built at run time, and adds the closing Esc itself, so callers
  // leave it out.
  void RunKeys(const std::vector<KeyCode>& keys) {
    terminal_.Restart();
    for (KeyCode k : keys) terminal_.Keys({k});
    terminal_.Keys({key::kEsc});
    RunLoadoutEditor(console_, tables_.view);
    EXPECT_TRUE(terminal_.events.empty()) << "the editor left before the script ended";
  }
  // Turns the slot into its helicopter and row, then checks state, heading and marker against
  // them. It looks at every slot row, so a second marker left behind by a redraw fails as well.
  void ExpectShown(int slot, const std::string& what) {
    const int helicopter = HelicopterOfSlot(slot);
    const int row = slot - HelicopterSlotRange(helicopter).first + 1;
    EXPECT_EQ(tables_.state.helicopter, helicopter) << what;
    EXPECT_EQ(tables_.state.cursorRow, row) << what;
    EXPECT_EQ(RowText(Shown(), 1).substr(0, 15), "Helicopter:[" + std::to_string(helicopter) + "] ") << what;
    for (int r = 1; r <= RowCount(tables_.state); ++r)
      EXPECT_EQ(ReadCell(Shown(), 4 + r, 2).attr, r == row ? Attr(1, 15) : Attr(15, 1)) << what << " row " << r;
  }
};

// Appends the text one key per character to a copy of the keys, so that a prompt's answer can
// stand in the same list as the keys that open it.
std::vector<KeyCode> Typed(std::vector<KeyCode> keys, const char* text) {
  for (; *text != 0; ++text) keys.push_back(static_cast<KeyCode>(*text));
  return keys;
}

// Each kind of change, made on a fresh entry, undone with Ctrl+Z on the
// next entry (which starts on the Apache's first row) and redone with
// Ctrl+Y: the table comes back both times, and the screen shows the
// helicopter of the first slot changed with the marker on it.
TEST_F(EditorHistory, EachKindOfChangeIsUndoneAndRedoneAsOneStep) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {"Right", {key::kRight}},
      {"Left on row 3", {key::kDown, key::kDown, key::kLeft}},
      {"~ on the Black Hawk", {key::kPlus, key::kDown, key::kTilde}},
      {"_", {key::kEnd, key::kUp, key::kUnderscore}},
      {"`", {key::kDown, key::kDown, key::kGrave}},
      {"F10 prompt", Typed({key::kDown, key::kDown, key::kDown, key::kF10}, "5192\r")},
      {"R prompt", Typed({key::kDown, 'R'}, "77\r")},
      {"S prompt on the Osprey", Typed({key::kPlus, key::kPlus, key::kPlus, key::kEnd, 's'}, "3\r")},
      {"Enter pick", {key::kDown, key::kEnter, key::kDown, key::kDown, key::kEnter}},
      {"Insert pick", {key::kInsert, key::kDown, key::kEnter}},
      {"Ctrl+Enter pick", {key::kPlus, key::kCtrlEnter, key::kEnd, key::kEnter}},
      {"F1 on the Black Hawk", {key::kPlus, key::kF1}},
      {"F2 on the KOR", {key::kPlus, key::kPlus, key::kF2}},
      {"# on the Black Hawk", {key::kPlus, key::kHash}},
      {"Delete", {key::kEnd, key::kUp, key::kDelete}},
  };
  for (const Case& c : cases) {
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    // Slot 25 is the KOR's row 3. With the table at its defaults F2 would change nothing and make
    // no step to undo.
    tables_.slots[25] = LoadoutSlot{};  // something for F2 to restore
    // Each case starts with an empty history, which is what makes the count of exactly one step
    // below meaningful.
    tables_.history = SlotHistory{};
    const SlotTable start = tables_.slots;

    RunKeys(c.keys);
    const SlotTable changed = tables_.slots;
    // The differences come in slot order, so the first one names the slot where undo and redo
    // should put the marker. For F2 on the KOR that is slot 25, not the helicopter's first.
    const SlotChanges diff = DiffSlotTables(start, changed);
    ASSERT_FALSE(diff.empty()) << c.name << " changed nothing";
    EXPECT_EQ(tables_.history.steps.size(), 1u) << c.name;

    RunKeys({key::kCtrlZ});
    EXPECT_EQ(tables_.slots, start) << c.name;
    ExpectShown(diff.front().slot, std::string(c.name) + ", undone");
    // One key and the Esc leave one entry, so this compares the complete record of the run.
    EXPECT_EQ(terminal_.wiped, std::vector<bool>{true}) << c.name << ": the undo redraws the whole screen";

    RunKeys({key::kCtrlY});
    EXPECT_EQ(tables_.slots, changed) << c.name;
    ExpectShown(diff.front().slot, std::string(c.name) + ", redone");
    EXPECT_EQ(terminal_.wiped, std::vector<bool>{true}) << c.name << ": the redo redraws the whole screen";
  }
  EXPECT_EQ(terminal_.bells, 0);
}

// Each case lists the slots that should differ from the defaults at the end, and how many tones
// should sound. A tone stands for an undo or redo that found no step, so the count shows how many
// steps the keys really made: where Delete is the only change among keys without effect, the first
// Ctrl+Z takes it back and the second sounds.
TEST_F(EditorHistory, KeySequencesGiveBackTheirTables) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<std::pair<int, LoadoutSlot>> slots;  // where the table differs from the defaults
    int bells;
  };
  const Case cases[] = {
      {"undo past the start",
       {key::kRight, key::kDown, key::kDown, key::kDelete, key::kCtrlZ, key::kCtrlZ, key::kCtrlZ},
       {},
       1},
      {"redo past the end", {key::kRight, key::kCtrlZ, key::kCtrlY, key::kCtrlY}, {{1, {5016, 1200, 10}}}, 1},
      {"a new change drops the redo",
       {key::kRight, key::kRight, key::kCtrlZ, key::kDelete, key::kCtrlY, key::kCtrlZ},
       {{1, {5016, 1200, 10}}},
       1},
      {"undo across helicopters",
       {key::kDelete, key::kPlus, key::kDelete, key::kPlus, key::kF1, key::kCtrlZ, key::kCtrlZ},
       {{1, {}}},
       0},
      {"keys that change nothing make no step",
       {key::kDelete, key::kUp, key::kPlus, key::kF2, key::kMinus, key::kDown, key::kDelete, key::kHome, key::kLeft,
        key::kCtrlZ, key::kCtrlZ},
       {},
       1},
      {"a prompt left empty makes no step", Typed({key::kDelete, 'R'}, "\r"), {{1, {}}}, 0},
      {"undo then redo then undo", {key::kRight, key::kCtrlZ, key::kCtrlY, key::kCtrlZ}, {}, 0},
  };
  for (const Case& c : cases) {
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    tables_.history = SlotHistory{};
    SlotTable expected = tables_.slots;
    for (const auto& [slot, record] : c.slots) expected[static_cast<std::size_t>(slot)] = record;
    // The terminal keeps counting over all the cases, so each one is measured from here.
    const int bellsBefore = terminal_.bells;
    RunKeys(c.keys);
    EXPECT_EQ(tables_.slots, expected) << c.name;
    EXPECT_EQ(terminal_.bells - bellsBefore, c.bells) << c.name;
  }
}

TEST_F(EditorHistory, NothingToUndoSoundsTheToneAndChangesNothingOnScreen) {
  RunKeys({key::kPlus, key::kDown, key::kDown, key::kCtrlZ, key::kCtrlY});
  EXPECT_EQ(terminal_.bells, 2);
  EXPECT_EQ(tables_.state.helicopter, 2);
  EXPECT_EQ(tables_.state.cursorRow, 3);
  // Only + wiped the screen; the two tones left it as it was.
  EXPECT_EQ(terminal_.wiped, (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(EditorHistory, TheOldestStepsAreDroppedPastTheLimit) {
  // ~ and _ in turn: every key a step, 5 more than the history keeps.
  std::vector<KeyCode> keys;
  // Each pair of ~ and _ cancels out. The number of keys made is odd, so the last one is a ~ and
  // the code ends one step up, at 5016.
  const std::size_t made = kHistorySteps + 5;
  for (std::size_t i = 0; i < made; ++i) keys.push_back(i % 2 == 0 ? key::kTilde : key::kUnderscore);
  RunKeys(keys);
  EXPECT_EQ(tables_.slots[1].code, 4972 + 44);
  keys.assign(made, key::kCtrlZ);
  RunKeys(keys);
  // The history gives back as many steps as it keeps; the 5 undos beyond that find nothing and
  // sound the tone.
  EXPECT_EQ(terminal_.bells, 5);
  // What the first five steps did stays: ~ _ ~ _ ~.
  EXPECT_EQ(tables_.slots[1].code, 4972 + 44);
  keys.assign(made, key::kCtrlY);
  RunKeys(keys);
  // The count runs on from the undos: redo also has 5 keys too many, which adds 5 tones to the
  // first 5.
  EXPECT_EQ(terminal_.bells, 10);
  EXPECT_EQ(tables_.slots[1].code, 4972 + 44);
  RunKeys({key::kCtrlZ});
  // The last step redone was a ~, so taking back one step gives the default code. This shows that
  // the redo went up to the newest step and not merely to some state with the same code.
  EXPECT_EQ(tables_.slots[1].code, 4972);
}

// ---- The mouse ----

InputEvent Key(KeyCode k) { return InputEvent{InputKind::Key, k, 0, 0}; }
// The key code is 0 for mouse events. The time matters for presses, where the distance between two
// of them decides about a double click.
InputEvent Mouse(InputKind kind, int row, int col, std::int64_t timeMs = 0) {
  InputEvent e{kind, 0, row, col};
  e.timeMs = timeMs;
  return e;
}
InputEvent Press(int row, int col, std::int64_t timeMs) { return Mouse(InputKind::MousePress, row, col, timeMs); }
InputEvent Release(int row, int col) { return Mouse(InputKind::MouseRelease, row, col); }
const InputEvent kWheelUp = Mouse(InputKind::WheelUp, 10, 10);
const InputEvent kWheelDown = Mouse(InputKind::WheelDown, 10, 10);

class EditorMouse : public EditorCommands {
 protected:
  // A copy of everything a run leaves behind. The next run overwrites the fixture's own tables and
  // terminal, so two runs can be compared only through copies.
  struct Outcome {
    Screen shown;
    std::vector<bool> wiped;
    EditorState state;
    SlotTable slots;
  };
  // A fresh table and picker, the events, then Esc.
  Outcome RunEvents(const std::vector<InputEvent>& events) {
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    // The picker is reset too, because a double click opens it and the position left by one run
    // would change what the next run chooses.
    InitPickerState(tables_.picker, tables_.pickerLines);
    terminal_.Restart();
    for (const InputEvent& e : events) terminal_.Push(e);
    terminal_.Keys({key::kEsc});
    RunLoadoutEditor(console_, tables_.view);
    EXPECT_TRUE(terminal_.events.empty()) << "the editor left before the script ended";
    return Outcome{Shown(), terminal_.wiped, tables_.state, tables_.slots};
  }
};

// A slot row k stands on screen row 4 + k.
TEST_F(EditorMouse, ClicksAndTheWheelDrawWhatTheirKeysDraw) {
  struct Case {
    const char* name;
    std::vector<InputEvent> mouse;
    std::vector<InputEvent> keys;
  };
  // The keys need not match the events one for one; they only have to end in the same picture. A
  // click on the marker's own row is matched by Up and Down, and a click or release without effect
  // by x. The columns range from 1 to 80, as the whole width of a row counts.
  const Case cases[] = {
      {"a click on the last row is End", {Press(13, 30, 0)}, {Key(key::kEnd)}},
      {"a click on the first row is Home", {Key(key::kEnd), Press(5, 80, 0)}, {Key(key::kEnd), Key(key::kHome)}},
      {"a click on the Black Hawk's last row", {Key(key::kPlus), Press(17, 1, 0)}, {Key(key::kPlus), Key(key::kEnd)}},
      {"a click on the marker's row redraws it alone", {Key(key::kDown), Press(6, 9, 0)},
       {Key(key::kDown), Key(key::kUp), Key(key::kDown)}},
      {"the wheel is Up and Down", {kWheelDown, kWheelDown, kWheelUp, kWheelDown, kWheelDown},
       {Key(key::kDown), Key(key::kDown), Key(key::kUp), Key(key::kDown), Key(key::kDown)}},
      {"the wheel stops at the ends", {kWheelUp, Key(key::kEnd), kWheelDown},
       {Key(key::kUp), Key(key::kEnd), Key(key::kDown)}},
      {"clicks beside the slot rows, releases and two slow clicks do nothing to the table",
       {Press(1, 1, 0), Press(4, 10, 1000), Press(14, 10, 2000), Press(20, 10, 3000), Press(25, 80, 4000),
        Release(7, 10), Press(7, 10, 5000), Release(7, 10), Press(7, 10, 5000 + kDoubleClickMs + 1)},
       {Key('x'), Key('x'), Key('x'), Key('x'), Key('x'), Key('x'), Key(key::kDown), Key(key::kDown), Key('x'),
        Key(key::kUp), Key(key::kDown)}},
  };
  for (const Case& c : cases) {
    const Outcome mouse = RunEvents(c.mouse);
    const Outcome keys = RunEvents(c.keys);
    EXPECT_EQ(mouse.shown.cells, keys.shown.cells) << c.name;
    EXPECT_EQ(mouse.state.helicopter, keys.state.helicopter) << c.name;
    EXPECT_EQ(mouse.state.cursorRow, keys.state.cursorRow) << c.name;
    EXPECT_EQ(mouse.slots, keys.slots) << c.name;
    // No click and no turn of the wheel redraws the whole screen.
    for (std::size_t i = 0; i < c.mouse.size(); ++i) {
      if (c.mouse[i].kind != InputKind::Key) {
        // Entry i of wiped belongs to event i, since no event in these cases opens another screen
        // and the closing Esc has no entry.
        EXPECT_FALSE(mouse.wiped[i]) << c.name << ", event " << i;
      }
    }
  }
  // One step each: the same marker redraw as the key's.
  const Outcome end = RunEvents({Press(13, 30, 0)});
  // Comparing the records also shows that the click takes a single wait, as End does.
  EXPECT_EQ(end.wiped, RunEvents({Key(key::kEnd)}).wiped);
  EXPECT_EQ(end.state.previousCursorRow, 1);
}

TEST_F(EditorMouse, ADoubleClickOnASlotRowIsEnterThere) {
  struct Case {
    const char* name;
    std::vector<InputEvent> mouse;
    std::vector<InputEvent> keys;
  };
  // The limit is inclusive: presses exactly kDoubleClickMs apart on the same cell open the list,
  // while the test above has them 1 ms further apart and gets two clicks. A release between the
  // presses does not break the pair, and the second case does without one. Presses on neighbouring
  // cells of a row stay single clicks however close in time.
  const Case cases[] = {
      {"on row 3, then Down and Enter in the list",
       {Press(7, 10, 1000), Release(7, 10), Press(7, 10, 1300), Release(7, 10), Key(key::kDown), Key(key::kEnter)},
       {Key(key::kDown), Key(key::kDown), Key(key::kEnter), Key(key::kDown), Key(key::kEnter)}},
      {"at the interval's end, on the Osprey's row 9, left with Esc",
       {Key(key::kMinus), Key(key::kPlus), Key(key::kPlus), Key(key::kPlus), Press(13, 79, 50),
        Press(13, 79, 50 + kDoubleClickMs), Key(key::kEsc)},
       {Key(key::kPlus), Key(key::kPlus), Key(key::kPlus), Key(key::kEnd), Key(key::kEnter), Key(key::kEsc)}},
      {"two presses on one row but different cells are two clicks",
       {Press(8, 10, 0), Press(8, 11, 100)}, {Key(key::kEnd), Key(key::kHome), Key(key::kDown), Key(key::kDown),
                                             Key(key::kDown)}},
  };
  for (const Case& c : cases) {
    const Outcome mouse = RunEvents(c.mouse);
    const Outcome keys = RunEvents(c.keys);
    EXPECT_EQ(mouse.shown.cells, keys.shown.cells) << c.name;
    EXPECT_EQ(mouse.state.helicopter, keys.state.helicopter) << c.name;
    EXPECT_EQ(mouse.state.cursorRow, keys.state.cursorRow) << c.name;
    EXPECT_EQ(mouse.slots, keys.slots) << c.name;
  }
  // The first case stored weapon 2 in slot 3.
  EXPECT_EQ(RunEvents(cases[0].mouse).slots[3], (LoadoutSlot{Code(2), 20, 0}));
}

// On at every wait of the editor and of the list opened from it, off after.
TEST_F(EditorMouse, MouseReportsAreAskedForWhileTheEditorRuns) {
  // Notes at every wait whether mouse reports are on. It needs a console of its own, because the
  // fixture's console is tied to the marking terminal.
  struct WatchingTerminal : ScriptedTerminal {
    void Present(const Screen& screen) override {
      ScriptedTerminal::Present(screen);
      mouseAtWait.push_back(mouseOn);
    }
    std::vector<bool> mouseAtWait;
  } terminal;
  Console console(terminal);
  terminal.Keys({key::kDown, key::kEnter, key::kEsc, key::kEsc});
  RunLoadoutEditor(console, tables_.view);
  // Four waits: the editor twice, the weapon list once, and the editor again after the list
  // closes. The last entry would be false if closing the list switched the reports off for the
  // editor under it.
  EXPECT_EQ(terminal.mouseAtWait, (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(terminal.mouseOn);
  // The count is back at 0, so the list and the editor have both given up their claim on the
  // mouse.
  EXPECT_EQ(console.mouseScreens, 0);
}

// A change of size in the editor, in the weapon list over it, in the list's
// rename field and in a prompt shows what the same keys at the new size from
// the start show at that point; the keys after it work on, and the tables
// end as without the change.
TEST_F(EditorCommands, AChangeOfSizeAnywhereInTheEditorShowsTheSameScreenInTheOtherSize) {
  using namespace key;
  struct Case {
    const char* where;
    std::vector<KeyCode> before;
    std::vector<KeyCode> after;  // ending in the editor's Esc
  };
  // The keys are split at the point where the size changes. Ctrl+Enter inside the weapon list
  // opens the rename field, unlike in the editor, so that case ends with Enter for the name, Esc
  // for the list and Esc for the editor.
  const Case cases[] = {
      {"the editor", {kPlus, kDown, kDown}, {kRight, kEsc}},
      {"the weapon list", {kPlus, kEnter, kEnd, kUp}, {kUp, kEnter, kEsc}},
      {"the rename field", {kEnter, kDown, kCtrlEnter, 'A', 'b'}, {'c', kEnter, kEsc, kEsc}},
      {"a prompt", {kDown, 'r', '1'}, {'2', kEnter, kEsc}},
  };
  // Whole screens are compared here. A mark on the console's screen would be wiped by the redraw
  // after a change of size but stay in the reference run, and the two would differ for that reason
  // alone.
  terminal_.target = &unmarked_;
  const auto start = [&](int rows) {
    // The rename case changes a weapon's name, which must not carry over into the runs after it.
    tables_.db = WeaponDb{};
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    InitPickerState(tables_.picker, tables_.pickerLines);
    terminal_.Restart();
    terminal_.afterResize.clear();
    SetScreenRows(console_.screen, rows);
  };
  const auto push = [&](const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) terminal_.Keys({k});
  };
  for (const Case& c : cases) {
    for (const auto& [from, to] : {std::pair{25, 24}, std::pair{24, 25}}) {
      SCOPED_TRACE(std::string(c.where) + " from " + std::to_string(from));
      start(to);
      push(c.before);
      // The script ends without an Esc on purpose. The terminal throws at the next wait, and the
      // last screen shown is then the one standing there for the next key.
      EXPECT_THROW(RunLoadoutEditor(console_, tables_.view), ScriptExhausted);
      const Screen reference = terminal_.lastShown;
      // A second run at the new size plays the keys to the end, without a change of size, and
      // gives the tables to compare with.
      start(to);
      push(c.before);
      push(c.after);
      RunLoadoutEditor(console_, tables_.view);
      const SlotTable slotsWithout = tables_.slots;
      const WeaponDb dbWithout = tables_.db;

      start(from);
      push(c.before);
      terminal_.Resize(to);
      push(c.after);
      RunLoadoutEditor(console_, tables_.view);
      EXPECT_TRUE(terminal_.events.empty());
      // One change of size must give exactly one screen; the next line reads it by index, so the
      // test stops here if it is missing.
      ASSERT_EQ(terminal_.afterResize.size(), 1u);
      const Screen& shown = terminal_.afterResize[0];
      EXPECT_TRUE(SameScreen(shown, reference));
      // Repeats the comparison as text, row by row, so that a failure names the row that differs.
      for (int row = 1; row <= to; ++row) EXPECT_EQ(RowText(shown, row), RowText(reference, row)) << row;
      EXPECT_EQ(tables_.slots, slotsWithout);
      for (int i = 1; i <= 32; ++i) EXPECT_EQ(tables_.db[static_cast<std::size_t>(i)].name, dbWithout[static_cast<std::size_t>(i)].name) << i;
    }
  }
}

// Changes of size before, among and after the keys that move the marker
// leave it where the keys alone put it, and the screen as they leave it.
TEST_F(EditorCommands, ChangesOfSizeInAnyOrderWithTheKeysLeaveTheMarkerWhereTheKeysPutIt) {
  using namespace key;
  // A change of size travels as an event, with the new rows and columns in the fields that hold
  // the position for the mouse.
  const auto resize = [](int rows) { return InputEvent{InputKind::Resize, 0, rows, kScreenCols}; };
  const auto press = [](KeyCode k) { return InputEvent{InputKind::Key, k, 0, 0}; };
  const std::vector<InputEvent> moves = {press(kPlus), press(kDown), press(kDown), press(kRight)};
  // All the orders keep the moves in sequence and go to 24 rows before going back to 25, so each
  // ends at the size of the reference run and the final screens can be compared directly.
  const std::vector<std::vector<InputEvent>> orders = {
      {resize(24), moves[0], moves[1], moves[2], moves[3], resize(25)},
      {moves[0], moves[1], moves[2], moves[3], resize(24), resize(25)},
      {moves[0], resize(24), moves[1], moves[2], resize(25), moves[3]},
      {resize(24), resize(25), moves[0], moves[1], moves[2], moves[3]},
  };
  terminal_.target = &unmarked_;
  const auto run = [&](const std::vector<InputEvent>& events) {
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    tables_.state = EditorState{};
    terminal_.Restart();
    terminal_.afterResize.clear();
    SetScreenRows(console_.screen, 25);
    for (const InputEvent& e : events) terminal_.Push(e);
    // No Esc is sent, so the run stops at a wait with the marker still on the screen and the state
    // as the last event left it.
    EXPECT_THROW(RunLoadoutEditor(console_, tables_.view), ScriptExhausted);
  };
  run(moves);
  const Screen reference = terminal_.lastShown;
  const EditorState state = tables_.state;
  const SlotTable slots = tables_.slots;
  // Makes sure that the reference run reached row 3 of the Black Hawk. Otherwise the orders could
  // all agree with a run in which the keys had done nothing.
  ASSERT_EQ(state.helicopter, 2);
  ASSERT_EQ(state.cursorRow, 3);
  for (std::size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    run(orders[i]);
    EXPECT_EQ(terminal_.afterResize.size(), 2u);
    EXPECT_EQ(tables_.state.helicopter, state.helicopter);
    EXPECT_EQ(tables_.state.cursorRow, state.cursorRow);
    EXPECT_EQ(tables_.slots, slots);
    EXPECT_TRUE(SameScreen(terminal_.lastShown, reference));
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(terminal_.lastShown, row), RowText(reference, row)) << row;
  }
}

}  // namespace
}  // namespace koredit
