/*
 * Drives PickWeapon with scripted keys, raw terminal bytes, size changes and mouse events, then
 * checks the characters, colours, picker state and weapon database it leaves. The shared fixture
 * owns the terminal, console, state, prepared lines and database, so a second run within a test
 * sees what the first one left. Events are queued first and PickWeapon then consumes them, so a
 * script needs an event that closes the list. The end result is read from the console's screen,
 * while earlier moments come from the copies the terminal stores. Expected rows are built as
 * 80-column byte strings with box-drawing codes, and mouse runs are judged against key runs that
 * should end the same way.
 */
#include "picker/picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/scripted_terminal.h"
#include "tests/tui/break_screen.h"
#include "tui/keys.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

using namespace key;

// Keeps every screen shown while a key was awaited.
class RecordingTerminal : public ScriptedTerminal {
 public:
  // The base class still does its own work first. The screen is then stored by value, so later
  // drawing on the console's screen cannot change a frame already recorded.
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    shown.push_back(screen);
  }
  // Grows over all runs in a test. Code that indexes from the front must clear it first or look
  // after the first run; back() is the screen of the latest wait.
  std::vector<Screen> shown;
};

const std::string kBlank3 = "   ";

// n must not be negative: the cast to an unsigned size would turn it into an enormous length.
std::string Repeat(char ch, int n) { return std::string(static_cast<std::size_t>(n), ch); }

// Right-aligns in three columns, so 7 gives two blanks and "7". The number may have at most three
// characters, because the unsigned subtraction would wrap for a longer one.
std::string Number3(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - s.size(), ' ') + s;
}

// A list row as the picker prepares it with numbers shown.
std::string Entry(int index, const std::string& name) { return "[" + Number3(index) + "] " + FitField(name, 30) + "  "; }

// A frame row: border, list row, border, track cell.
std::string FrameRow(const std::string& line, char track) { return kBlank3 + "\xBA" + line + "\xBA" + track; }

// Accepts at most 80 characters; a longer text would make the count passed to Repeat negative. A
// frame row is 44 long and so gains 36 blanks, which also asserts that nothing is drawn to its
// right.
std::string Padded(const std::string& text) { return text + Repeat(' ', 80 - static_cast<int>(text.size())); }

InputEvent Key(KeyCode k) { return InputEvent{InputKind::Key, k, 0, 0}; }
// A resize event carries the new size in the fields that hold the position for a mouse event: rows
// first, then 80 columns.
InputEvent Resized(int rows) { return InputEvent{InputKind::Resize, 0, rows, 80}; }

// Five of the 32 entries are named before each test: the first and last, two within the first
// page, and 22, which opens the second page at 25 rows. The others stay absent and are listed as
// "Unknown Item".
class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPickerState(state_, lines_);
    Name(1, "Side Winder");
    Name(3, "Stinger");
    Name(15, "HellFire");
    Name(22, "Hydra 70");
    Name(32, "Last One");
    SetColours(console_.screen, 15, 1);
    ClearScreen(console_.screen);
  }
  void Name(int index, const std::string& name) {
    // Presence is stored as -1 for true and 0 for false. The name is fitted to 30 characters, the
    // form the tests later compare against.
    db_[static_cast<std::size_t>(index)].present = -1;
    db_[static_cast<std::size_t>(index)].name = FitField(name, 30);
  }
  // Opens the list on the given entry and runs it until it closes. Keys are added behind whatever
  // is already queued, so a test may queue bytes or resizes first and pass few keys or none. The
  // empty-queue check catches a list that closed too early, which would otherwise leave events for
  // the next run.
  void Pick(int start, const std::vector<KeyCode>& keys) {
    state_.currentIndex = static_cast<std::int16_t>(start);
    for (KeyCode k : keys) terminal_.Push(InputEvent{InputKind::Key, k, 0, 0});
    PickWeapon(console_, state_, lines_, db_);
    EXPECT_EQ(CurrentAttr(console_.screen), Attr(15, 1)) << "returns with the normal colours";
    EXPECT_TRUE(terminal_.events.empty()) << "returned before the script ran out";
  }
  const Screen& Shown() const { return console_.screen; }
  std::string Row(int row) const { return RowText(Shown(), row); }
  // Rows and columns count from 1 here, whereas substr on a row string counts from 0: column 5 is
  // offset 4.
  std::uint8_t AttrAt(int row, int col) const { return ReadCell(Shown(), row, col).attr; }
  // Samples column 5, the first inside the border, and takes colour 1 on 15 as the highlight.
  // Returning all matching rows lets a test catch a stale second highlight as well as a missing
  // one.
  std::vector<int> HighlightedRows(const Screen& s) const {
    std::vector<int> rows;
    for (int r = 3; r <= 23; ++r)
      if (ReadCell(s, r, 5).attr == Attr(1, 15)) rows.push_back(r);
    return rows;
  }
  // Looks for the marker character in the track, column 44, over all 25 rows, so a marker left
  // behind or drawn outside the track's range shows up as an extra row.
  std::vector<int> MarkerRows() const {
    std::vector<int> rows;
    for (int r = 1; r <= 25; ++r)
      if (ReadCell(Shown(), r, 44).ch == 0xEC) rows.push_back(r);
    return rows;
  }

  // Must be declared before console_, whose initializer takes it: members are constructed in the
  // order of declaration.
  RecordingTerminal terminal_;
  Console console_{terminal_};
  PickerState state_;
  PickerLines lines_;
  WeaponDb db_;
};

