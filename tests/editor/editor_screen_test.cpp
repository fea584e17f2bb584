/*
 * Draws the loadout editor's screen into an in-memory Screen and checks it cell by cell, text and
 * colours apart. The fixture first fills the tables with the default loadouts and a few weapon
 * names; a test may then overwrite slots, and Draw paints the editor and its row marker over them.
 * ExpectScreen compares the text of the whole screen with rows spelt in plain characters, while
 * colours are read cell by cell with ReadCell. The last two tests call the count and weapon-name
 * helpers directly, without the fixture.
 */
#include "editor/editor_screen.h"

#include "tests/editor/editor_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"

namespace koredit {
namespace {

// Expected rows are written with stand-ins for the line characters:
// | for 179, ~ for 196, { and } for 174 and 175, * for 254.
std::string Glyphs(std::string_view plain) {
  std::string out;
  for (char c : plain) {
    switch (c) {
      case '|':
        out += '\xB3';
        break;
      case '~':
        out += '\xC4';
        break;
      case '{':
        out += '\xAE';
        break;
      case '}':
        out += '\xAF';
        break;
      case '*':
        out += '\xFE';
        break;
      default:
        out += c;
    }
  }
  // Pads a short row with blanks to the full width, so an expected row also demands that nothing
  // stands to the right of its text. A longer row would be cut without notice.
  out.resize(kScreenCols, ' ');
  return out;
}

// Holds the line character itself. Glyphs passes it through unchanged, so these rows can be mixed
// with the plainly spelt ones.
const std::string kRule(80, '\xC4');
const std::vector<std::string> kHeader = {
    std::string(80, '\xF0'),
    "     Gun Type #  [R]ounds    [S]hots@Fire  |Gun Description",
    kRule,
};
const std::vector<std::string> kHelp = {
    kRule,
    "Up/Down/Home/End=Move * Left/Right=Decrease/Increase Weapon  * -/+ =Helicopter",
    "F1=Make All Shots = 0 * F2=Default Helicopter                * F10=Edit Manually",
    "[Enter] Bring up DB   * [Insert] Bring up DB at Current Item * R/S=Edit Other",
    kRule,
};

// Foreground first, then background: 15 on 1. The marker is the same pair swapped, Attr(1, 15).
constexpr std::uint8_t kNormalAttr = Attr(15, 1);

// Row 1: the helicopter, and at its right end the keys of the loadout files.
std::string Title(std::string helicopter) {
  // The key text is 27 characters long, so it has to start after column 53 to end at column 80. A
  // longer helicopter name would be cut here.
  helicopter.resize(53, ' ');
  return helicopter + "W/L=Write/Load Loadout File";
}

// Each test gets a new fixture, so slots overwritten in one test are back at their defaults in the
// next.
class EditorScreen : public ::testing::Test {
 protected:
  EditorScreen() {
    LoadDefaults(tables_.names, tables_.defaults);
    // LoadDefaults must run first, because the slots are filled from the default table.
    // RestoreDefaults returns the changes for slots 1 to kSlotCount, and ApplySlotChanges writes
    // them into the table.
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
    // Some weapons in the default loadouts, such as 2, 4, 11 and 16, are left without a name on
    // purpose of the expected rows: they must show as "- Unknown Item - [16]" and the like. Entry
    // 100 serves the test of the highest named index.
    const std::pair<int, const char*> named[] = {{1, "7.62 mm Gun (Black Hawk)"},
                                                 {10, "30 mm Chain Gun (Apache)"},
                                                 {13, "FFAR"},
                                                 {14, "TOW"},
                                                 {15, "HellFire"},
                                                 {17, "Side Winder"},
                                                 {100, "Last Entry"}};
    for (const auto& [index, name] : named)
      tables_.db[static_cast<std::size_t>(index)] = WeaponDbEntry{-1, FitField(name, 30)};
    // Starts in colours other than the editor's, so the 15 on 1 found afterwards must come from
    // the drawing itself.
    SetColours(screen_, 7, 0);
  }

  void Draw(int helicopter) {
    // Only the helicopter is set. The cursor row stays as the state has it, which in a new fixture
    // puts the marker on weapon row 1, screen row 5.
    tables_.state.helicopter = static_cast<std::int16_t>(helicopter);
    DrawEditorScreen(screen_, tables_.view);
    // The marker recolours a number that is already on the screen, so it comes after the full
    // drawing.
    DrawCursorMarker(screen_, tables_.state);
  }

  // rows from row 1 on; the rest of the screen must be blank.
  void ExpectScreen(const std::vector<std::string>& rows) {
    // Goes on past the last expected row, so leftovers below the help block fail too. Screen rows
    // count from 1 and the vector from 0, hence the row - 1.
    for (int row = 1; row <= kMostScreenRows; ++row) {
      const std::string expected =
          row <= static_cast<int>(rows.size()) ? Glyphs(rows[static_cast<std::size_t>(row - 1)]) : std::string(80, ' ');
      EXPECT_EQ(RowText(screen_, row), expected) << "row " << row;
    }
  }

