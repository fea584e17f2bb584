/*
 * Checks the rules that the entries of kScreenLayouts must keep, and how LayoutFor picks among
 * them. The tests loop over the table and mostly compare positions with each other instead of with
 * fixed numbers, so an added layout is checked without new code. Order and bounds are tested
 * together by handing Increasing a list of positions with 0 in front and the screen size plus 1
 * behind.
 */
#include "tui/screen_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koredit {
namespace {

std::string SizeName(const ScreenLayout& layout) {
  return std::to_string(layout.size.cols) + " x " + std::to_string(layout.size.rows);
}

// Strict: equal neighbours fail, while an empty or one-element list passes. Where two rows may
// coincide, callers add 1 to the later one: a < b + 1 means a <= b.
bool Increasing(const std::vector<int>& values) {
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i - 1] >= values[i]) return false;
  return true;
}

// Edges count from 1 and are inclusive, so a rectangle of one cell passes and one with its edges
// swapped fails.
bool OnScreen(const CellRect& r, ScreenSize size) {
  return r.top >= 1 && r.left >= 1 && r.top <= r.bottom && r.left <= r.right && r.bottom <= size.rows &&
         r.right <= size.cols;
}

TEST(ScreenLayouts, EachSizeGetsTheLargestLayoutThatFits) {
  for (std::size_t i = 1; i < kScreenLayouts.size(); ++i) {
    EXPECT_LT(kScreenLayouts[i - 1].size.rows, kScreenLayouts[i].size.rows) << "the smallest first";
  }
  for (const ScreenLayout& layout : kScreenLayouts) {
    // Compares addresses: LayoutFor must return a reference into the table, not to an equal copy.
    EXPECT_EQ(&LayoutFor(layout.size), &layout) << SizeName(layout);
    EXPECT_EQ(&LayoutFor({layout.size.cols + 40, layout.size.rows}), &layout) << SizeName(layout) << ", wider";
  }
  EXPECT_EQ(&LayoutFor({200, 60}), &kScreenLayouts.back());
  EXPECT_EQ(&LayoutFor({40, 10}), &kScreenLayouts.front()) << "too small for any: the smallest";
}

TEST(ScreenLayouts, TheMenuLinesStandInOrderAboveTheNoteRow) {
  for (const ScreenLayout& layout : kScreenLayouts) {
    const MenuLayout& m = layout.menu;
    // The firstChoiceRow + 4 entry keeps five rows, the first choice's and four more, clear above
    // the middle rule.
    EXPECT_TRUE(Increasing({0, m.titleRow, m.creditRow, m.upperRuleRow, m.firstChoiceRow, m.firstChoiceRow + 4,
                            m.middleRuleRow, m.promptRow, m.lowerRuleRow, m.noteRow, layout.size.rows + 1}))
        << SizeName(layout);
    // The added ones let noteRow equal noteLastRow and the count stand on the bottom row, but the
    // file field must lie at least two rows below its keys.
    EXPECT_TRUE(Increasing({m.lowerRuleRow, m.noteRow, m.noteLastRow + 1, m.loadoutFileKeysRow + 1,
                            m.loadoutFileRow, m.loadoutFileLastRow + 1, m.unsavedCountRow + 1,
                            layout.size.rows + 2}))
        << SizeName(layout) << ": the rows of notes, the loadout files' keys, their field and notes, the count";
  }
}

TEST(ScreenLayouts, TheEditorsRowsAndColumnsStandInOrderOnTheScreen) {
  for (const ScreenLayout& layout : kScreenLayouts) {
    SCOPED_TRACE(SizeName(layout));
    const EditorLayout& e = layout.editor;
    EXPECT_TRUE(Increasing({0, e.titleRow, e.titleRuleRow, e.headingRow, e.headingRuleRow, e.firstSlotRow}));
    // SlotRowAt must undo SlotScreenRow.
    for (int k : {1, 9, 13}) EXPECT_EQ(e.SlotRowAt(e.SlotScreenRow(k)), k);
    EXPECT_EQ(e.SlotRowAt(e.headingRuleRow), 0) << "the rule above row 1 holds no slot";
    EXPECT_EQ(e.HelpBlockRow(9), e.SlotScreenRow(9) + 1);

    const EditorColumns& c = e.columns;
    EXPECT_TRUE(Increasing({0, c.number, c.leftBar, c.code, c.rounds, c.shotsHeading, c.shots, c.rightBar,
                            c.description, layout.size.cols + 1}));

    EXPECT_TRUE(Increasing({e.firstSlotRow, e.clearFromRow, e.numberPromptRow + 1, layout.size.rows + 1}))
        << "R and S ask on a row they blank first";
    EXPECT_TRUE(Increasing({e.firstSlotRow, e.codePromptRow, layout.size.rows + 1}));
    // Rows HelpBlockRow(13) to HelpBlockRow(13) + 4 stay free of the code prompt, whose first row
    // may also be its last.
    EXPECT_TRUE(Increasing({e.HelpBlockRow(13) + 4, e.codePromptFirstRow, e.codePromptRow + 1}))
        << "F10's rows lie under the help block of the tallest helicopter";
    EXPECT_LT(e.HelpBlockRow(9) + 6, e.codePromptFirstRow) << "and under the Apache's, with its note";
  }
}

TEST(ScreenLayouts, TheWeaponListPagesTheRowsBetweenItsBordersBesideTheHelpBox) {
  for (const ScreenLayout& layout : kScreenLayouts) {
    SCOPED_TRACE(SizeName(layout));
    const PickerLayout& p = layout.picker;
    // The track stands outside the frame, so the rectangle is widened to its column before the
    // bounds check.
    const CellRect withTrack{p.frame.top, p.frame.left, p.frame.bottom, p.TrackCol()};
    EXPECT_TRUE(OnScreen(withTrack, layout.size));
    EXPECT_GE(p.ListRows(), 1);
    EXPECT_EQ(p.FirstListRow(), p.frame.top + 1);
    // With a frame from row 3 to row 10, the list would start on row 4 and hold 6 rows, 4 to 9.
    EXPECT_EQ(p.FirstListRow() + p.ListRows(), p.frame.bottom) << "the last list row is above the bottom border";

    EXPECT_TRUE(OnScreen(p.helpBox, layout.size));
    EXPECT_GT(p.helpBox.left, p.TrackCol()) << "the help box stands right of the track";
    EXPECT_TRUE(Increasing({p.helpBox.top, p.HelpTextRow(), p.helpBox.bottom}));
    EXPECT_TRUE(Increasing({p.helpBox.left, p.HelpTextCol(), p.helpBox.right}));

    EXPECT_TRUE(Increasing({p.frame.bottom, p.renameRow, layout.size.rows + 1})) << "the rename field is under it";
    // The middle value is the last column blanked for the field, so the blanking may reach the
    // right edge but not pass it.
    EXPECT_TRUE(Increasing({0, p.renameCol, p.renameCol + p.renameClearWidth - 1, layout.size.cols + 1}));
  }
}

TEST(ScreenLayouts, TheViewersWindowHasRoomForItsScrollBar) {
  for (const ScreenLayout& layout : kScreenLayouts) {
    const CellRect& w = layout.viewer.window;
    EXPECT_TRUE(OnScreen(w, layout.size)) << SizeName(layout);
    EXPECT_GE(w.Height(), 4) << SizeName(layout) << ": two arrows and a track row";
  }
}

}  // namespace
}  // namespace koredit
