/*
 * Checks how the helicopter and cursor row select slots in one table of 40, numbered from 1.
 */
#include "editor/editor_state.h"

#include <gtest/gtest.h>

namespace koredit {
namespace {

TEST(EditorState, TheShownSlotsFollowFromTheHelicopterAndTheCursorRow) {
  struct Case {
    std::int16_t helicopter, cursorRow;
    int first, last, rows, current;
  };
  // The helicopters own consecutive runs of 9, 13, 9 and 9 slots. The current slot is first +
  // cursorRow - 1: helicopter 3 on row 4 gives 23 + 4 - 1 = 26.
  const Case cases[] = {
      {1, 1, 1, 9, 9, 1},      {1, 9, 1, 9, 9, 9},     {2, 1, 10, 22, 13, 10},
      {2, 13, 10, 22, 13, 22}, {3, 4, 23, 31, 9, 26}, {4, 9, 32, 40, 9, 40},
  };
  for (const Case& c : cases) {
    const EditorState state{c.helicopter, c.cursorRow, 1};
    SCOPED_TRACE(testing::Message() << "helicopter " << c.helicopter << " row " << c.cursorRow);
    EXPECT_EQ(ShownSlots(state).first, c.first);
    EXPECT_EQ(ShownSlots(state).last, c.last);
    EXPECT_EQ(RowCount(state), c.rows);
    EXPECT_EQ(CurrentSlot(state), c.current);
    EXPECT_EQ(SlotOfRow(state, 1), c.first);
    EXPECT_EQ(SlotOfRow(state, c.rows), c.last);
  }
}

}  // namespace
}  // namespace koredit