  // Puts a screen together from blocks in their order from top to bottom. A block's position
  // follows from the lengths of those before it: the title and the header take rows 1 to 4, so
  // weapon rows start at 5.
  static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }

  // The view inside refers to the tables beside it, so a test can change a slot and draw again
  // without building the view anew.
  TestEditorTables tables_;
  Screen screen_;
};

TEST_F(EditorScreen, ApacheWithItsRedNote) {
  // Nine weapon rows fill 5 to 13, the note takes 14 and 15, and the help block ends on row 20.
  Draw(1);
  ExpectScreen(Join({
      {Title("Helicopter:[1] Apache")},
      kHeader,
      {
          " 1  |4972        1200            10        |30 mm Chain Gun (Apache)",
          " 2  | -           -              -         |{{{~~~ Null Item [Don't Edit] ~~~}}}",
          " 3  |5192         8              1         |HellFire",
          " 4  |5148         8              1         |TOW",
          " 5  |5104         38             2         |FFAR",
          " 6  | -           -              -         |{{{~~~ Null Item [Don't Edit] ~~~}}}",
          " 7  |5280         2              1         |Side Winder",
          " 8  |5236         4              1         |- Unknown Item - [16]",
          " 9  | -           -              -         |{{{~~~ Null Item [Don't Edit] ~~~}}}",
      },
      {std::string(80, '\x8C'), "                 Second Set of Weapons Will be Duplicated on Apache"},
      kHelp,
  }));

  // The null item, the red note, the marker; everything else in 15 on 1.
  for (int col = 45; col <= 80; ++col) EXPECT_EQ(ReadCell(screen_, 6, col).attr, Attr(8, 1)) << col;
  // Column 44 is the separator. The grey covers the description alone, columns 45 to 80, and must
  // not spill to its left.
  EXPECT_EQ(ReadCell(screen_, 6, 44).attr, kNormalAttr);
  // The note is coloured over its whole width, including the blanks in front of its text on row
  // 15, and the normal colour is back on row 16.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(ReadCell(screen_, 14, col).attr, Attr(12, 1)) << col;
  EXPECT_EQ(ReadCell(screen_, 15, 1).attr, Attr(12, 1));
  EXPECT_EQ(ReadCell(screen_, 15, 18).attr, Attr(12, 1));
  EXPECT_EQ(ReadCell(screen_, 16, 1).attr, kNormalAttr);
  // The marker covers the number with one blank on each side: three columns for " 1 ", with column
  // 4 left normal.
  for (int col = 1; col <= 3; ++col) EXPECT_EQ(ReadCell(screen_, 5, col).attr, Attr(1, 15)) << col;
  EXPECT_EQ(ReadCell(screen_, 5, 4).attr, kNormalAttr);
  EXPECT_EQ(ReadCell(screen_, 5, 6).attr, kNormalAttr);
  EXPECT_EQ(ReadCell(screen_, 5, 45).attr, kNormalAttr);
  EXPECT_EQ(ReadCell(screen_, 6, 2).attr, kNormalAttr);
  EXPECT_EQ(ReadCell(screen_, 25, 80).attr, kNormalAttr);
  // Drawing has to leave the normal colours set, since text written next takes over whatever is
  // current.
  EXPECT_EQ(CurrentAttr(screen_), kNormalAttr);
  EXPECT_FALSE(screen_.cursorVisible);
}

TEST_F(EditorScreen, BlackHawkHasThirteenRowsAndNoNote) {
  // Thirteen weapon rows end on row 17, so the help block follows at once on row 18.
  Draw(2);
  ExpectScreen(Join({
      {Title("Helicopter:[2] Black Hawk")},
      kHeader,
      {
          " 1  |4576        1500            5         |7.62 mm Gun (Black Hawk)",
          " 2  | -           -              -         |{{{~~~ Null Item [Don't Edit] ~~~}}}",
          " 3  |4620        2400            10        |- Unknown Item - [2]",
          " 4  |5148         8              1         |TOW",
          " 5  |5104         38             2         |FFAR",
          " 6  |5280         2              1         |Side Winder",
          " 7  |5236         4              1         |- Unknown Item - [16]",
          " 8  | -           -              -         |{{{~~~ Null Item [Don't Edit] ~~~}}}",
          " 9  |5148         8              1         |TOW",
          " 10 |5104         38             2         |FFAR",
          " 11 |5280         2              1         |Side Winder",
          " 12 |5236         4              1         |- Unknown Item - [16]",
          " 13 | -           -              -         |{{{~~~ Null Item [Don't Edit] ~~~}}}",
      },
      kHelp,
  }));
  // Row 18 would be the first row of a note if one were drawn; its colour shows that the help
  // block's rule is there instead.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(ReadCell(screen_, 18, col).attr, kNormalAttr) << col;
}

TEST_F(EditorScreen, KorWithCodesOffTheTableAndLongNumbers) {
  // The fields are code, rounds and shots. Slot 24 is row 2 here, since this helicopter starts at
  // slot 23. Code 4532 gives weapon 0, which is a problem code and not the null item; that one
  // needs code 0.
  tables_.slots[24] = LoadoutSlot{4532, -5, 255};
  // (9000 - 4532) / 44 is about 101.5 and rounds to 102, past the last named entry, so the number
  // is shown.
  tables_.slots[28] = LoadoutSlot{9000, 32767, 0};
  // The lowest 16-bit rounds value takes six characters and must push nothing out of its column.
  tables_.slots[31] = LoadoutSlot{-30000, -32768, 0};
  Draw(3);
  ExpectScreen(Join({
      {Title("Helicopter:[3] KOR")},
      kHeader,
      {
          " 1  |5016        2000            10        |- Unknown Item - [11]",
          " 2  |4532         -5            255        |{{{ Unknown Item [problem?] }}}",
          " 3  |5192         8              1         |HellFire",
          " 4  |5148         8              1         |TOW",
          " 5  |5104         38             2         |FFAR",
          " 6  |9000        32767           -         |- Unknown Item - [102]",
          " 7  |5280         4              1         |Side Winder",
          " 8  |5236         8              1         |- Unknown Item - [16]",
          " 9  |-30000      -32768          -         |{{{ Unknown Item [problem?] }}}",
      },
      kHelp,
  }));
  EXPECT_EQ(ReadCell(screen_, 6, 45).attr, kNormalAttr);  // only the null item is grey
}

TEST_F(EditorScreen, OspreyWithTheLastEntryAndAHalfwayCode) {
  // (8932 - 4532) / 44 is exactly 100, so the last named entry must still be reached.
  tables_.slots[33] = LoadoutSlot{8932, 1, 5};
  // (4598 - 4532) / 44 is 1.5, which goes to the even 2. Zero rounds and shots show as hyphens
  // even though the slot is not the null item.
  tables_.slots[40] = LoadoutSlot{4598, 0, 0};
  Draw(4);
  ExpectScreen(Join({
      {Title("Helicopter:[4] Osprey")},
      kHeader,
      {
          " 1  |4708        1200            10        |- Unknown Item - [4]",
          " 2  |8932         1              5         |Last Entry",
          " 3  |4708        2500            10        |- Unknown Item - [4]",
          " 4  |5192         8              1         |HellFire",
          " 5  |5148         8              1         |TOW",
          " 6  |5104         38             2         |FFAR",
          " 7  |5280         2              1         |Side Winder",
          " 8  |5236         4              1         |- Unknown Item - [16]",
          " 9  |4598         -              -         |- Unknown Item - [2]",
      },
      kHelp,
  }));
}

// At 80 x 24 each helicopter stands on the same rows as at 80 x 25 (above),
// cell for cell: the 25-row screen's last row holds nothing, and the Black
// Hawk's help block ends on row 22, the prompts' rows 23 and 24 free.
TEST_F(EditorScreen, AtEightyByTwentyFourEachHelicopterStandsAsAtTwentyFive) {
  // lastHelpRow is 4 rows of title and header, plus the weapon rows, the Apache's 2 note rows and
  // 5 help rows: 4 + 9 + 2 + 5 = 20 for helicopter 1.
  const struct {
    int helicopter;
    int lastHelpRow;
  } cases[] = {{1, 20}, {2, 22}, {3, 18}, {4, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.helicopter);
    SetScreenRows(screen_, 25);
    Draw(c.helicopter);
    // A copy, because the same screen is made shorter and drawn on again below.
    const Screen tall = screen_;
    SetScreenRows(screen_, 24);
    Draw(c.helicopter);
    EXPECT_EQ(screen_.size, (ScreenSize{80, 24}));
    for (int row = 1; row <= 24; ++row)
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(screen_, row, col), ReadCell(tall, row, col)) << row << "," << col;
    EXPECT_EQ(RowText(tall, 25), std::string(80, ' '));
    EXPECT_EQ(RowText(screen_, c.lastHelpRow), kRule);
    // The help block has five rows, so its second one, kHelp[1], lies three above the last.
    EXPECT_EQ(RowText(screen_, c.lastHelpRow - 3), Glyphs(kHelp[1]));
    for (int row = c.lastHelpRow + 1; row <= 24; ++row) EXPECT_EQ(RowText(screen_, row), std::string(80, ' ')) << row;
  }
}

