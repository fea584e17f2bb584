/*
 * Checks the slot numbering in both directions and the built-in loadouts that a restore brings
 * back. RestoreDefaults only returns a list of changes; the table changes when ApplySlotChanges is
 * given that list.
 */
#include <gtest/gtest.h>

#include "loadout/defaults.h"
#include "loadout/slots.h"

namespace koredit {
namespace {

// The four helicopters' rows cover the forty slots once each, in order.
TEST(Slots, EachSlotIsOneRowOfOneHelicopter) {
  struct Case {
    int slot, helicopter, row;
  };
  // The first and last slot of each helicopter, where an off-by-one would show: the second starts
  // at 10 and has 13 rows, so it ends at 22.
  const Case edges[] = {{1, 1, 1}, {9, 1, 9}, {10, 2, 1}, {22, 2, 13}, {23, 3, 1}, {31, 3, 9}, {32, 4, 1}, {40, 4, 9}};
  for (const Case& c : edges) {
    EXPECT_EQ(HelicopterOfSlot(c.slot), c.helicopter) << c.slot;
    EXPECT_EQ(RowInHelicopter(c.slot), c.row) << c.slot;
    EXPECT_EQ(SlotOfHelicopterRow(c.helicopter, c.row), c.slot) << c.slot;
  }
  int slot = 0;
  for (int h = 1; h <= kHelicopterCount; ++h) {
    EXPECT_EQ(HelicopterSlotCount(h), h == 2 ? 13 : 9) << h;
    // slot runs on across helicopters, so a gap or an overlap between two groups fails at once.
    for (int row = 1; row <= HelicopterSlotCount(h); ++row) EXPECT_EQ(SlotOfHelicopterRow(h, row), ++slot);
  }
  EXPECT_EQ(slot, kSlotCount);
}

TEST(Defaults, RestoreAllGivesTheBuiltInLoadouts) {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  EXPECT_EQ(names[1], "Apache");
  EXPECT_EQ(names[4], "Osprey");

  SlotTable slots{};
  // A marker that no restore of slots 1 to 40 may overwrite.
  slots[0] = LoadoutSlot{1, 2, 3};
  ApplySlotChanges(slots, RestoreDefaults(slots, defaults, 1, 40));
  EXPECT_EQ(slots[1], (LoadoutSlot{4972, 1200, 10}));
  EXPECT_EQ(slots[2], (LoadoutSlot{0, 0, 0}));
  EXPECT_EQ(slots[29], (LoadoutSlot{5280, 4, 1}));  // KOR carries more missiles
  EXPECT_EQ(slots[30], (LoadoutSlot{5236, 8, 1}));
  EXPECT_EQ(slots[40].code, 0);
  EXPECT_EQ(slots[0], (LoadoutSlot{1, 2, 3}));  // element 0 is never touched
}

TEST(Defaults, RestoreOneHelicopterLeavesTheOthersAlone) {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  SlotTable slots{};
  // The same odd value everywhere makes any slot written outside 10 to 22 stand out.
  for (auto& s : slots) s = LoadoutSlot{7, 7, 7};
  const auto range = HelicopterSlotRange(2);
  ApplySlotChanges(slots, RestoreDefaults(slots, defaults, range.first, range.last));
  for (int i = 1; i <= 40; ++i) {
    if (i >= 10 && i <= 22) {
      EXPECT_EQ(slots[i].code, defaults[i].code) << i;
    } else {
      EXPECT_EQ(slots[i], (LoadoutSlot{7, 7, 7})) << i;
    }
  }
}

}  // namespace
}  // namespace koredit
