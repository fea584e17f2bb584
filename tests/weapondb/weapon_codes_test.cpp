#include <gtest/gtest.h>

#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

TEST(WeaponCodes, CodeOfIndexIsOnTheGridIn16Bits) {
  EXPECT_EQ(WeaponCodeOf(1), 4576);
  EXPECT_EQ(WeaponCodeOf(15), 5192);
  EXPECT_EQ(WeaponCodeOf(32), 5940);
  EXPECT_EQ(WeaponCodeOf(100), 8932);
  EXPECT_EQ(WeaponCodeOf(0), 4532);
  // 999 * 44 = 43956 wraps to -21580 before 4576 is added.
  EXPECT_EQ(WeaponCodeOf(1000), -17004);
}

TEST(WeaponCodes, IndexOfCodeRoundsToNearestWithTiesToEven) {
  struct Case {
    int code;
    int index;
  };
  const Case cases[] = {
      // on the grid
      {4532, 0}, {4576, 1}, {5192, 15}, {5940, 32}, {8932, 100},
      // exactly halfway: the even neighbour
      {4554, 0}, {4510, 0}, {4598, 2}, {4642, 2}, {4686, 4}, {5170, 14}, {5214, 16}, {8954, 100},
      // off the grid
      {4509, -1}, {5200, 15}, {5215, 16}, {8955, 101}, {0, -103}, {32767, 642},
      // the lowest code the 16-bit steps carry, and below it without overflow
      {-28192, -744}, {-28193, -744}, {-32768, -848},
  };
  for (const Case& c : cases) EXPECT_EQ(WeaponIndexOf(c.code), c.index) << "code " << c.code;
}

TEST(WeaponCodes, EveryGridCodeGivesBackItsIndex) {
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(WeaponIndexOf(WeaponCodeOf(i)), i);
}

}  // namespace
}  // namespace koredit