TEST_F(Picker, DrawsTheFramedFirstPageAndTheHelpBox) {
  // Esc is the first key read, so the final screen is the list as first drawn, with entry 1
  // highlighted.
  Pick(1, {kEsc});
  EXPECT_EQ(Row(1), Repeat(' ', 80));
  EXPECT_EQ(Row(2), Padded(kBlank3 + "\xC9" + Repeat('\xCD', 38) + "\xCB\xB8"));
  EXPECT_EQ(Row(3), Padded(FrameRow(Entry(1, "Side Winder"), '\xEC')));
  EXPECT_EQ(Row(4), Padded(FrameRow(Entry(2, "Unknown Item"), '\xB3')));
  EXPECT_EQ(Row(5), Padded(FrameRow(Entry(3, "Stinger"), '\xB3')));
  EXPECT_EQ(Row(17), Padded(FrameRow(Entry(15, "HellFire"), '\xB3')));
  EXPECT_EQ(Row(23), FrameRow(Entry(21, "Unknown Item"), '\xB3') + "\xC9" + Repeat('\xCD', 34) + "\xBB");
  // The "\xBA" is kept apart from the text after it because a hex escape takes in every hex digit
  // that follows, and the C of "Ctrl" is one.
  EXPECT_EQ(Row(24), kBlank3 + "\xC8" + Repeat('\xCD', 38) + "\xCA\xBE" + "\xBA" + "Ctrl-Enter=Edit DB Name\xBATab=Toggle" + "\xBA");
  EXPECT_EQ(Row(25), Repeat(' ', 44) + "\xC8" + Repeat('\xCD', 34) + "\xBC");

  const std::uint8_t frame = Attr(3, 1);
  for (int col : {4, 5, 42, 43, 44}) EXPECT_EQ(AttrAt(2, col), frame) << col;
  for (int col : {4, 43, 44}) EXPECT_EQ(AttrAt(24, col), frame) << col;
  for (int row : {3, 4, 23}) {
    EXPECT_EQ(AttrAt(row, 4), frame) << row;
    EXPECT_EQ(AttrAt(row, 43), frame) << row;
    EXPECT_EQ(AttrAt(row, 44), frame) << row;
  }
  // Columns 5 and 42 are the two ends of the 38-column list row. Checking both shows that the
  // colour spans the whole width, not just the text.
  for (int col : {5, 42}) {
    EXPECT_EQ(AttrAt(3, col), Attr(1, 15)) << "highlighted entry 1, column " << col;
    EXPECT_EQ(AttrAt(4, col), Attr(15, 3)) << col;
    EXPECT_EQ(AttrAt(23, col), Attr(15, 3)) << col;
  }
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{3});
  for (auto [row, col] : std::initializer_list<std::pair<int, int>>{{23, 45}, {23, 80}, {24, 46}, {24, 79}, {25, 80}}) EXPECT_EQ(AttrAt(row, col), Attr(15, 1)) << row << "," << col;
  EXPECT_FALSE(Shown().cursorVisible);
}

// At 80 x 24 the page holds 20 entries: the frame's bottom on row 23, the
// help box on rows 22 to 24 beside it.
TEST_F(Picker, AtEightyByTwentyFourTheFrameEndsOnRow23WithAPageOfTwenty) {
  // The size is set before the list opens, so this covers the layout chosen at opening; changes
  // while it is open are tested separately.
  SetScreenRows(console_.screen, 24);
  Pick(1, {kEsc});
  EXPECT_EQ(Row(2), Padded(kBlank3 + "\xC9" + Repeat('\xCD', 38) + "\xCB\xB8"));
  EXPECT_EQ(Row(3), Padded(FrameRow(Entry(1, "Side Winder"), '\xEC')));
  EXPECT_EQ(Row(17), Padded(FrameRow(Entry(15, "HellFire"), '\xB3')));
  EXPECT_EQ(Row(21), Padded(FrameRow(Entry(19, "Unknown Item"), '\xB3')));
  EXPECT_EQ(Row(22), FrameRow(Entry(20, "Unknown Item"), '\xB3') + "\xC9" + Repeat('\xCD', 34) + "\xBB");
  EXPECT_EQ(Row(23), kBlank3 + "\xC8" + Repeat('\xCD', 38) + "\xCA\xBE" + "\xBA" + "Ctrl-Enter=Edit DB Name\xBATab=Toggle" + "\xBA");
  EXPECT_EQ(Row(24), Repeat(' ', 44) + "\xC8" + Repeat('\xCD', 34) + "\xBC");
  EXPECT_EQ(Row(25), Repeat(' ', 80)) << "off the screen";
}

