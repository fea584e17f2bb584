// Where the screen stands in a window of any size, the note of a window too
// small, and what of a screen a backend sends: the same for the terminal
// and the console.
#include "terminal/screen_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/screen_delta.h"

namespace koredit {
namespace {

// An odd spare row or column goes to the far side, because the halving drops the remainder: 30
// rows leave 5 over the 25-row layout, so top is 2, and 81 columns leave 1 over 80, so left is 0.
// One row short of 24 or one column short of 80 and no layout fits, whatever room the other
// direction has.
TEST(ScreenFit, TheLargestLayoutThatFitsStandsCentredOrNoneFits) {
  struct Case {
    int height;
    int width;
    bool fits;
    // Width comes first here, while the window in each case gives its height first.
    ScreenSize size;
    int top;
    int left;
  };
  const std::vector<Case> cases = {
      {25, 80, true, {80, 25}, 0, 0},   {24, 80, true, {80, 24}, 0, 0},  {30, 100, true, {80, 25}, 2, 10},
      {24, 81, true, {80, 24}, 0, 0},   {26, 120, true, {80, 25}, 0, 20}, {23, 80, false, {}, 0, 0},
      {25, 79, false, {}, 0, 0},        {0, 0, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const ScreenPlacement p = PlaceScreen(c.height, c.width);
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(p.fits, c.fits) << name;
    // Size and position carry no promise when nothing fits, so they are left unchecked.
    if (!c.fits) continue;
    EXPECT_EQ(p.size, c.size) << name;
    EXPECT_EQ(p.top, c.top) << name;
    EXPECT_EQ(p.left, c.left) << name;
  }
}

// Supplies a set outlook, so the wording of a note can be tested without any work to keep.
class FixedOutlook final : public BreakKeeper {
 public:
  explicit FixedOutlook(std::string outlook) : outlook_(std::move(outlook)) {}
  std::string Outlook() const override { return outlook_; }
  std::string KeepForBreak() override { return ""; }

 private:
  std::string outlook_;
};

TEST(ScreenFit, TheSizeNoteNamesBothSizesAndWhatABreakWouldKeep) {
  EXPECT_EQ(TooSmallNote(60, 20, nullptr),
            "koredit needs a terminal of 80 x 24; this one is 60 x 20. Make it larger, or press Ctrl+C to quit.");
  FixedOutlook keeper("Ctrl+C keeps your 3 slot changes in kor.exe.unsaved.txt.");
  EXPECT_EQ(TooSmallNote(70, 10, &keeper),
            "koredit needs a terminal of 80 x 24; this one is 70 x 10. Make it larger, or press Ctrl+C to quit. "
            "Ctrl+C keeps your 3 slot changes in kor.exe.unsaved.txt.");
  // The fourth argument replaces the word "terminal" and nothing else in the sentence.
  EXPECT_EQ(TooSmallNote(60, 20, nullptr, "console window"),
            "koredit needs a console window of 80 x 24; this one is 60 x 20. Make it larger, or press Ctrl+C to quit.");
  // An empty outlook must read as no keeper at all, with no blank left at the end.
  FixedOutlook nothing("");
  EXPECT_EQ(TooSmallNote(70, 10, &nothing), TooSmallNote(70, 10, nullptr));
  EXPECT_EQ(BreakNote("Your 3 slot changes are kept in kor.exe.unsaved.txt."),
            "*Break* Your 3 slot changes are kept in kor.exe.unsaved.txt. Hit any key to return to system");
}

// The note in each window too small for a screen, down to 20 x 4 and a
// little below: whole, within the window, naming the size needed and
// Ctrl+C; what a break would keep while there is room for it; the window's
// own size while there is room. Smaller still, it says what it can and ends
// in the cut mark.
TEST(ScreenFit, TheSizeNoteReadsWholeInEveryWindowDownToTwentyByFour) {
  FixedOutlook keeper("Ctrl+C keeps your 3 slot changes in kor.exe.unsaved.txt.");
  using Lines = std::vector<std::string>;
  struct Case {
    int width;
    int height;
    // Being const, it lets the note ask for the outlook but not call KeepForBreak, which is not
    // const.
    const BreakKeeper* keeper;
    Lines lines;  // when given, the note exactly
  };
  // Shorter wordings give way before the outlook does. At 36 x 4 the long wording with the outlook
  // would wrap to five rows, so "80x24" without blanks is used. At 20 x 4 even the shortest
  // wording needs five rows with the outlook, so the outlook goes, and the fuller wording returns
  // in the room left.
  const Case cases[] = {
      {79, 24, &keeper,
       {"koredit needs a terminal of 80 x 24; this one is 79 x 24. Make it larger, or", "press Ctrl+C to quit. "
        "Ctrl+C keeps your 3 slot changes in kor.exe.unsaved.txt."}},
      {80, 23, nullptr, {}},
      {60, 20, &keeper, {}},
      {40, 10, &keeper, {}},
      {40, 4, &keeper,
       {"koredit needs a terminal of 80 x 24;", "this one is 40 x 4. Make it larger, or",
        "press Ctrl+C to quit. Ctrl+C keeps your", "3 slot changes in kor.exe.unsaved.txt."}},
      {36, 4, &keeper,
       {"koredit needs 80x24; this is 36x4.", "Make it larger, or press Ctrl+C to", "quit. Ctrl+C keeps your 3 slot",
        "changes in kor.exe.unsaved.txt."}},
      {30, 4, &keeper,
       {"Needs 80x24; this is 30x4.", "Ctrl+C quits. Ctrl+C keeps", "your 3 slot changes in", "kor.exe.unsaved.txt."}},
      {25, 6, nullptr, {}},
      {20, 5, &keeper, {}},
      {20, 4, &keeper, {"koredit needs 80x24;", "this is 20x4. Make", "it larger, or press", "Ctrl+C to quit."}},
      {20, 4, nullptr, {"koredit needs 80x24;", "this is 20x4. Make", "it larger, or press", "Ctrl+C to quit."}},
      {16, 4, nullptr, {"Needs 80x24;", "this is 16x4.", "Ctrl+C quits."}},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height) + (c.keeper ? ", changes" : "");
    const Lines lines = TooSmallNoteLines(c.width, c.height, c.keeper);
    // Cases without exact lines are still held to the general checks below.
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines) << name;
    }
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_LE(lines.size(), static_cast<std::size_t>(c.height)) << name;
    // Joining the rows with blanks undoes the wrapping, so a phrase split over two rows, as
    // "Ctrl+C keeps" and "your 3 slot changes in" are at 30 x 4, is still found.
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(c.width)) << name << ": " << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_TRUE(joined.find("80 x 24") != std::string::npos || joined.find("80x24") != std::string::npos)
        << name << ": " << joined;
    EXPECT_NE(joined.find("Ctrl+C"), std::string::npos) << name << ": " << joined;
    EXPECT_EQ(joined.find("..."), std::string::npos) << name << ": " << joined;
    // The bound of 120 cells is met exactly by 30 x 4. The 20 x 5 and 20 x 4 windows, with 100 and
    // 80, may leave the outlook out.
    if (c.width * c.height >= 120 && c.keeper != nullptr) {
      EXPECT_NE(joined.find("Ctrl+C keeps your 3 slot changes"), std::string::npos) << name << ": " << joined;
    }
  }
  // "Needs 80x24" is 11 characters, one too many for the row, so it breaks at the blank; the cut
  // mark counts towards the width.
  EXPECT_EQ(TooSmallNoteLines(10, 2, nullptr), (Lines{"Needs", "80x24...."}));
  EXPECT_TRUE(TooSmallNoteLines(10, 0, nullptr).empty());
}

