#include "tui/line_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/scripted_terminal.h"
#include "tui/keys.h"

namespace koredit {
namespace {

constexpr int kRow = 25;
constexpr int kCol = 5;

// Remembers the cursor as it stood each time a key was asked for.
struct CursorSeen {
  int row;
  int col;
  int firstScan;
  int lastScan;
  bool visible;
};

class RecordingTerminal : public ScriptedTerminal {
 public:
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    seen.push_back({screen.row, screen.col, screen.cursorFirstScan, screen.cursorLastScan, screen.cursorVisible});
  }
  std::vector<CursorSeen> seen;
};

struct Edit {
  std::string text;
  std::optional<LineFieldExit> exit;
  int offset = -1;  // cursor offset when the last key was asked for
  int bells = 0;
};

// Edits text at row 25, column 5 with the keys, then Enter.
Edit EditWith(Console& console, RecordingTerminal& terminal, std::string text, const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) terminal.Push(InputEvent{InputKind::Key, k, 0, 0});
  terminal.Push(InputEvent{InputKind::Key, key::kEnter, 0, 0});
  MoveCursor(console.screen, kRow, kCol);
  Edit e;
  e.text = std::move(text);
  const int bellsBefore = terminal.bells;
  e.exit = EditLineField(console, e.text);
  e.offset = terminal.seen.back().col - kCol;
  e.bells = terminal.bells - bellsBefore;
  return e;
}

std::vector<KeyCode> Typed(const std::string& s) {
  std::vector<KeyCode> keys;
  for (char ch : s) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(ch)));
  return keys;
}

std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<KeyCode> Times(KeyCode k, int n) { return std::vector<KeyCode>(static_cast<std::size_t>(n), k); }

struct Case {
  const char* name;
  std::string text;
  bool insertAtStart;
  std::vector<KeyCode> keys;
  std::string expected;
  int offset;
  int bells;
  bool insertAtEnd;
};

using namespace key;