// Over the whole list at 24 rows: pages of 1 to 20 and 21 to 32, the
// highlight on its entry's row of the page that holds it, the marker in
// proportion, each key as at 25 rows with a page of 20.
TEST_F(Picker, AtTwentyFourRowsEveryEntryAndKeyKeepsPageHighlightAndMarkerTogether) {
  SetScreenRows(console_.screen, 24);
  for (int start = 1; start <= 32; ++start) {
    Pick(start, {kEsc});
    // With pages of 20, entries 1 to 20 stand under a first entry of 1 and the rest under 21.
    // Entry 21 is therefore expected on row 3 and entry 32 on row 14.
    const int firstOnPage = start <= 20 ? 1 : 21;
    EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{3 + start - firstOnPage}) << start;
    EXPECT_EQ(Row(3).substr(4, 5), "[" + Number3(firstOnPage) + "]") << start;
    // The marker's step is the entry's share of 20 track rows. Exact halves go to the even number
    // in the default rounding mode: entry 4 gives 2.5, so step 2 and row 4, while entry 12 gives
    // 7.5, so step 8 and row 10.
    const int m = std::max(1, static_cast<int>(std::nearbyint(start * 20.0 / 32.0)));
    EXPECT_EQ(MarkerRows(), std::vector<int>{2 + m}) << start;
  }
  // PgDn adds 20 and stops at 32, so 5 goes to 25 but 15 goes to 32. It does nothing on the last
  // page, which is why a second PgDn stays at 25. Left and Right go to fixed entries, 6 and 12
  // here against 7 and 14 at 25 rows.
  const struct {
    int start;
    std::vector<KeyCode> keys;
    int chosen;
  } cases[] = {
      {5, {kPgDn}, 25},         {5, {kPgDn, kPgDn}, 25}, {5, {kPgDn, kPgUp}, 5}, {15, {kPgDn}, 32},
      {25, {kPgUp}, 5},         {3, {kEnd}, 32},         {30, {kHome}, 1},       {20, {kDown}, 21},
      {21, {kUp}, 20},          {30, {kLeft}, 6},        {30, {kRight}, 12},     {32, {kDown}, 32},
  };
  for (const auto& c : cases) {
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(kEnter);
    Pick(c.start, keys);
    EXPECT_EQ(state_.currentIndex, c.chosen) << "from " << c.start;
    const int row = 3 + (c.chosen - 1) % 20;
    // The last recorded frame is the one that was showing when Enter was read, so it must already
    // highlight the entry that Enter chose.
    EXPECT_EQ(HighlightedRows(terminal_.shown.back()), std::vector<int>{row}) << "from " << c.start;
    EXPECT_EQ(RowText(terminal_.shown.back(), row).substr(4, 5), "[" + Number3(c.chosen) + "]");
  }
}