// The break's note at the size note: whole while the window holds it, then
// without "*Break*", then with the key in fewer words; where the work went
// is said first, as far as the window goes.
TEST(ScreenFit, TheBreaksNoteSaysWhereTheWorkWentInTheWindowThereIs) {
  using Lines = std::vector<std::string>;
  const std::string kept = "Your 3 slot changes are kept in kor.exe.unsaved.txt.";
  EXPECT_EQ(BreakNoteLines(kept, 70, 20),
            (Lines{"*Break* Your 3 slot changes are kept in kor.exe.unsaved.txt. Hit any", "key to return to system"}));
  // With "*Break*" in front the text would take four rows of 30, one more than there are.
  EXPECT_EQ(BreakNoteLines(kept, 30, 3),
            (Lines{"Your 3 slot changes are kept", "in kor.exe.unsaved.txt. Hit", "any key to return to system"}));
  // "Hit any key to return to system" is 31 characters and would need two rows of 20, five in all,
  // so the short form takes the last row.
  EXPECT_EQ(BreakNoteLines(kept, 20, 4),
            (Lines{"Your 3 slot changes", "are kept in", "kor.exe.unsaved.txt.", "Hit any key."}));
  // With two rows there is no room for the key at all.
  EXPECT_EQ(BreakNoteLines(kept, 20, 2), (Lines{"Your 3 slot changes", "are kept in..."}));
  const std::string far = "Your 3 slot changes are kept in /home/player/games/kor/kor.exe.unsaved.txt.";
  // A path wider than the window cannot break at a blank, so it is cut to 17 characters and the
  // mark, exactly 20, and the last row stays free for the key.
  EXPECT_EQ(BreakNoteLines(far, 20, 4), (Lines{"Your 3 slot changes", "are kept in", "/home/player/game...", "Hit any key."}));
}