const std::vector<Case> kCases = {
    {"OverwriteReplacesAndMoves", "abcde", false, Typed("XY"), "XYcde", 2, 0, false},
    {"OverwriteLastCellThenAfterFieldTones", "abcde", false, std::vector<KeyCode>{kCtrlEnd} + Typed("ZQ"), "abcdZ", 5, 1, false},
    {"InsertShiftsRightAndDropsLast", "abcde", false, std::vector<KeyCode>{kInsert} + Typed("X"), "Xabcd", 1, 0, true},
    {"InsertAtLastCellThenAfterFieldTones", "abcde", true, std::vector<KeyCode>{kCtrlEnd} + Typed("XY"), "abcdX", 5, 1, true},
    {"InsertToggledTwiceOverwrites", "abc", false, std::vector<KeyCode>{kInsert, kInsert} + Typed("X"), "Xbc", 1, 0, false},
    {"HighCodePageCharacterIsTyped", "abc", false, {130, 255}, "\x82\xFF" "c", 2, 0, false},
    {"BackspaceClosesGap", "abcde", false, {kRight, kRight, kBackspace}, "acde ", 1, 0, false},
    {"BackspaceAtStartDoesNothing", "abc", false, {kBackspace}, "abc", 0, 0, false},
    {"DeleteUnderCursor", "abcde", false, {kRight, kDelete}, "acde ", 1, 0, false},
    {"DeleteAfterFieldDoesNothing", "ab", false, Typed("xy") + std::vector<KeyCode>{kDelete}, "xy", 2, 0, false},
    {"LeftStopsAtStart", "abc", false, {kRight, kLeft, kLeft}, "abc", 0, 0, false},
    {"RightStopsOnLastCell", "abc", false, Times(kRight, 5), "abc", 2, 0, false},
    {"Home", "abcde", false, {kRight, kRight, kHome}, "abcde", 0, 0, false},
    {"EndOnBlanksGoesAfterField", "     ", false, {kEnd}, "     ", 5, 0, false},
    {"EndAfterLastLetter", "ab   ", false, {kEnd}, "ab   ", 2, 0, false},
    {"EndPassesOverZeroCharacters", std::string("ab\0 \0", 5), false, {kEnd}, std::string("ab\0 \0", 5), 2, 0, false},
    {"CtrlEndOnLastCell", "ab   ", false, {kCtrlEnd}, "ab   ", 4, 0, false},
    {"CtrlPgDnBlanksFromLeftOfCursor", "ABCDEFG", false, Times(kRight, 3) + std::vector<KeyCode>{kCtrlPgDn}, "AB     ", 3, 0, false},
    {"CtrlPgDnAtStartDoesNothing", "ABCDEFG", false, {kCtrlPgDn}, "ABCDEFG", 0, 0, false},
    {"CtrlPgDnAfterField", "ABC", false, Typed("xyz") + std::vector<KeyCode>{kCtrlPgDn}, "xy ", 3, 0, false},
    {"WordRightToNextWord", "ab cd", false, {kCtrlRight}, "ab cd", 3, 0, false},
    {"WordRightToLastCellWhenNoWordFollows", "ab cd", false, {kCtrlRight, kCtrlRight}, "ab cd", 4, 0, false},
    {"WordRightAfterFieldStays", "ab cd", false, Typed("xxxxx") + std::vector<KeyCode>{kCtrlRight}, "xxxxx", 5, 0, false},
    {"WordRightZeroCountsAsWord", std::string("\0\0 cd", 5), false, {kCtrlRight}, std::string("\0\0 cd", 5), 3, 0, false},
    {"WordLeftFromOffset6", "ab cd ef", false, Times(kRight, 6) + std::vector<KeyCode>{kCtrlLeft}, "ab cd ef", 3, 0, false},
    {"WordLeftFromOffset7", "ab cd ef", false, {kCtrlEnd, kCtrlLeft}, "ab cd ef", 3, 0, false},
    {"WordLeftFromOffset3", "ab cd ef", false, Times(kRight, 3) + std::vector<KeyCode>{kCtrlLeft}, "ab cd ef", 0, 0, false},
    {"WordLeftFromBlank", "ab cd ef", false, Times(kRight, 5) + std::vector<KeyCode>{kCtrlLeft}, "ab cd ef", 3, 0, false},
    {"WordLeftAfterFieldCountsAsWord", "abcdefgh", false, Typed("ab cd ef") + std::vector<KeyCode>{kCtrlLeft}, "ab cd ef", 3, 0, false},
    {"WordLeftEndsOnBlankBeforeWordAtOffset1", " ab cd", false, Times(kRight, 4) + std::vector<KeyCode>{kCtrlLeft}, " ab cd", 0, 0, false},
    {"CtrlYBlanksAndGoesHome", "abc", false, {kRight, kCtrlY}, "   ", 0, 0, false},
    {"CtrlQIsSilent", "abc", false, {kRight, kCtrlQ}, "abc", 1, 0, false},
    {"KeysOutsideTheTableTone", "abc", false, {kTab, kCtrlEnter, kF1, kF11, 1, kAltG}, "abc", 0, 6, false},
    {"EscRestoresGoesHomeInsertOffAndGoesOn", "abcde", false,
     std::vector<KeyCode>{kInsert, kRight} + Typed("XY") + std::vector<KeyCode>{kDelete, kEsc} + Typed("Z"), "Zbcde", 1, 0, false},
    {"EscAfterCtrlY", "abc", true, {kCtrlY, kEsc}, "abc", 0, 0, false},
};

class LineField : public ::testing::TestWithParam<Case> {};

