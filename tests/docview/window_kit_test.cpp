/*
 * Checks the window kit through a Screen held in memory and a terminal that replays queued input.
 * The tests of opening and closing compare cells, the save area and the open flags directly. Those
 * of the list view open a window first, queue events, run the view until Esc or a click on its top
 * left cell ends it, and then read the screens recorded at each wait. Events must therefore be
 * queued before the view is called, and the recorded frames belong to all runs since they were
 * last cleared.
 */
#include "docview/window_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scripted_terminal.h"

namespace koredit {
namespace {

// Keeps every screen shown at a wait, and whether mouse reports were on then.
struct RecordingTerminal : ScriptedTerminal {
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    // A copy is kept because the same screen is drawn over for the next wait. Frame 0 is the
    // picture before any input, and frame n the one after n events.
    shown.push_back(screen);
    mouseAtWait.push_back(mouseOn);
  }
  void Press(int row, int col) { Push(InputEvent{InputKind::MousePress, 0, row, col}); }
  void Release(int row, int col) { Push(InputEvent{InputKind::MouseRelease, 0, row, col}); }
  std::vector<Screen> shown;
  std::vector<bool> mouseAtWait;
};

// Every cell different, so a misplaced or missing cell shows.
void FillDistinctive(Screen& s) {
  // Characters run from 33 to 122, so the filling never holds the space of a window's inside or
  // the 219 of a thumb. All rows up to the greatest height are filled, not just those in view.
  for (int row = 1; row <= kMostScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      PutCell(s, row, col, Cell{static_cast<std::uint8_t>(33 + (row * 7 + col) % 90), static_cast<std::uint8_t>(row * 16 + col % 16)});
}

// One call of WkOpenWindow. The numbers are signed and 16 bits wide so that values just outside a
// range, such as 0, -1 and 256, can be passed; saveCells is how much of the buffer the call is
// given.
struct OpenCase {
  const char* what;
  std::int16_t left, top, right, bottom, frame, colour, window;
  std::size_t saveCells;
};

class WindowKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WkInit(kit);
    FillDistinctive(screen);
  }
  WindowKit kit;
  Screen screen;
  // Room for the largest window, 80 x 43 = 3440 cells. Tests pass a shorter span where the exact
  // need matters.
  std::vector<std::uint16_t> save = std::vector<std::uint16_t>(80 * 43);
};

TEST_F(WindowKitTest, OpenRejectsBadArgumentsAndDrawsNothing) {
  // Takes number 5 for the "window already open" case below. The copy of the screen comes after
  // it, so that this window's own drawing does not count as a change.
  ASSERT_TRUE(WkOpenWindow(screen, kit, 1, 1, 2, 2, 0, 31, "", save, 5));
  const Screen before = screen;
  std::vector<std::uint16_t> other(80 * 43);

  // Each row departs in one value from a call that would succeed: columns 1 to 10, rows 1 to 5,
  // frame 0, colour 31, window 1. That window needs 10 * 5 = 50 cells, so 49 is one short, while
  // 2000 is enough even for the cases with an edge out of range.
  const OpenCase cases[] = {
      {"left 0", 0, 1, 10, 5, 0, 31, 1, 2000},
      {"right 81", 1, 1, 81, 5, 0, 31, 1, 2000},
      {"left after right", 11, 1, 10, 5, 0, 31, 1, 2000},
      {"top 0", 1, 0, 10, 5, 0, 31, 1, 2000},
      {"bottom 44", 1, 1, 10, 44, 0, 31, 1, 2000},
      {"top below bottom", 1, 6, 10, 5, 0, 31, 1, 2000},
      {"frame 9", 1, 1, 10, 5, 9, 31, 1, 2000},
      {"frame -1", 1, 1, 10, 5, -1, 31, 1, 2000},
      {"colour 256", 1, 1, 10, 5, 0, 256, 1, 2000},
      {"window 0", 1, 1, 10, 5, 0, 31, 0, 2000},
      {"window 33", 1, 1, 10, 5, 0, 31, 33, 2000},
      {"window already open", 1, 1, 10, 5, 0, 31, 5, 2000},
      {"save area one cell short", 1, 1, 10, 5, 0, 31, 1, 49},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WkOpenWindow(screen, kit, c.left, c.top, c.right, c.bottom, c.frame, c.colour, "",
                              std::span(other).first(c.saveCells), c.window));
    EXPECT_EQ(screen.cells, before.cells);
  }
  // Most of the refused calls asked for number 1, so a refusal must not leave it marked as taken.
  EXPECT_FALSE(kit.windows[1].open);

  // The limits themselves are taken.
  EXPECT_TRUE(WkOpenWindow(screen, kit, 1, 1, 80, 43, 8, 31, "", other, 32));
  EXPECT_TRUE(kit.windows[32].open);
}