// Changes of size among the keys, in either order: every screen shown has
// the page of the highlighted entry in its own layout (pages of 21 at 25
// rows, of 20 at 24), that entry alone highlighted, and each key pages as
// it does in the layout current when it is read.
TEST_F(Picker, AChangeOfSizeBeforeOrAfterTheKeysShowsThePageOfTheHighlight) {
  // Order matters because a page key uses the page size of the moment. From 1, PgDn goes to 21 at
  // 24 rows but to 22 at 25. In "24, PgDn, 25, PgUp" the highlight is on 21, which belongs to the
  // first page once 25 rows are back, so PgUp leaves it there.
  const struct {
    const char* order;
    std::vector<InputEvent> events;
    int chosen;
  } cases[] = {
      {"24, PgDn, 25", {Resized(24), Key(kPgDn), Resized(25)}, 21},
      {"PgDn, 24, 25", {Key(kPgDn), Resized(24), Resized(25)}, 22},
      {"24, 25, PgDn", {Resized(24), Resized(25), Key(kPgDn)}, 22},
      {"24, PgDn", {Resized(24), Key(kPgDn)}, 21},
      {"PgDn, 24", {Key(kPgDn), Resized(24)}, 22},
      {"24, PgDn, 25, PgUp", {Resized(24), Key(kPgDn), Resized(25), Key(kPgUp)}, 21},
      {"PgDn, 24, PgUp, 25", {Key(kPgDn), Resized(24), Key(kPgUp), Resized(25)}, 2},
      {"24, End, 25, PgUp", {Resized(24), Key(kEnd), Resized(25), Key(kPgUp)}, 11},
      {"End, 24, PgUp, 25, PgDn", {Key(kEnd), Resized(24), Key(kPgUp), Resized(25), Key(kPgDn)}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    // A case may end at 24 rows and the screen is shared, so the size is put back for each one.
    // The recorded frames are cleared too, since the loop below checks all of them.
    SetScreenRows(console_.screen, 25);
    terminal_.shown.clear();
    terminal_.afterResize.clear();
    for (const InputEvent& e : c.events) terminal_.Push(e);
    Pick(1, {kEnter});
    EXPECT_EQ(state_.currentIndex, c.chosen);
    std::size_t resizes = 0;
    for (const InputEvent& e : c.events) resizes += e.kind == InputKind::Resize ? 1 : 0;
    // One record is expected for each resize event in the script, so a change of size that was
    // skipped or handled twice fails here.
    EXPECT_EQ(terminal_.afterResize.size(), resizes);
    for (const Screen& s : terminal_.shown) {
      const int rows = s.size.rows == 24 ? 20 : 21;
      const std::vector<int> highlighted = HighlightedRows(s);
      // An ASSERT, because the lines below index the first highlighted row and would read past an
      // empty vector.
      ASSERT_EQ(highlighted.size(), 1u) << "at " << s.size.rows << " rows";
      // Offset 5 is the number inside the brackets, and stoi skips its leading blanks. The first
      // entry and the highlighted one are both read from the frame itself, so the check does not
      // depend on knowing which event led to it.
      const int first = std::stoi(RowText(s, 3).substr(5, 3));
      const int entry = std::stoi(RowText(s, highlighted[0]).substr(5, 3));
      // Integer division finds the start of the page. Entry 22 at 24 rows gives 21 / 20 * 20 + 1 =
      // 21; at 25 rows it gives 21 / 21 * 21 + 1 = 22.
      EXPECT_EQ(first, (entry - 1) / rows * rows + 1) << "entry " << entry << " at " << s.size.rows << " rows";
      EXPECT_EQ(highlighted[0], 3 + entry - first);
    }
    const Screen& last = terminal_.shown.back();
    const int rows = last.size.rows == 24 ? 20 : 21;
    EXPECT_EQ(HighlightedRows(last), std::vector<int>{3 + (c.chosen - 1) % rows});
  }
}

TEST_F(Picker, SecondPageEndsInBlankRowsInListColours) {
  // Entry 26 lies on the page of 22 to 32. Those eleven entries fill rows 3 to 13 and leave ten
  // rows below them.
  Pick(26, {kEsc});
  EXPECT_EQ(Row(3), Padded(FrameRow(Entry(22, "Hydra 70"), '\xB3')));
  EXPECT_EQ(Row(7).substr(4, 38), Entry(26, "Unknown Item"));
  EXPECT_EQ(Row(13).substr(4, 38), Entry(32, "Last One"));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{7});
  for (int row = 14; row <= 23; ++row) {
    // The frame and track continue beside the blank rows. The marker is on row 19 because 26 * 21
    // / 32 is about 17.06, which rounds to step 17, two rows below the top of the screen's count.
    EXPECT_EQ(Row(row).substr(3, 41), "\xBA" + Repeat(' ', 38) + "\xBA" + (row == 19 ? '\xEC' : '\xB3')) << row;
    for (int col = 5; col <= 42; ++col) ASSERT_EQ(AttrAt(row, col), Attr(15, 3)) << row << "," << col;
  }
}

TEST_F(Picker, MarkerStandsInProportionAndLeavesTrackBehindIt) {
  const struct {
    int start;
    std::vector<KeyCode> keys;
    int row;
  } cases[] = {
      {1, {}, 3}, {16, {}, 12}, {17, {}, 13}, {32, {}, 23}, {16, {kDown}, 13}, {1, {kEnd}, 23}, {32, {kHome}, 3}, {17, {kUp}, 12},
  };
  for (const auto& c : cases) {
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(kEsc);
    Pick(c.start, keys);
    EXPECT_EQ(MarkerRows(), std::vector<int>{c.row}) << "from " << c.start;
    // After a move the old position must hold the track character again, so each row other than
    // the marker's is checked.
    for (int row = 3; row <= 23; ++row) {
      if (row == c.row) continue;
      EXPECT_EQ(ReadCell(Shown(), row, 44).ch, 0xB3) << "from " << c.start << " row " << row;
    }
    EXPECT_EQ(AttrAt(c.row, 44), Attr(3, 1));
  }
}

// One scripted run: the opening entry, the keys before Enter, and the entry expected under the
// highlight. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct MoveCase {
  const char* name;
  int start;
  std::vector<KeyCode> keys;
  int highlighted;
};

class PickerMoves : public Picker, public ::testing::WithParamInterface<MoveCase> {};

