#include "tui/screen.h"

#include <gtest/gtest.h>

#include "tui/box.h"

namespace koredit {
namespace {

TEST(Screen, TextGoesAtTheCursorInTheCurrentColours) {
  Screen s;
  SetColours(s, 15, 1);
  ClearScreen(s);
  MoveCursor(s, 3, 10);
  SetColours(s, 12, 1);
  WriteText(s, "AB");
  EXPECT_EQ(ReadCell(s, 3, 10), (Cell{'A', Attr(12, 1)}));
  EXPECT_EQ(ReadCell(s, 3, 11), (Cell{'B', Attr(12, 1)}));
  // The cell after the text keeps the colours of the earlier clear: a colour change affects later
  // writes, not cells already there.
  EXPECT_EQ(ReadCell(s, 3, 12), (Cell{' ', Attr(15, 1)}));
  EXPECT_EQ(s.col, 12);
}

TEST(Screen, WritingIntoColumn80DoesNotStartANewRowAndALineBreakMovesOnce) {
  Screen s;
  ClearScreen(s);
  MoveCursor(s, 5, 1);
  WriteText(s, std::string(80, 'x'));
  EXPECT_EQ(s.row, 5);
  // The cursor rests on column 80 with the wrap still pending. Had it wrapped at once, the line
  // break below would move a second time and end on row 7.
  EXPECT_EQ(s.col, 80);
  WriteLine(s);
  EXPECT_EQ(s.row, 6);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(RowText(s, 6), std::string(80, ' '));

  // Without a line break the next character starts the next row.
  MoveCursor(s, 8, 79);
  WriteText(s, "abc");
  EXPECT_EQ(ReadCell(s, 8, 80).ch, 'b');
  EXPECT_EQ(ReadCell(s, 9, 1).ch, 'c');
  EXPECT_EQ(s.row, 9);
  EXPECT_EQ(s.col, 2);
}

TEST(Screen, LineBreakOnRow25ScrollsWithABlankRowInTheCurrentColours) {
  Screen s;
  SetColours(s, 15, 1);
  ClearScreen(s);
  MoveCursor(s, 1, 1);
  WriteText(s, "top");
  MoveCursor(s, 25, 1);
  WriteText(s, "bottom");
  SetColours(s, 0, 3);
  WriteLine(s);
  EXPECT_EQ(RowText(s, 24).substr(0, 6), "bottom");
  EXPECT_EQ(ReadCell(s, 1, 1).ch, ' ');
  // The row scrolled in takes the colours current at the break, 0 on 3, not the 15 on 1 of the
  // clear.
  EXPECT_EQ(ReadCell(s, 25, 1), (Cell{' ', Attr(0, 3)}));
  EXPECT_EQ(s.row, 25);

  // A full row 25 followed by a break scrolls exactly once.
  ClearScreen(s);
  MoveCursor(s, 25, 1);
  WriteText(s, std::string(80, 'z'));
  EXPECT_EQ(RowText(s, 25), std::string(80, 'z'));
  WriteLine(s);
  EXPECT_EQ(RowText(s, 24), std::string(80, 'z'));
  EXPECT_EQ(RowText(s, 25), std::string(80, ' '));
}

TEST(Screen, ClearUsesTheCurrentColoursAndHomesTheCursor) {
  Screen s;
  SetColours(s, 15, 1);
  MoveCursor(s, 10, 10);
  ClearScreen(s);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  // 15 on 1 packs to 0x1F: background in the high four bits, text colour in the low four.
  for (int r = 1; r <= kMostScreenRows; ++r) EXPECT_EQ(ReadCell(s, r, 80), (Cell{' ', 0x1F}));
}

TEST(Screen, OutOfRangeCellsAreClippedAndReadAsBlank) {
  Screen s;
  PutCell(s, 0, 1, Cell{'x', 1});
  PutCell(s, 26, 81, Cell{'x', 1});
  EXPECT_EQ(ReadCell(s, 0, 0), Cell{});
  MoveCursor(s, 99, 99);
  EXPECT_EQ(s.row, 25);
  EXPECT_EQ(s.col, 80);
}

TEST(Box, PickerHelpBoxFillsTheCornerWithoutScrolling) {
  Screen s;
  SetColours(s, 15, 1);
  ClearScreen(s);
  MoveCursor(s, 1, 1);
  WriteText(s, "keep");
  DrawDoubleBox(s, 23, 45, 25, 80);
  // The string counts from 0, so column 45 is index 44. Columns 45 to 80 make 36 cells: two
  // corners and 34 between. Filling row 25, column 80 must not scroll, or "keep" would leave row
  // 1.
  EXPECT_EQ(RowText(s, 23).substr(44), "\xC9" + std::string(34, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(s, 24).substr(44), "\xBA" + std::string(34, ' ') + "\xBA");
  EXPECT_EQ(RowText(s, 25).substr(44), "\xC8" + std::string(34, '\xCD') + "\xBC");
  EXPECT_EQ(RowText(s, 1).substr(0, 4), "keep");
  EXPECT_FALSE(s.cursorVisible);
}

TEST(Box, NarrowAndFlatBoxes) {
  Screen s;
  ClearScreen(s);
  DrawDoubleBox(s, 2, 10, 4, 11);
  EXPECT_EQ(RowText(s, 2).substr(9, 2), "\xC9\xBB");
  EXPECT_EQ(RowText(s, 3).substr(9, 2), "\xBA\xBA");
  EXPECT_EQ(RowText(s, 4).substr(9, 2), "\xC8\xBC");

  ClearScreen(s);
  DrawDoubleBox(s, 6, 1, 6, 4);  // bottom = top: the bottom row overwrites the top
  EXPECT_EQ(RowText(s, 6).substr(0, 4), "\xC8\xCD\xCD\xBC");
}

TEST(Box, CellsOutsideTheScreenAreLeftOut) {
  Screen s;
  ClearScreen(s);
  const Screen before = s;
  DrawDoubleBox(s, 3, 82, 5, 90);  // wholly right of the screen
  DrawDoubleBox(s, 30, 2, 31, 9);  // wholly below it
  EXPECT_EQ(s.cells, before.cells);

  DrawDoubleBox(s, 24, -1, 26, 4);  // sticks out left and below
  // Columns -1 and 0 are cut off with the left corner, so columns 1 to 3 show the edge and column
  // 4 the right corner.
  EXPECT_EQ(RowText(s, 24).substr(0, 6), "\xCD\xCD\xCD\xBB  ");
  EXPECT_EQ(RowText(s, 25).substr(0, 6), "   \xBA  ");
  EXPECT_EQ(RowText(s, 23), std::string(80, ' '));

  ClearScreen(s);
  DrawDoubleBox(s, 0, 78, 2, 83);  // sticks out above and right: no wrap onto the next row
  EXPECT_EQ(RowText(s, 1).substr(76), " \xBA  ");
  EXPECT_EQ(RowText(s, 2).substr(76), " \xC8\xCD\xCD");
  EXPECT_EQ(RowText(s, 3), std::string(80, ' '));
}

// A line that runs on past the last row moves up the rows from scrollTop
// only: a line break there, and text that wraps at column 80; the rows above
// stay, the last row comes blank in the current colours.
TEST(Screen, PastTheLastRowOnlyTheRowsFromScrollTopMoveUp) {
  for (const int top : {1, 20, 25}) {
    SCOPED_TRACE(top);
    Screen s;
    for (int row = 1; row <= 25; ++row) WriteTextAt(s, row, 1, "row " + std::to_string(row));
    s.scrollTop = top;
    SetColours(s, 15, 1);
    MoveCursor(s, 25, 1);
    WriteLine(s, "last");
    WriteText(s, std::string(81, 'w'));
    for (int row = 1; row < top; ++row)
      EXPECT_EQ(RowText(s, row).substr(0, 7), ("row " + std::to_string(row) + "  ").substr(0, 7)) << row;
    if (top <= 23) {
      EXPECT_EQ(RowText(s, 23).substr(0, 4), "last");
      EXPECT_EQ(RowText(s, 24), std::string(80, 'w'));
    }
    EXPECT_EQ(RowText(s, 25), "w" + std::string(79, ' '));
    EXPECT_EQ(ReadCell(s, 25, 80).attr, Attr(15, 1));
    EXPECT_EQ(s.row, 25);
  }
}

}  // namespace
}  // namespace koredit