TEST_F(WindowKitTest, OpenSavesTheCellsUnderItAndClosePutsThemBack) {
  const Screen before = screen;
  // 79 columns * 24 rows = 1896 cells, so the save area fits exactly.
  ASSERT_TRUE(WkOpenWindow(screen, kit, 1, 1, 79, 24, 0, 31, "", std::span(save).first(1896), 1));

  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell under = ReadCell(before, row, col);
      if (row <= 24 && col <= 79) {
        ASSERT_EQ(ReadCell(screen, row, col), (Cell{' ', 31})) << row << "," << col;
        // Row by row, the character in the low byte and the colour in the high byte.
        ASSERT_EQ(save[static_cast<std::size_t>((row - 1) * 79 + (col - 1))], under.ch | (under.attr << 8)) << row << "," << col;
      } else {
        ASSERT_EQ(ReadCell(screen, row, col), under) << "outside the window " << row << "," << col;
      }
    }
  }

  // A change made inside the window while it is open must be lost on closing, as the cells come
  // back from the save area.
  PutCell(screen, 10, 10, Cell{'X', 0x4F});
  WkCloseWindow(screen, kit, 1);
  EXPECT_EQ(screen.cells, before.cells);
  EXPECT_FALSE(kit.windows[1].open);

  // Closing again does nothing; the number can be opened again.
  PutCell(screen, 10, 10, Cell{'X', 0x4F});
  WkCloseWindow(screen, kit, 1);
  EXPECT_EQ(ReadCell(screen, 10, 10), (Cell{'X', 0x4F}));
  EXPECT_TRUE(WkOpenWindow(screen, kit, 1, 1, 79, 24, 0, 31, "", save, 1));
}

