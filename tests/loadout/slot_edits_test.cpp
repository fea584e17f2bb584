/*
 * Checks that lists of slot changes can be applied, undone and worked out from two tables. A
 * change holds the slot number, the record before and the record after, so one list serves both
 * directions.
 */
#include "loadout/slot_edits.h"

#include <gtest/gtest.h>

#include "loadout/defaults.h"

namespace koredit {
namespace {

// Gives each slot its own record: slot 5 holds 4581, -5 and 5. Element 0 stays empty.
SlotTable Numbered() {
  SlotTable t{};
  for (int i = 1; i <= kSlotCount; ++i)
    t[static_cast<std::size_t>(i)] = LoadoutSlot{static_cast<std::int16_t>(4576 + i), static_cast<std::int16_t>(-i), static_cast<std::uint8_t>(i)};
  return t;
}

TEST(SlotEdits, AChangeListAppliedAndRevertedGivesTheTableBack) {
  const SlotTable start = Numbered();
  SlotTable t = start;
  // Slot 7 changed twice in one list: reverting must undo the second first.
  const SlotChanges changes = {
      {7, t[7], LoadoutSlot{1, 2, 3}},
      {40, t[40], LoadoutSlot{}},
      {7, LoadoutSlot{1, 2, 3}, LoadoutSlot{-32768, 32767, 255}},
  };
  ApplySlotChanges(t, changes);
  EXPECT_EQ(t[7], (LoadoutSlot{-32768, 32767, 255}));
  EXPECT_EQ(t[40], LoadoutSlot{});
  EXPECT_EQ(t[0], LoadoutSlot{});
  // The diff compares end states, so slot 7 counts once despite its two changes.
  EXPECT_EQ(DiffSlotTables(start, t).size(), 2u);
  // Going backwards, slot 7 returns to 1, 2, 3 and then to 4583, -7, 7. Going forwards would leave
  // it at 1, 2, 3.
  RevertSlotChanges(t, changes);
  EXPECT_EQ(t, start);
}

TEST(SlotEdits, TheDiffOfTwoTablesTurnsOneIntoTheOther) {
  const SlotTable from = Numbered();
  SlotTable to = from;
  to[1].shots = 0;
  to[22] = LoadoutSlot{};
  to[40].code = 8932;
  const SlotChanges diff = DiffSlotTables(from, to);
  ASSERT_EQ(diff.size(), 3u);
  EXPECT_EQ(diff[0], (SlotChange{1, from[1], to[1]}));
  EXPECT_EQ(diff[1].slot, 22);
  EXPECT_EQ(diff[2].slot, 40);
  SlotTable t = from;
  ApplySlotChanges(t, diff);
  EXPECT_EQ(t, to);
  EXPECT_TRUE(DiffSlotTables(to, to).empty());
}

TEST(SlotEdits, ChangingASlotToWhatItHoldsIsNoChange) {
  const SlotTable t = Numbered();
  EXPECT_TRUE(ChangeOneSlot(t, 5, t[5]).empty());
  EXPECT_EQ(ChangeOneSlot(t, 5, LoadoutSlot{}), (SlotChanges{{5, t[5], LoadoutSlot{}}}));
}

}  // namespace
}  // namespace koredit