TEST(ScreenDelta, OnlyTheRowsThatChangedGoOutInRunsOfAdjacentRows) {
  Screen shown;
  Screen next = shown;
  EXPECT_TRUE(ChangedRowRuns(next, &shown.cells).empty());
  // With no earlier cells to compare, every row goes out; runs count rows from 1 and include both
  // ends.
  EXPECT_EQ(ChangedRowRuns(next, nullptr), (std::vector<RowRun>{{1, 25}}));

  PutCell(next, 3, 80, Cell{'x', Attr(7, 0)});
  PutCell(next, 4, 1, Cell{' ', Attr(0, 7)});  // the colour alone
  PutCell(next, 7, 40, Cell{'y', Attr(7, 0)});
  PutCell(next, 25, 1, Cell{'z', Attr(7, 0)});
  // Rows 3 and 4 join into one run although their changed cells lie at opposite edges: only the
  // row numbers matter.
  EXPECT_EQ(ChangedRowRuns(next, &shown.cells), (std::vector<RowRun>{{3, 4}, {7, 7}, {25, 25}}));

  // A cursor move alone changes no row.
  Screen moved = next;
  // The comparison is given only the earlier cells, so a backend has to follow the cursor
  // separately.
  MoveCursor(moved, 10, 10);
  ShowCursor(moved, true);
  EXPECT_TRUE(ChangedRowRuns(moved, &next.cells).empty());
}

TEST(ScreenDelta, TheRowsBelowA24RowScreenAreNeverSent) {
  Screen shown;
  SetScreenRows(shown, 24);
  Screen next = shown;
  EXPECT_EQ(ChangedRowRuns(next, nullptr), (std::vector<RowRun>{{1, 24}}));
  // Cells are stored row by row from index 0, so this is the first cell of row 25, written
  // directly, past the 24 rows in use.
  next.cells[24 * kScreenCols] = Cell{'z', Attr(7, 0)};
  EXPECT_TRUE(ChangedRowRuns(next, &shown.cells).empty());
}

TEST(ScreenDelta, TheCursorIsHiddenABlockForTheInsertShapeOrAnUnderline) {
  Screen s;
  ShowCursor(s, false);
  EXPECT_EQ(CursorLookOf(s), CursorLook::Hidden);
  ShowCursor(s, true);
  // The shape is a first and last scan line. Starting at 4 or above gives the block, and starting
  // at 5 or 6 the underline, with 7 as the last line each time.
  SetCursorShape(s, 6, 7);
  EXPECT_EQ(CursorLookOf(s), CursorLook::Underline);
  SetCursorShape(s, 0, 7);
  EXPECT_EQ(CursorLookOf(s), CursorLook::Block);
  SetCursorShape(s, 4, 7);
  EXPECT_EQ(CursorLookOf(s), CursorLook::Block);
  SetCursorShape(s, 5, 7);
  EXPECT_EQ(CursorLookOf(s), CursorLook::Underline);
}

}  // namespace
}  // namespace koredit
