#include "tui/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koredit {
namespace {

using Rows = std::vector<std::string>;

// Breaks at blanks within the width, a word longer than the width where
// the width ends; with too few rows, the last ends in the mark, as much of
// the rest before it as fits.
TEST(WrappedText, BreaksAtBlanksAndMarksWhereTheRowsRunOut) {
  struct Case {
    const char* text;
    int width;
    int rows;
    Rows expected;
  };
  const Case cases[] = {
      {"koredit needs a terminal of 80 x 24", 12, 10, {"koredit", "needs a", "terminal of", "80 x 24"}},
      {"one two three", 40, 10, {"one two three"}},
      {"abcdefghij kl", 4, 10, {"abcd", "efgh", "ij", "kl"}},
      {"exactly ten", 7, 5, {"exactly", "ten"}},
      {"twelve chars and more", 12, 5, {"twelve chars", "and more"}},
      {"blanks   between", 8, 5, {"blanks", "between"}},
      {"", 10, 3, {""}},
      {"aa bb cc dd", 5, 1, {"aa..."}},
      {"aa bb cc dd ee", 5, 2, {"aa bb", "cc..."}},
      {"aa bb cc dd", 2, 2, {"aa", ".."}},
      {"Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file system)", 80, 1,
       {"Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file..."}},
      {"Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file system)", 80, 2,
       {"Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file", "system)"}},
      {"/a/path/without/any/blank/at/all", 10, 2, {"/a/path/wi", "thout/a..."}},
      {"anything", 0, 0, {}},
  };
  for (const Case& c : cases) {
    const Rows rows = WrapText(c.text, c.width, c.rows);
    EXPECT_EQ(rows, c.expected) << c.text << " in " << c.rows << " rows of " << c.width;
    for (const std::string& row : rows) EXPECT_LE(row.size(), static_cast<std::size_t>(std::max(c.width, 1)));
  }
}

// Each line starts a row; the mark goes on the last row given, after what
// of its own line fits.
TEST(WrappedText, LinesEachStartARowAndShareTheRowsGiven) {
  const Rows lines = {"Nothing loaded: friend.txt has 2 errors:", "friend.txt:2:3: a weapon number or name",
                      "friend.txt:4:1: a slot line"};
  EXPECT_EQ(WrapLines(lines, 80, 3), lines);
  EXPECT_EQ(WrapLines(lines, 80, 2),
            (Rows{"Nothing loaded: friend.txt has 2 errors:", "friend.txt:2:3: a weapon number or name..."}));
  EXPECT_EQ(WrapLines(lines, 20, 3), (Rows{"Nothing loaded:", "friend.txt has 2", "errors:..."}));
  EXPECT_EQ(WrapLines({"one", "", "three"}, 10, 5), (Rows{"one", "", "three"}));
  EXPECT_TRUE(WrapLines({}, 80, 2).empty());
}

// Written into the rows given and no others, the last marked where the
// lines need more.
TEST(WrappedText, WrittenRowsStayWithinTheRowsGiven) {
  Screen s;
  ClearScreen(s);
  WriteWrappedRows(s, 23, 24, {"first", std::string(79, 'x') + " yz", "third"});
  EXPECT_EQ(RowText(s, 23), "first" + std::string(75, ' '));
  EXPECT_EQ(RowText(s, 24), std::string(77, 'x') + "...");
  EXPECT_EQ(RowText(s, 25), std::string(80, ' '));
  EXPECT_EQ(RowText(s, 22), std::string(80, ' '));

  ClearScreen(s);
  WriteWrappedRows(s, 21, 22, {"The loadout is in " + std::string(70, 'n') + " (Q S still writes kor.exe)"});
  EXPECT_EQ(RowText(s, 21), "The loadout is in" + std::string(63, ' '));
  EXPECT_EQ(RowText(s, 22), std::string(70, 'n') + " (Q S..." + std::string(2, ' '));
  EXPECT_EQ(RowText(s, 23), std::string(80, ' '));
}

}  // namespace
}  // namespace koredit