TEST_F(EditorScreen, MarkerMovesAndTheOldNumberGoesBackToNormal) {
  Draw(2);
  // The marker is moved without redrawing the editor. DrawCursorMarker itself has to restore the
  // row named by previousCursorRow, or two numbers would stay marked.
  tables_.state.previousCursorRow = 1;
  tables_.state.cursorRow = 12;
  DrawCursorMarker(screen_, tables_.state);
  EXPECT_EQ(RowText(screen_, 5).substr(0, 4), " 1  ");
  EXPECT_EQ(ReadCell(screen_, 5, 2).attr, kNormalAttr);
  EXPECT_EQ(RowText(screen_, 16).substr(0, 4), " 12 ");
  // A two-digit number widens the marker to four columns. Weapon row 12 is screen row 4 + 12 = 16.
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(ReadCell(screen_, 16, col).attr, Attr(1, 15)) << col;
  EXPECT_EQ(ReadCell(screen_, 16, 5).attr, kNormalAttr);
  EXPECT_EQ(CurrentAttr(screen_), kNormalAttr);
}

TEST(FormatCountField, ZeroIsAHyphenAndShortNumbersFitThreeColumns) {
  // One character is centred, two get a blank in front, and three or more stay as they are, never
  // cut. The minus sign counts as a character, so -5 is laid out like 10.
  const std::pair<int, const char*> cases[] = {{0, " - "},     {5, " 5 "},         {10, " 10"},
                                               {-5, " -5"},    {100, "100"},       {255, "255"},
                                               {1200, "1200"}, {-32768, "-32768"}, {32767, "32767"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatCountField(value), text) << value;
}

TEST(DescribeSlotWeapon, TextAndColourOfEveryKindOfCode) {
  WeaponDb db{};
  db[1] = WeaponDbEntry{-1, FitField("7.62 mm Gun (Black Hawk)", 30)};
  db[3] = WeaponDbEntry{-1, FitField("  Spaced", 30)};
  db[100] = WeaponDbEntry{-1, FitField("Last Entry", 30)};
  struct Case {
    std::int16_t code;
    std::string text;
    std::uint8_t attr;
  };
  // The expected weapon is (code - 4532) / 44, rounded to nearest with halves to even: 4642 gives
  // 2.5 and so 2, 5984 gives 33. Results below 1 are problem codes, and an entry without a name or
  // past the table shows its number. Code 0 is the null item before any of this.
  const Case cases[] = {
      {0, Glyphs("{{{~~~ Null Item [Don't Edit] ~~~}}}"), Attr(8, 1)},
      {4576, Glyphs("7.62 mm Gun (Black Hawk)"), kNormalAttr},
      {4664, Glyphs("  Spaced"), kNormalAttr},  // the name as stored, leading blanks kept
      {4532, Glyphs("{{{ Unknown Item [problem?] }}}"), kNormalAttr},
      {44, Glyphs("{{{ Unknown Item [problem?] }}}"), kNormalAttr},
      {4554, Glyphs("{{{ Unknown Item [problem?] }}}"), kNormalAttr},  // halfway: weapon 0
      {-28192, Glyphs("{{{ Unknown Item [problem?] }}}"), kNormalAttr},
      {-32768, Glyphs("{{{ Unknown Item [problem?] }}}"), kNormalAttr},
      {4598, Glyphs("- Unknown Item - [2]"), kNormalAttr},
      {4642, Glyphs("- Unknown Item - [2]"), kNormalAttr},
      {5984, Glyphs("- Unknown Item - [33]"), kNormalAttr},
      {8954, Glyphs("Last Entry"), kNormalAttr},  // halfway: weapon 100
      {8955, Glyphs("- Unknown Item - [101]"), kNormalAttr},
      {32767, Glyphs("- Unknown Item - [642]"), kNormalAttr},
  };
  for (const Case& c : cases) {
    // A new screen for each code keeps the text of a longer description from showing behind a
    // shorter one.
    Screen s;
    SetColours(s, 15, 1);
    ClearScreen(s);
    MoveCursor(s, 5, 45);
    DescribeSlotWeapon(s, c.code, db);
    // Column 45 is offset 44 in the row text. Glyphs padded the expected text to 80, so it is cut
    // to the 36 columns that remain.
    EXPECT_EQ(RowText(s, 5).substr(44), c.text.substr(0, 36)) << c.code;
    EXPECT_EQ(ReadCell(s, 5, 45).attr, c.attr) << c.code;
    // The grey of the null item must not remain the current colour for what is written next.
    EXPECT_EQ(CurrentAttr(s), kNormalAttr) << c.code;
  }
}

}  // namespace
}  // namespace koredit
