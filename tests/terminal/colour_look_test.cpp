/*
 * Pins down how a PC attribute byte, foreground in the low four bits and background in the high
 * four, turns into curses colours, a pair number, bold and reverse. The colour mapping is checked
 * first against a fixed table, and the sixteen- and eight-colour tests then use it to work out
 * what they expect. Both sweep all 256 attributes, so a collision or an out-of-range pair shows up
 * with the attribute that caused it.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "terminal/cell_look.h"
#include "tui/screen.h"

namespace koredit {
namespace {

TEST(ColourLook, PcColoursSwapTheRedAndBlueBits) {
  // PC order: black blue green cyan red magenta brown grey, then bright.
  // curses order: black red green yellow blue magenta cyan white.
  constexpr std::array<int, 16> kCurses = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Bits 1 and 4 trade places while 2 and 8 stay: 3 (1+2) becomes 6 (4+2).
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToCursesColour(pc), kCurses[static_cast<std::size_t>(pc)]) << pc;
}

TEST(ColourLook, SixteenColoursGiveEveryAttributeItsOwnPair) {
  std::set<int> pairs;
  for (int attr = 0; attr < 256; ++attr) {
    const int fg = attr & 15;
    const int bg = attr >> 4;
    const CellLook look = LookOfAttr(static_cast<std::uint8_t>(attr), ColourDepth::Sixteen);
    EXPECT_FALSE(look.bold);
    EXPECT_FALSE(look.reverse);
    EXPECT_GE(look.pair, 1) << attr;
    EXPECT_LE(look.pair, 255) << attr;
    EXPECT_EQ(look.pair, look.bg * 16 + look.fg);
    // Attribute 0 would compute to pair 0, so its foreground has to give way and it shares a pair
    // with another attribute.
    if (attr != 0) {
      EXPECT_EQ(look.fg, PcToCursesColour(fg)) << attr;
      EXPECT_EQ(look.bg, PcToCursesColour(bg)) << attr;
      pairs.insert(look.pair);
    }
  }
  EXPECT_EQ(pairs.size(), 255u);
  // Black on black cannot use pair 0 (the terminal's own colours).
  EXPECT_EQ(LookOfAttr(0, ColourDepth::Sixteen).bg, 0);
}

TEST(ColourLook, EightColoursShowBrightForegroundsBoldAndBrightBackgroundsDark) {
  const CellLook normal = LookOfAttr(Attr(15, 1), ColourDepth::Eight);
  EXPECT_EQ(normal.fg, 7);
  EXPECT_EQ(normal.bg, 4);  // curses blue
  EXPECT_TRUE(normal.bold);
  const CellLook highlight = LookOfAttr(Attr(1, 15), ColourDepth::Eight);
  EXPECT_EQ(highlight.fg, 4);
  EXPECT_EQ(highlight.bg, 7);
  EXPECT_FALSE(highlight.bold);
  const CellLook redNote = LookOfAttr(Attr(12, 1), ColourDepth::Eight);
  EXPECT_EQ(redNote.fg, 1);  // curses red
  EXPECT_TRUE(redNote.bold);
  const CellLook arrow = LookOfAttr(Attr(0, 3), ColourDepth::Eight);
  EXPECT_EQ(arrow.fg, 0);
  EXPECT_EQ(arrow.bg, 6);  // curses cyan

  for (int attr = 0; attr < 256; ++attr) {
    const int fg = attr & 15;
    const int bg = attr >> 4;
    const CellLook look = LookOfAttr(static_cast<std::uint8_t>(attr), ColourDepth::Eight);
    EXPECT_GE(look.pair, 1) << attr;
    // Seven is the highest colour on either side: 7 * 8 + 7 = 63.
    EXPECT_LE(look.pair, 63) << attr;
    EXPECT_EQ(look.pair, look.bg * 8 + look.fg);
    EXPECT_EQ(look.bg, PcToCursesColour(bg & 7)) << attr;
    // Text in two different colours never vanishes into its background.
    if (fg != bg) {
      // Blue on bright blue (1 on 9) folds to 4 on 4, so either the foreground must move or bold
      // must tell them apart.
      EXPECT_TRUE(look.fg != look.bg || look.bold) << attr;
    }
  }
}

TEST(ColourLook, WithoutColourTheLighterBackgroundIsReverseVideo) {
  EXPECT_FALSE(LookOfAttr(Attr(15, 1), ColourDepth::None).reverse);
  EXPECT_TRUE(LookOfAttr(Attr(1, 15), ColourDepth::None).reverse);
  EXPECT_TRUE(LookOfAttr(Attr(0, 3), ColourDepth::None).reverse);
  EXPECT_FALSE(LookOfAttr(Attr(3, 0), ColourDepth::None).reverse);
}

}  // namespace
}  // namespace koredit