// Enter is added to each case so that the final highlight can be read back as a choice: chosen
// becomes -1 and the code must be the one WeaponCodeOf gives for that entry.
TEST_P(PickerMoves, HighlightPageAndChosenCodeFollowTheKeys) {
  const MoveCase& c = GetParam();
  std::vector<KeyCode> keys = c.keys;
  keys.push_back(kEnter);
  Pick(c.start, keys);
  EXPECT_EQ(state_.chosen, -1);
  EXPECT_EQ(state_.currentIndex, c.highlighted);
  EXPECT_EQ(state_.chosenCode, WeaponCodeOf(c.highlighted));

  // The screen shown for the Enter: the page holding the entry, it alone highlighted.
  const Screen& last = terminal_.shown.back();
  // Entry 26 gives 25 % 21 = 4 and so row 7. The bracketed number is compared as well, since the
  // right row on the wrong page would pass the first check alone.
  const int row = 3 + (c.highlighted - 1) % 21;
  ASSERT_EQ(HighlightedRows(last), std::vector<int>{row});
  EXPECT_EQ(RowText(last, row).substr(4, 5), "[" + Number3(c.highlighted) + "]");
}

// The cases cover the limits at both ends, the step between entries 21 and 22 that changes the
// page, and opening entries outside 1 to 32, which are brought to the nearer end.
INSTANTIATE_TEST_SUITE_P(Keys, PickerMoves,
                         ::testing::Values(MoveCase{"PgDnFrom5", 5, {kPgDn}, 26},
                                           MoveCase{"SecondPgDnDoesNothing", 5, {kPgDn, kPgDn}, 26},
                                           MoveCase{"PgUpBack", 5, {kPgDn, kPgDn, kPgUp}, 5},
                                           MoveCase{"PgDnFrom15StopsAt32", 15, {kPgDn}, 32},
                                           MoveCase{"PgUpOnFirstPage", 5, {kPgUp}, 5},
                                           MoveCase{"Home", 20, {kHome}, 1},
                                           MoveCase{"End", 3, {kEnd}, 32},
                                           MoveCase{"UpOnFirst", 1, {kUp}, 1},
                                           MoveCase{"DownOnLast", 32, {kDown}, 32},
                                           MoveCase{"DownOntoSecondPage", 21, {kDown}, 22},
                                           MoveCase{"UpOntoFirstPage", 22, {kUp}, 21},
                                           MoveCase{"LeftJumpsTo7", 30, {kLeft}, 7},
                                           MoveCase{"RightJumpsTo14", 30, {kRight}, 14},
                                           MoveCase{"OtherKeysIgnored", 9, {'x', kF1, kCtrlY, kInsert}, 9},
                                           MoveCase{"StartAboveTheListOpensOnTheLast", 40, {}, 32},
                                           MoveCase{"StartBelowOneOpensOnTheFirst", 0, {}, 1}),
                         [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST_F(Picker, EnterChoosesAndTheNextOpeningStartsThere) {
  Pick(14, {kDown, kEnter});
  EXPECT_EQ(state_.chosen, -1);
  EXPECT_EQ(state_.chosenCode, 5192);
  EXPECT_EQ(state_.currentIndex, 15);
  terminal_.Keys({kEsc});
  // Called directly rather than through Pick, which would overwrite currentIndex. Entry 15 on row
  // 17 then proves that the index came from the previous choice.
  PickWeapon(console_, state_, lines_, db_);
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{17});
}

// Being absent from the database does not stop an entry from being chosen: the code is still
// returned, and choosing does not mark the entry as present.
TEST_F(Picker, EnterOnAnAbsentEntryReturnsItsCode) {
  Pick(2, {kEnter});
  EXPECT_EQ(state_.chosen, -1);
  EXPECT_EQ(state_.chosenCode, 4620);
  EXPECT_EQ(state_.currentIndex, 2);
  EXPECT_EQ(db_[2].present, 0);
}

TEST_F(Picker, EscChoosesNothingAndKeepsTheOpeningEntry) {
  // Starts as -1, as after an earlier choice, so the 0 expected below shows that Esc resets it.
  // The keys take the highlight from 5 to 7 and on to 28, yet currentIndex must still be 5.
  state_.chosen = -1;
  Pick(5, {kDown, kDown, kPgDn, kEsc});
  EXPECT_EQ(state_.chosen, 0);
  EXPECT_EQ(state_.currentIndex, 5);
  terminal_.Keys({kEsc});
  PickWeapon(console_, state_, lines_, db_);
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{7});
}

TEST_F(Picker, TabShowsCodesUntilTheNextOpening) {
  Pick(15, {kTab, kEsc});
  // With codes on, the name comes first and the bracketed code takes the last 8 columns, so the
  // row is still 38 wide. Absent entries show their code too.
  EXPECT_EQ(Row(17).substr(3, 41), "\xBA" + FitField("HellFire", 30) + "[  5192]" + "\xBA\xB3");
  EXPECT_EQ(Row(4).substr(4, 38), FitField("Unknown Item", 30) + "[  4620]");
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{17});

  // Pick leaves the code view by Esc above, and this new opening must show numbers again; the run
  // after it checks that a second Tab does the same without closing the list.
  Pick(15, {kEsc});
  EXPECT_EQ(Row(17).substr(4, 38), Entry(15, "HellFire"));
  Pick(15, {kTab, kTab, kEsc});
  EXPECT_EQ(Row(17).substr(4, 38), Entry(15, "HellFire"));
}

