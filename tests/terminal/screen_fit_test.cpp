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

TEST(ScreenFit, TheLargestLayoutThatFitsStandsCentredOrNoneFits) {
  struct Case {
    int height;
    int width;
    bool fits;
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
    if (!c.fits) continue;
    EXPECT_EQ(p.size, c.size) << name;
    EXPECT_EQ(p.top, c.top) << name;
    EXPECT_EQ(p.left, c.left) << name;
  }
}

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
  EXPECT_EQ(TooSmallNote(60, 20, nullptr, "console window"),
            "koredit needs a console window of 80 x 24; this one is 60 x 20. Make it larger, or press Ctrl+C to quit.");
  FixedOutlook nothing("");
  EXPECT_EQ(TooSmallNote(70, 10, &nothing), TooSmallNote(70, 10, nullptr));
  EXPECT_EQ(BreakNote("Your 3 slot changes are kept in kor.exe.unsaved.txt."),
            "*Break* Your 3 slot changes are kept in kor.exe.unsaved.txt. Hit any key to return to system");
}

TEST(ScreenFit, ANoteBreaksAtSpacesWithinTheWidthAndStopsAtTheHeight) {
  EXPECT_EQ(WrapNote("koredit needs a terminal of 80 x 24", 12, 10),
            (std::vector<std::string>{"koredit", "needs a", "terminal of", "80 x 24"}));
  EXPECT_EQ(WrapNote("one two three", 40, 10), (std::vector<std::string>{"one two three"}));
  // A word longer than the width is cut where the width ends.
  EXPECT_EQ(WrapNote("abcdefghij kl", 4, 10), (std::vector<std::string>{"abcd", "efgh", "ij", "kl"}));
  EXPECT_EQ(WrapNote("aa bb cc dd", 2, 2), (std::vector<std::string>{"aa", "bb"}));
  EXPECT_TRUE(WrapNote("anything", 0, 0).empty());
}

TEST(ScreenDelta, OnlyTheRowsThatChangedGoOutInRunsOfAdjacentRows) {
  Screen shown;
  Screen next = shown;
  EXPECT_TRUE(ChangedRowRuns(next, &shown.cells).empty());
  EXPECT_EQ(ChangedRowRuns(next, nullptr), (std::vector<RowRun>{{1, 25}}));

  PutCell(next, 3, 80, Cell{'x', Attr(7, 0)});
  PutCell(next, 4, 1, Cell{' ', Attr(0, 7)});  // the colour alone
  PutCell(next, 7, 40, Cell{'y', Attr(7, 0)});
  PutCell(next, 25, 1, Cell{'z', Attr(7, 0)});
  EXPECT_EQ(ChangedRowRuns(next, &shown.cells), (std::vector<RowRun>{{3, 4}, {7, 7}, {25, 25}}));

  // A cursor move alone changes no row.
  Screen moved = next;
  MoveCursor(moved, 10, 10);
  ShowCursor(moved, true);
  EXPECT_TRUE(ChangedRowRuns(moved, &next.cells).empty());
}

TEST(ScreenDelta, TheRowsBelowA24RowScreenAreNeverSent) {
  Screen shown;
  SetScreenRows(shown, 24);
  Screen next = shown;
  EXPECT_EQ(ChangedRowRuns(next, nullptr), (std::vector<RowRun>{{1, 24}}));
  next.cells[24 * kScreenCols] = Cell{'z', Attr(7, 0)};
  EXPECT_TRUE(ChangedRowRuns(next, &shown.cells).empty());
}

TEST(ScreenDelta, TheCursorIsHiddenABlockForTheInsertShapeOrAnUnderline) {
  Screen s;
  ShowCursor(s, false);
  EXPECT_EQ(CursorLookOf(s), CursorLook::Hidden);
  ShowCursor(s, true);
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