TEST_F(WindowKitTest, SmallFramedWindowSavesItsOwnRectangleOnly) {
  const Screen before = screen;
  // Columns 10 to 14 and rows 5 to 7 make 5 * 3 = 15 cells, frame included.
  ASSERT_TRUE(WkOpenWindow(screen, kit, 10, 5, 14, 7, 2, 0x1F, "", std::span(save).first(15), 7));
  EXPECT_EQ(RowText(screen, 5).substr(9, 5), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(RowText(screen, 6).substr(9, 5), "\xBA   \xBA");
  EXPECT_EQ(RowText(screen, 7).substr(9, 5), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(ReadCell(screen, 5, 9), ReadCell(before, 5, 9));
  EXPECT_EQ(ReadCell(screen, 8, 10), ReadCell(before, 8, 10));
  const Cell second = ReadCell(before, 6, 10);  // second row's first cell
  // Rows follow each other at the window's width, not the screen's: with 5 columns, the second row
  // starts at index 5.
  EXPECT_EQ(save[5], second.ch | (second.attr << 8));
  WkCloseWindow(screen, kit, 7);
  EXPECT_EQ(screen.cells, before.cells);
}

TEST_F(WindowKitTest, InitFreesEveryWindow) {
  WkOpenWindow(screen, kit, 1, 1, 5, 5, 0, 31, "", save, 3);
  ASSERT_TRUE(kit.windows[3].open);
  WkInit(kit);
  EXPECT_FALSE(kit.windows[3].open);
}

// Runs the list view on window 1, which covers columns 1 to 79, so the scroll bar is in column 79.
// The table has 60 entries, and View's count says how many of them are listed.
class ViewListTest : public WindowKitTest {
 protected:
  // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
  void Open(int bottom = 24) { ASSERT_TRUE(WkOpenWindow(console.screen, kit, 1, 1, 79, bottom, 0, 31, "", save, 1)); }
  bool View(int count) { return WkViewList(console, kit, 1, current, 3, count, table); }
  RecordingTerminal terminal;
  Console console{terminal};
  std::vector<std::string> table = std::vector<std::string>(60);
  int current = 0;
};

// The row of the scroll bar's thumb on a window from row 1, bar in column
// 79; -1 for more than one.
int ThumbRow(const Screen& s) {
  // 0 means no thumb at all. Once a second one is met the result stays -1, since only 0 can turn
  // into a row.
  int found = 0;
  for (int row = 1; row <= kMostScreenRows; ++row)
    if (ReadCell(s, row, 79).ch == 219) found = found == 0 ? row : -1;
  return found;
}

TEST_F(ViewListTest, RejectsAWindowNotOpenAndACountOutsideTheTable) {
  FillDistinctive(console.screen);
  const Screen before = console.screen;
  EXPECT_FALSE(View(10));
  Open();
  const Screen opened = console.screen;
  // Counts of 0 and below are refused, and so is 61, one more than the table holds.
  for (int count : {0, -3, 61}) EXPECT_FALSE(View(count)) << count;
  EXPECT_FALSE(WkViewList(console, kit, 1, current, 16, 10, table));
  EXPECT_EQ(console.screen.cells, opened.cells);
  EXPECT_EQ(terminal.presents, 0);
  // Shows that opening did change the screen, so the comparison with the opened window above has
  // something to prove.
  EXPECT_NE(opened.cells, before.cells);
}

// The window of the README viewer at 80 x 25 (rows 1 to 24) and at 80 x 24
// (rows 1 to 23): the thumb stands 2 + current * (height - 5) / last rows
// below row 1, from the track's first row to its last, never on an arrow
// or below the down arrow.
TEST_F(ViewListTest, ScrollBarCellsAndTheThumbOnItsTrackInEitherHeight) {
  struct Case {
    int bottom;
    std::vector<int> thumbRows;  // at 0, after PgDn, PgDn, End (50), Home
  };
  const Case cases[] = {
      {24, {3, 12, 21, 22, 3}},  // current 0, 24, 48, 50, 0: 2 + c * 19 / 50
      {23, {3, 11, 19, 21, 3}},  // current 0, 23, 46, 50, 0: 2 + c * 18 / 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottom);
    WkInit(kit);
    console.screen = Screen{};
    // Without this the second height would be checked against the first one's frames. Each run
    // ends on Home's entry 0, where the next has to begin.
    terminal.shown.clear();
    Open(c.bottom);
    terminal.Keys({key::kPgDn, key::kPgDn, key::kEnd, key::kHome, key::kEsc});
    EXPECT_TRUE(View(51));
    ASSERT_EQ(terminal.shown.size(), 5u);

    const Screen& first = terminal.shown[0];
    EXPECT_EQ(ReadCell(first, 2, 79), (Cell{24, 48}));
    EXPECT_EQ(ReadCell(first, c.bottom - 1, 79), (Cell{25, 48}));
    EXPECT_EQ(ReadCell(first, 3, 79), (Cell{219, 3}));
    // Starts at row 4 because the thumb covers the track's first row, 3.
    for (int row = 4; row <= c.bottom - 2; ++row) EXPECT_EQ(ReadCell(first, row, 79), (Cell{177, 3})) << row;
    EXPECT_EQ(ReadCell(first, 1, 79), (Cell{' ', 31}));
    EXPECT_EQ(ReadCell(first, c.bottom, 79), (Cell{' ', 31}));
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(ThumbRow(terminal.shown[i]), c.thumbRows[i]) << "frame " << i;
      EXPECT_EQ(ReadCell(terminal.shown[i], c.bottom - 1, 79), (Cell{25, 48})) << "frame " << i;
    }
  }
}

TEST_F(ViewListTest, OneEntryPutsTheThumbOnTheFirstTrackRow) {
  Open();
  terminal.Keys({key::kEnd, key::kEsc});
  // With one entry the last index is 0, which cannot serve as the divisor for the thumb's place;
  // the thumb must still be on row 3, before and after End.
  View(1);
  for (const Screen& s : terminal.shown) EXPECT_EQ(ReadCell(s, 3, 79), (Cell{219, 3}));
  EXPECT_EQ(ReadCell(terminal.shown[1], 24, 79), (Cell{' ', 31}));
}

TEST_F(ViewListTest, StartsOnThePageOfTheCurrentEntry) {
  for (int i = 0; i < 60; ++i) table[static_cast<std::size_t>(i)] = "entry " + std::to_string(i);
  Open();
  // Pages hold 24 entries and start at multiples of 24, so entry 30 is on the page from 24. PgUp
  // goes to 30 - 24 = 6, on the first page, where entry 6 is on row 7.
  current = 30;
  terminal.Keys({key::kPgUp, key::kEsc});
  View(60);
  EXPECT_EQ(RowText(terminal.shown[0], 1).substr(0, 8), "entry 24");
  EXPECT_EQ(RowText(terminal.shown[1], 7).substr(0, 8), "entry 6 ");
  EXPECT_EQ(ThumbRow(terminal.shown[1]), 4);  // current 6: 2 + 6 * 19 / 59 = 3 rows below row 1
}

TEST_F(ViewListTest, LeftClickOnTheTopLeftCellEndsTheListAndOtherClicksDoNothing) {
  // A click counts only when both press and release fall on row 1, column 1. The three misses each
  // break one part of that: both beside it, the release off it, the press elsewhere.
  Open();
  terminal.Press(1, 2);
  terminal.Release(1, 2);  // beside the cell
  terminal.Press(1, 1);
  terminal.Release(2, 1);  // dragged off before release
  terminal.Press(5, 5);
  terminal.Release(1, 1);  // pressed elsewhere
  terminal.Keys({key::kPgDn});
  terminal.Press(1, 1);
  terminal.Release(1, 1);
  View(51);
  // The clicks that missed left the list open, and the PgDn after them took effect.
  ASSERT_EQ(terminal.shown.size(), 9u);
  // Nine events make nine frames. The last still shows entry 24 of 0 to 50: 1 + 2 + 24 * 19 / 50 =
  // 12.
  EXPECT_EQ(ThumbRow(terminal.shown.back()), 12);
  EXPECT_TRUE(terminal.events.empty());
  for (bool on : terminal.mouseAtWait) EXPECT_TRUE(on);
  // Mouse reports are on at each wait and must be off again once the view returns.
  EXPECT_FALSE(terminal.mouseOn);
}

// Each turn of the wheel draws what PgUp or PgDn draws, to the ends of the
// list; the close cell still ends it.
TEST_F(ViewListTest, TheWheelPagesAsPgUpAndPgDn) {
  for (int i = 0; i < 60; ++i) table[static_cast<std::size_t>(i)] = "entry " + std::to_string(i);
  // Both runs start from a fresh kit and screen, but current is not set back: the four turns up
  // bring the first run to entry 0, where the second must start.
  const auto viewWith = [&](const std::vector<InputEvent>& events) {
    WkInit(kit);
    console.screen = Screen{};
    terminal.shown.clear();
    Open();
    for (const InputEvent& e : events) terminal.Push(e);
    terminal.Press(1, 1);
    terminal.Release(1, 1);
    EXPECT_TRUE(View(60));
    EXPECT_TRUE(terminal.events.empty());
    return terminal.shown;
  };
  const InputEvent up{InputKind::WheelUp, 0, 12, 40};
  const InputEvent down{InputKind::WheelDown, 0, 12, 40};
  const InputEvent pgUp{InputKind::Key, key::kPgUp, 0, 0};
  const InputEvent pgDn{InputKind::Key, key::kPgDn, 0, 0};
  // Four steps each way go past both ends: down over 24, 48, 59 and 59 again, then up over 35, 11,
  // 0 and 0 again. Frame 3 is thus on the page from 48, and frame 8 back on the first.
  const std::vector<Screen> wheel = viewWith({down, down, down, down, up, up, up, up});
  const std::vector<Screen> keys = viewWith({pgDn, pgDn, pgDn, pgDn, pgUp, pgUp, pgUp, pgUp});
  ASSERT_EQ(wheel.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(wheel[i].cells, keys[i].cells) << "frame " << i;
  EXPECT_EQ(RowText(wheel[3], 1).substr(0, 8), "entry 48");  // the last page
  EXPECT_EQ(RowText(wheel[8], 1).substr(0, 8), "entry 0 ");
}

}  // namespace
}  // namespace koredit