TEST_F(Picker, AltGAndAltNMarkTheHighlightedEntry) {
  // Two Downs stand between the marks, so entries 2 and 4 change while 3 keeps its name. Both were
  // absent before and must become present.
  Pick(2, {kAltG, kDown, kDown, kAltN, kEsc});
  EXPECT_EQ(db_[2].present, -1);
  EXPECT_EQ(db_[2].name, FitField("{GUN - Not Sure}", 30));
  EXPECT_EQ(db_[4].present, -1);
  EXPECT_EQ(db_[4].name, FitField("{Not Sure}", 30));
  EXPECT_EQ(Row(4).substr(4, 38), Entry(2, "{GUN - Not Sure}"));
  EXPECT_EQ(Row(6).substr(4, 38), Entry(4, "{Not Sure}"));
}

// As a terminal sends Alt with a letter, Esc first and in one burst: Alt+G
// and Alt+N mark; any other Alt key does nothing (Alt+R does not leave the
// list for the rounds prompt); in the rename field an Alt key sounds the
// tone and leaves the field as it was, the old name not put back.
TEST_F(Picker, EscAndALetterInOneBurstAreTheAltKey) {
  // The bytes between the two Alt keys are the Down arrow, which also begins with Esc and must not
  // be taken for Alt. The capital N shows that case does not matter, and entry 3 loses its old
  // name "Stinger" to the mark.
  terminal_.Bytes("\x1bg\x1b[B\x1bN");
  terminal_.Keys({kEsc});
  Pick(2, {});
  EXPECT_EQ(db_[2].name, FitField("{GUN - Not Sure}", 30));
  EXPECT_EQ(db_[3].name, FitField("{Not Sure}", 30));

  // The last literal is split because "1" is a hex digit and would be taken into the escape. After
  // the ignored Alt keys, Down and Enter must still reach the list and choose 6.
  terminal_.Bytes("\x1br\x1bq\x1b" "1");
  terminal_.Keys({kDown, kEnter});
  Pick(5, {});
  EXPECT_EQ(state_.chosen, -1) << "the list stayed open for Down and Enter";
  EXPECT_EQ(state_.currentIndex, 6);
  EXPECT_FALSE(console_.keyAfterEsc);

  terminal_.Keys({kCtrlEnter, kCtrlY});
  terminal_.Bytes("ab\x1bxh\r\x1b");
  // The bell count runs on through the test, so the single tone is measured as a difference.
  // Ctrl-Y has emptied the field first; the expected "abh" shows that typing goes on around the
  // Alt key.
  const int bellsBefore = terminal_.bells;
  Pick(15, {});
  EXPECT_EQ(db_[15].name, FitField("abh", 30)) << "Alt+X typed nothing and put nothing back";
  EXPECT_EQ(terminal_.bells - bellsBefore, 1);
}

// A break in the list, or in the rename field (its own colours and the
// cursor on), at either size: the screen cleared, "*Break*", where the work
// went and the key; nothing of the list, its help box or the field.
TEST_F(Picker, ABreakLeavesAScreenOfItsOwn) {
  const KeysBeforeABreak cases[] = {
      {"the list", 25, {kDown}},
      {"the list at 80 x 24", 24, {kPgDn}},
      {"the rename field", 25, {kCtrlEnter, 'a'}},
      {"the rename field at 80 x 24", 24, {kCtrlEnter, kInsert, 'b'}},
  };
  // The message is a fixed text given to the keeper, which the break screen must then show between
  // its own two lines.
  KeeperForTest keeper("Your 1 slot change is kept in kor.exe.unsaved.txt.");
  terminal_.SetBreakKeeper(&keeper);
  for (const KeysBeforeABreak& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBreakScreenAfter(terminal_, c.rows, c.keys, [&] { PickWeapon(console_, state_, lines_, db_); },
                           {"*Break*", "Your 1 slot change is kept in kor.exe.unsaved.txt.",
                            "Hit any key to return to system"});
  }
  // The keeper is a local that is destroyed before the fixture's terminal, so the terminal must
  // let go of its pointer first.
  terminal_.SetBreakKeeper(nullptr);
}