TEST_P(LineField, KeysGiveTextCursorAndTone) {
  const Case& c = GetParam();
  RecordingTerminal terminal;
  Console console(terminal);
  console.insertMode = c.insertAtStart;
  const Edit e = EditWith(console, terminal, c.text, c.keys);
  EXPECT_EQ(e.text, c.expected);
  EXPECT_EQ(e.offset, c.offset);
  EXPECT_EQ(e.bells, c.bells);
  EXPECT_EQ(console.insertMode, c.insertAtEnd);
  EXPECT_EQ(e.exit, LineFieldExit::kEnter);
  EXPECT_EQ(RowText(console.screen, kRow).substr(kCol - 1, c.expected.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineField, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(LineFieldEnd, EnterUpAndDownEndWithTheirDirection) {
  const struct {
    KeyCode key;
    LineFieldExit exit;
  } ends[] = {{kEnter, LineFieldExit::kEnter}, {kUp, LineFieldExit::kUp}, {kDown, LineFieldExit::kDown}};
  for (const auto& end : ends) {
    RecordingTerminal terminal;
    terminal.Keys({'x', end.key, 'y'});
    Console console(terminal);
    MoveCursor(console.screen, kRow, kCol);
    std::string text = "abc";
    EXPECT_EQ(EditLineField(console, text), end.exit);
    EXPECT_EQ(text, "xbc");
    EXPECT_EQ(terminal.events.size(), 1u) << "the key after the end is left unread";
  }
}

TEST(LineFieldScreen, WritesTheFieldInTheCallersColoursAndKeepsTheCursorShown) {
  RecordingTerminal terminal;
  terminal.Keys({'Q', kEnter});
  Console console(terminal);
  SetColours(console.screen, 15, 1);
  ClearScreen(console.screen);
  MoveCursor(console.screen, 10, 20);
  SetColours(console.screen, 1, 15);
  std::string text = "Hellfire  ";
  EditLineField(console, text);

  EXPECT_EQ(RowText(console.screen, 10).substr(19, 11), "Qellfire  " + std::string(" "));
  for (int col = 20; col < 30; ++col) EXPECT_EQ(ReadCell(console.screen, 10, col).attr, Attr(1, 15)) << col;
  EXPECT_EQ(ReadCell(console.screen, 10, 30).attr, Attr(15, 1));
  EXPECT_EQ(CurrentAttr(console.screen), Attr(1, 15));
  EXPECT_TRUE(console.screen.cursorVisible);
  EXPECT_EQ(console.screen.row, 10);
  EXPECT_EQ(console.screen.col, 21);
  ASSERT_EQ(terminal.seen.size(), 2u);
  EXPECT_EQ(terminal.seen[0].row, 10);
  EXPECT_EQ(terminal.seen[0].col, 20);
  EXPECT_TRUE(terminal.seen[0].visible);
}

TEST(LineFieldMode, InsertModeOutlivesTheCallAndSetsTheCursorShape) {
  RecordingTerminal terminal;
  Console console(terminal);
  EditWith(console, terminal, "abc", {kInsert});
  EXPECT_TRUE(console.insertMode);
  ASSERT_EQ(terminal.seen.size(), 2u);
  EXPECT_EQ(terminal.seen[0].firstScan, 6) << "starts in overwrite: underline";
  EXPECT_EQ(terminal.seen[0].lastScan, 7);
  EXPECT_EQ(terminal.seen[1].firstScan, 1) << "insert: tall block";
  EXPECT_EQ(terminal.seen[1].lastScan, 7);

  // The next call starts where the last one ended: block cursor, inserting.
  Edit second = EditWith(console, terminal, "abc", Typed("X"));
  EXPECT_EQ(second.text, "Xab");
  EXPECT_EQ(terminal.seen[2].firstScan, 1);
  EXPECT_TRUE(terminal.seen[2].visible);
  EXPECT_TRUE(console.insertMode);

  EditWith(console, terminal, "abc", {kEsc});
  EXPECT_FALSE(console.insertMode);
  EXPECT_EQ(terminal.seen.back().firstScan, 6);
}

// What the terminal sends into the field, decoded: a paste between its
// marks, or characters typed.
std::string Pasted(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

TEST(LineFieldPaste, APasteTypesWhatFitsAndTonesOnceForTheRest) {
  struct PasteCase {
    const char* name;
    std::string text;
    bool insert;
    std::vector<KeyCode> before;
    std::string bytes;
    std::string expected;
    int offset;
    int bells;
  };
  const PasteCase cases[] = {
      {"overwrites", "abcdefgh", false, {}, Pasted("XYZ"), "XYZdefgh", 3, 0},
      {"inserts", "abcdefgh", true, {kRight}, Pasted("XY"), "aXYbcdef", 3, 0},
      {"longer than the field", "abcdefgh", false, {kRight, kRight}, Pasted("0123456789"), "ab012345", 8, 1},
      {"from the end of the field", "abcdefgh", false, {kCtrlEnd}, Pasted("XY"), "abcdefgX", 8, 1},
      {"a line end is not Enter", "        ", false, {}, Pasted("ab\r\ncd"), "abcd    ", 4, 1},
      {"code page 437 characters", "        ", false, {}, Pasted("\xc3\xa9\xe2\x95\x90"), "\x82\xcd      ", 2, 0},
      {"typed characters with control codes", "abcdefgh", false, {}, "\xe2\x99\xaa\xe2\x86\x90x", "xbcdefgh", 1, 2},
      {"Esc typed before a letter", "abcdefgh", false, {kRight}, "\x1bq", "qbcdefgh", 1, 0},
  };
  for (const PasteCase& c : cases) {
    RecordingTerminal terminal;
    Console console(terminal);
    console.insertMode = c.insert;
    for (KeyCode k : c.before) terminal.Push(InputEvent{InputKind::Key, k, 0, 0});
    terminal.Bytes(c.bytes);
    terminal.Push(InputEvent{InputKind::Key, kEnter, 0, 0});
    MoveCursor(console.screen, kRow, kCol);
    std::string text = c.text;
    const LineFieldExit exit = EditLineField(console, text);
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_EQ(terminal.seen.back().col - kCol, c.offset) << c.name;
    EXPECT_EQ(terminal.bells, c.bells) << c.name;
    EXPECT_EQ(exit, LineFieldExit::kEnter) << c.name;
    EXPECT_TRUE(terminal.events.empty()) << c.name << ": the edit ended before its Enter";
  }
}

}  // namespace
}  // namespace koredit