TEST_F(Picker, RenameEditsOnRow25AndBlanksTheRowAfter) {
  Pick(15, {kCtrlEnter, kCtrlY, ' ', ' ', 'M', 'a', 'v', kEnter, kEsc});
  EXPECT_EQ(db_[15].present, -1);
  EXPECT_EQ(db_[15].name, FitField("  Mav", 30)) << "leading blanks kept";
  EXPECT_EQ(Row(17).substr(4, 38), Entry(15, "Mav")) << "shown trimmed";

  // The field as the user saw it at its first key: the old name in 1 on 15.
  const Screen& field = terminal_.shown[1];
  EXPECT_TRUE(field.cursorVisible);
  EXPECT_EQ(field.row, 25);
  EXPECT_EQ(field.col, 5);
  EXPECT_EQ(RowText(field, 25).substr(4, 30), FitField("HellFire", 30));
  for (int col = 5; col <= 34; ++col) ASSERT_EQ(ReadCell(field, 25, col).attr, Attr(1, 15)) << col;

  // The field shares row 25 with the bottom of the help box. Closing it must blank columns 1 to 44
  // and leave the box from column 45 untouched.
  EXPECT_EQ(Row(25), Repeat(' ', 44) + "\xC8" + Repeat('\xCD', 34) + "\xBC");
  for (int col = 1; col <= 44; ++col) ASSERT_EQ(AttrAt(25, col), Attr(15, 1)) << col;
  EXPECT_FALSE(Shown().cursorVisible);
}

TEST_F(Picker, RenameLeftBlankMakesTheEntryAbsent) {
  // Ctrl-Y empties the field and Up confirms it, as Enter would. The stored name becomes 30 blanks
  // and the entry counts as absent, so the list falls back to "Unknown Item".
  Pick(15, {kCtrlEnter, kCtrlY, kUp, kEsc});
  EXPECT_EQ(db_[15].present, 0);
  EXPECT_EQ(db_[15].name, Repeat(' ', 30));
  EXPECT_EQ(Row(17).substr(4, 38), Entry(15, "Unknown Item"));
}

// A never-named entry (30 zero characters) starts its field blank: confirmed
// as it is, the entry stays unnamed; typed into, it holds what was typed and
// blanks, never a zero character.
TEST_F(Picker, ANeverNamedEntryStartsBlankAndKeepsNoZeroCharacter) {
  const struct {
    const char* what;
    std::vector<KeyCode> typed;
    std::int16_t present;
    std::string name;
  } cases[] = {
      {"confirmed with Down", {kDown}, 0, Repeat(' ', 30)},
      {"confirmed with Enter", {kEnter}, 0, Repeat(' ', 30)},
      {"typed into", {'H', 'y', 'd', 'r', 'a', ' ', '7', '0', kEnter}, -1, FitField("Hydra 70", 30)},
      {"typed after two blanks", {kRight, kRight, 'G', 'u', 'n', kEnter}, -1, FitField("  Gun", 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh entry, because the one before has already replaced the zero
    // characters. Clearing the frames keeps index 1 pointing at this case's field.
    db_[2] = WeaponDbEntry{};
    terminal_.shown.clear();
    std::vector<KeyCode> keys = {kCtrlEnter};
    keys.insert(keys.end(), c.typed.begin(), c.typed.end());
    keys.push_back(kEsc);
    Pick(2, keys);
    EXPECT_EQ(db_[2].present, c.present);
    EXPECT_EQ(db_[2].name, c.name);
    EXPECT_EQ(db_[2].name.find('\0'), std::string::npos);
    const Screen& field = terminal_.shown[1];
    EXPECT_EQ(RowText(field, 25).substr(4, 30), Repeat(' ', 30)) << "the field starts blank";
  }
}


// ---- The mouse ----

InputEvent Press(int row, int col, std::int64_t timeMs = 0) {
  InputEvent e{InputKind::MousePress, 0, row, col};
  e.timeMs = timeMs;
  return e;
}
const InputEvent kWheelUp{InputKind::WheelUp, 0, 10, 10};
const InputEvent kWheelDown{InputKind::WheelDown, 0, 10, 10};

class PickerMouse : public Picker {
 protected:
  // Holds copies of the frames, final screen and state, so the result of a mouse run survives the
  // key run it is compared with.
  struct Outcome {
    std::vector<Screen> shown;
    Screen last;
    PickerState state;
  };
  // Like Pick, but takes events of any kind. The screen and frame list are reset so that two runs
  // start alike; the database and the rest of the state carry over.
  Outcome PickWith(int start, const std::vector<InputEvent>& events) {
    SetColours(console_.screen, 15, 1);
    ClearScreen(console_.screen);
    terminal_.shown.clear();
    state_.currentIndex = static_cast<std::int16_t>(start);
    for (const InputEvent& e : events) terminal_.Push(e);
    PickWeapon(console_, state_, lines_, db_);
    EXPECT_TRUE(terminal_.events.empty()) << "returned before the script ran out";
    return Outcome{terminal_.shown, console_.screen, state_};
  }
  // Compares the whole screen as well as the state. After Esc the index is back at the opening
  // entry, so only the cells can show that a click moved the highlight.
  static void ExpectSame(const Outcome& mouse, const Outcome& keys, const char* what) {
    EXPECT_EQ(mouse.last.cells, keys.last.cells) << what;
    EXPECT_EQ(mouse.state.chosen, keys.state.chosen) << what;
    EXPECT_EQ(mouse.state.chosenCode, keys.state.chosenCode) << what;
    EXPECT_EQ(mouse.state.currentIndex, keys.state.currentIndex) << what;
  }
};

// Starts near the end of the first page, goes to 22 on the second and comes back to 19, so the
// page change is compared frame by frame in both directions.
TEST_F(PickerMouse, TheWheelDrawsWhatUpAndDownDraw) {
  const Outcome wheel = PickWith(20, {kWheelDown, kWheelDown, kWheelUp, kWheelUp, kWheelUp, Key(kEnter)});
  const Outcome keys = PickWith(20, {Key(kDown), Key(kDown), Key(kUp), Key(kUp), Key(kUp), Key(kEnter)});
  ASSERT_EQ(wheel.shown.size(), keys.shown.size());
  for (std::size_t i = 0; i < keys.shown.size(); ++i) EXPECT_EQ(wheel.shown[i].cells, keys.shown[i].cells) << "frame " << i;
  ExpectSame(wheel, keys, "wheel");
  EXPECT_EQ(wheel.state.currentIndex, 19);
}

// Entry k of the page stands on row 2 + k, between the borders in columns 4
// and 43.
TEST_F(PickerMouse, AClickHighlightsAnEntryAndAClickOnTheHighlightedOneChoosesIt) {
  struct Case {
    const char* name;
    int start;
    std::vector<InputEvent> mouse;
    std::vector<InputEvent> keys;
  };
  // Each mouse script is paired with keys that reach the same entry. A press on row 10 is entry 8,
  // reached by Right to 14 and six Ups; row 3 of the second page is entry 22, eight Ups from 30.
  // Presses 5000 ms apart still choose, so the second click need not be quick. Columns 5 and 42
  // test the edges of the clickable row.
  const Case cases[] = {
      {"a click highlights", 1, {Press(7, 20), Key(kEsc)}, {Key(kDown), Key(kDown), Key(kDown), Key(kDown), Key(kEsc)}},
      {"a click on the highlighted entry chooses it", 3, {Press(5, 5)}, {Key(kEnter)}},
      {"click then click again chooses", 1, {Press(7, 42), Press(7, 42, 5000)},
       {Key(kDown), Key(kDown), Key(kDown), Key(kDown), Key(kEnter)}},
      {"a double click chooses", 1, {Press(10, 30, 100), Press(10, 30, 200)},
       {Key(kEnd), Key(kHome), Key(kRight), Key(kUp), Key(kUp), Key(kUp), Key(kUp), Key(kUp), Key(kUp), Key(kEnter)}},
      {"on the second page", 30, {Press(3, 10), Press(3, 10)}, {Key(kPgDn), Key(kUp), Key(kUp), Key(kUp), Key(kUp),
                                                                 Key(kUp), Key(kUp), Key(kUp), Key(kUp), Key(kEnter)}},
      {"the frame, the track, the help box and below the last entry do nothing", 25,
       {Press(2, 10), Press(24, 10), Press(10, 4), Press(10, 43), Press(10, 44), Press(24, 60), Press(15, 10),
        Press(23, 20), Press(1, 1), Key(kEsc)},
       {Key(kEsc)}},
      {"releases and the right button do nothing", 4,
       {InputEvent{InputKind::MouseRelease, 0, 8, 10}, InputEvent{InputKind::MouseRelease, 0, 6, 10}, Key(kEsc)},
       {Key(kEsc)}},
  };
  for (const Case& c : cases) {
    const Outcome mouse = PickWith(c.start, c.mouse);
    const Outcome keys = PickWith(c.start, c.keys);
    ExpectSame(mouse, keys, c.name);
  }
}

TEST_F(PickerMouse, MouseReportsLeaveNoCharacterInTheRenameField) {
  Name(2, "Old");
  state_.currentIndex = 2;
  terminal_.Keys({kCtrlEnter, kCtrlY});
  // Mouse reports arrive in two encodings, both ending in printable characters that would be typed
  // into the field if a report were not consumed whole. The field is emptied beforehand, so any
  // stray character would show beside "New".
  terminal_.Bytes("\x1b[<0;10;25M\x1b[<0;10;25m\x1b[<64;10;25M\x1b[<65;10;25M\x1b[<2;10;25M\x1b[<32;11;25M");
  terminal_.Bytes("\x1b[M 0:\x1b[M#0:\x1b[M`0:\x1b[M\"0:");
  terminal_.Type("New");
  terminal_.Keys({kEnter, kEsc});
  PickWeapon(console_, state_, lines_, db_);
  EXPECT_TRUE(terminal_.events.empty());
  EXPECT_EQ(db_[2].name, FitField("New", 30));
}

}  // namespace
}  // namespace koredit
