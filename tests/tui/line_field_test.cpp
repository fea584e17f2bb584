/*
 * Drives EditLineField with scripted input and checks the text, cursor, tones, insert mode and
 * exit it leaves behind. The whole script, ending key included, is queued on the terminal before
 * an edit starts; the edit then reads it event by event while RecordingTerminal notes the cursor
 * at each Present. The last note therefore shows where the keys before the ending key left the
 * cursor. Insert mode lives in the Console, so two edits on one Console carry it from the first to
 * the second.
 */
#include "tui/line_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/scripted_terminal.h"
#include "tui/keys.h"

namespace koredit {
namespace {

// Rows and columns count from 1, so field offset 0 is column 5 and an offset is the cursor column
// minus kCol. RowText gives a string counted from 0, hence the kCol - 1 where a test cuts the
// field out of it.
constexpr int kRow = 25;
constexpr int kCol = 5;

// Remembers the cursor as it stood each time a key was asked for.
struct CursorSeen {
  int row;
  int col;
  // The two scan lines give the cursor its shape: 6 to 7 is the underline of overwrite mode, 1 to
  // 7 the tall block of insert mode.
  int firstScan;
  int lastScan;
  bool visible;
};

class RecordingTerminal : public ScriptedTerminal {
 public:
  // The note is a copy of plain values, so later cursor moves on the same Screen leave it as it
  // was.
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    seen.push_back({screen.row, screen.col, screen.cursorFirstScan, screen.cursorLastScan, screen.cursorVisible});
  }
  std::vector<CursorSeen> seen;
};

struct Edit {
  std::string text;
  std::optional<LineFieldExit> exit;
  // -1 is no possible offset, so an Edit that was never filled in cannot pass for one with the
  // cursor at the start.
  int offset = -1;  // cursor offset when the last key was asked for
  int bells = 0;
};

// Edits text at row 25, column 5 with the keys, then Enter.
Edit EditWith(Console& console, RecordingTerminal& terminal, std::string text, const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) terminal.Push(InputEvent{InputKind::Key, k, 0, 0});
  // An ending key has to follow the others, since the edit goes on reading until it meets one.
  terminal.Push(InputEvent{InputKind::Key, key::kEnter, 0, 0});
  MoveCursor(console.screen, kRow, kCol);
  Edit e;
  e.text = std::move(text);
  // The terminal counts tones over its whole life; taking the difference lets several edits share
  // one terminal.
  const int bellsBefore = terminal.bells;
  e.exit = EditLineField(console, e.text);
  // The last note was taken before Enter was read. Typing XY over abcde leaves the cursor at
  // column 7, which gives offset 7 - 5 = 2.
  e.offset = terminal.seen.back().col - kCol;
  e.bells = terminal.bells - bellsBefore;
  return e;
}

std::vector<KeyCode> Typed(const std::string& s) {
  std::vector<KeyCode> keys;
  // A plain char may be signed, and the byte 0x82 would then widen to a negative number; going
  // through unsigned char gives 130.
  for (char ch : s) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(ch)));
  return keys;
}

// Joins key lists for the tables below. A braced list cannot be an operand, which is why the cases
// spell out std::vector<KeyCode>{...} on either side of the plus sign.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The parentheses matter: with braces the vector would hold the two values n and k instead of n
// copies of k.
std::vector<KeyCode> Times(KeyCode k, int n) { return std::vector<KeyCode>(static_cast<std::size_t>(n), k); }

// A case names just what differs from the defaults: overwrite mode before and after, cursor at
// offset 0, no tone. One that leaves insert mode on must therefore set insertAtEnd, even if it
// also began with it on.
struct Case {
  const char* name;
  std::string text;
  bool insertAtStart = false;
  std::vector<KeyCode> keys;
  std::string expected;
  int offset = 0;
  int bells = 0;
  bool insertAtEnd = false;
};

using namespace key;

// Less obvious results, by offset: in ab cd ef, Ctrl+Left goes to the start of the word before the
// one the cursor is in, so offsets 6 and 7 both give 3 and offset 3 gives 0, while from the blank
// at 5 it goes to 3. In the text with a leading blank, offset 4 gives 0, the blank, and not 1.
// Ctrl+PgDn blanks from one cell left of the cursor: at offset 3, ABCDEFG keeps AB. After the last
// cell has been typed in, the offset equals the field's length, and another character only tones.
const std::vector<Case> kCases = {
    {.name = "OverwriteReplacesAndMoves", .text = "abcde", .keys = Typed("XY"), .expected = "XYcde", .offset = 2},
    {.name = "OverwriteLastCellThenAfterFieldTones", .text = "abcde",
        .keys = std::vector<KeyCode>{kCtrlEnd} + Typed("ZQ"), .expected = "abcdZ", .offset = 5, .bells = 1},
    {.name = "InsertShiftsRightAndDropsLast", .text = "abcde", .keys = std::vector<KeyCode>{kInsert} + Typed("X"),
        .expected = "Xabcd", .offset = 1, .insertAtEnd = true},
    {.name = "InsertAtLastCellThenAfterFieldTones", .text = "abcde", .insertAtStart = true,
        .keys = std::vector<KeyCode>{kCtrlEnd} + Typed("XY"), .expected = "abcdX", .offset = 5, .bells = 1,
        .insertAtEnd = true},
    {.name = "InsertToggledTwiceOverwrites", .text = "abc", .keys = std::vector<KeyCode>{kInsert, kInsert} + Typed("X"),
        .expected = "Xbc", .offset = 1},
    {.name = "HighCodePageCharacterIsTyped", .text = "abc", .keys = {130, 255}, .expected = "\x82\xFF" "c", .offset = 2},
    {.name = "BackspaceClosesGap", .text = "abcde", .keys = {kRight, kRight, kBackspace}, .expected = "acde ",
        .offset = 1},
    {.name = "BackspaceAtStartDoesNothing", .text = "abc", .keys = {kBackspace}, .expected = "abc"},
    {.name = "DeleteUnderCursor", .text = "abcde", .keys = {kRight, kDelete}, .expected = "acde ", .offset = 1},
    {.name = "DeleteAfterFieldDoesNothing", .text = "ab", .keys = Typed("xy") + std::vector<KeyCode>{kDelete},
        .expected = "xy", .offset = 2},
    {.name = "LeftStopsAtStart", .text = "abc", .keys = {kRight, kLeft, kLeft}, .expected = "abc"},
    {.name = "RightStopsOnLastCell", .text = "abc", .keys = Times(kRight, 5), .expected = "abc", .offset = 2},
    {.name = "Home", .text = "abcde", .keys = {kRight, kRight, kHome}, .expected = "abcde"},
    {.name = "EndOnBlanksGoesAfterField", .text = "     ", .keys = {kEnd}, .expected = "     ", .offset = 5},
    {.name = "EndAfterLastLetter", .text = "ab   ", .keys = {kEnd}, .expected = "ab   ", .offset = 2},
    {.name = "EndPassesOverZeroCharacters", .text = std::string("ab\0 \0", 5), .keys = {kEnd},
        .expected = std::string("ab\0 \0", 5), .offset = 2},
    {.name = "CtrlEndOnLastCell", .text = "ab   ", .keys = {kCtrlEnd}, .expected = "ab   ", .offset = 4},
    {.name = "CtrlPgDnBlanksFromLeftOfCursor", .text = "ABCDEFG",
        .keys = Times(kRight, 3) + std::vector<KeyCode>{kCtrlPgDn}, .expected = "AB     ", .offset = 3},
    {.name = "CtrlPgDnAtStartDoesNothing", .text = "ABCDEFG", .keys = {kCtrlPgDn}, .expected = "ABCDEFG"},
    {.name = "CtrlPgDnAfterField", .text = "ABC", .keys = Typed("xyz") + std::vector<KeyCode>{kCtrlPgDn},
        .expected = "xy ", .offset = 3},
    {.name = "WordRightToNextWord", .text = "ab cd", .keys = {kCtrlRight}, .expected = "ab cd", .offset = 3},
    {.name = "WordRightToLastCellWhenNoWordFollows", .text = "ab cd", .keys = {kCtrlRight, kCtrlRight},
        .expected = "ab cd", .offset = 4},
    {.name = "WordRightAfterFieldStays", .text = "ab cd", .keys = Typed("xxxxx") + std::vector<KeyCode>{kCtrlRight},
        .expected = "xxxxx", .offset = 5},
    {.name = "WordRightZeroCountsAsWord", .text = std::string("\0\0 cd", 5), .keys = {kCtrlRight},
        .expected = std::string("\0\0 cd", 5), .offset = 3},
    {.name = "WordLeftFromOffset6", .text = "ab cd ef", .keys = Times(kRight, 6) + std::vector<KeyCode>{kCtrlLeft},
        .expected = "ab cd ef", .offset = 3},
    {.name = "WordLeftFromOffset7", .text = "ab cd ef", .keys = {kCtrlEnd, kCtrlLeft}, .expected = "ab cd ef",
        .offset = 3},
    {.name = "WordLeftFromOffset3", .text = "ab cd ef", .keys = Times(kRight, 3) + std::vector<KeyCode>{kCtrlLeft},
        .expected = "ab cd ef"},
    {.name = "WordLeftFromBlank", .text = "ab cd ef", .keys = Times(kRight, 5) + std::vector<KeyCode>{kCtrlLeft},
        .expected = "ab cd ef", .offset = 3},
    {.name = "WordLeftAfterFieldCountsAsWord", .text = "abcdefgh",
        .keys = Typed("ab cd ef") + std::vector<KeyCode>{kCtrlLeft}, .expected = "ab cd ef", .offset = 3},
    {.name = "WordLeftEndsOnBlankBeforeWordAtOffset1", .text = " ab cd",
        .keys = Times(kRight, 4) + std::vector<KeyCode>{kCtrlLeft}, .expected = " ab cd"},
    {.name = "CtrlYBlanksAndGoesHome", .text = "abc", .keys = {kRight, kCtrlY}, .expected = "   "},
    {.name = "CtrlQIsSilent", .text = "abc", .keys = {kRight, kCtrlQ}, .expected = "abc", .offset = 1},
    {.name = "KeysOutsideTheTableTone", .text = "abc", .keys = {kTab, kCtrlEnter, kF1, kF11, 1, kAltG},
        .expected = "abc", .bells = 6},
    {.name = "EscRestoresGoesHomeInsertOffAndGoesOn", .text = "abcde",
        .keys = std::vector<KeyCode>{kInsert, kRight} + Typed("XY") + std::vector<KeyCode>{kDelete, kEsc} + Typed("Z"),
        .expected = "Zbcde", .offset = 1},
    {.name = "EscAfterCtrlY", .text = "abc", .insertAtStart = true, .keys = {kCtrlY, kEsc}, .expected = "abc"},
};

class LineField : public ::testing::TestWithParam<Case> {};

TEST_P(LineField, KeysGiveTextCursorAndTone) {
  const Case& c = GetParam();
  RecordingTerminal terminal;
  Console console(terminal);
  // Has to be set before the edit, which starts in whatever mode the console holds.
  console.insertMode = c.insertAtStart;
  const Edit e = EditWith(console, terminal, c.text, c.keys);
  EXPECT_EQ(e.text, c.expected);
  EXPECT_EQ(e.offset, c.offset);
  EXPECT_EQ(e.bells, c.bells);
  EXPECT_EQ(console.insertMode, c.insertAtEnd);
  EXPECT_EQ(e.exit, LineFieldExit::kEnter);
  // The string and the screen are separate results: an edit could return the right text and leave
  // old characters in the row.
  EXPECT_EQ(RowText(console.screen, kRow).substr(kCol - 1, c.expected.size()), c.expected);
}

// GoogleTest builds the test names from Case::name, so those must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, LineField, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(LineFieldEnd, EnterUpAndDownEndWithTheirDirection) {
  const struct {
    KeyCode key;
    LineFieldExit exit;
  } ends[] = {{kEnter, LineFieldExit::kEnter}, {kUp, LineFieldExit::kUp}, {kDown, LineFieldExit::kDown}};
  for (const auto& end : ends) {
    RecordingTerminal terminal;
    // The x gives xbc and the next key should end the edit. Were it to read on, the y would make
    // xyc and the queue would be empty.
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
  // The screen is cleared in one pair of colours and the field written in the reverse pair, so a
  // cell's attribute tells whether the edit wrote it.
  SetColours(console.screen, 15, 1);
  ClearScreen(console.screen);
  MoveCursor(console.screen, 10, 20);
  SetColours(console.screen, 1, 15);
  std::string text = "Hellfire  ";
  EditLineField(console, text);

  // The field covers columns 20 to 29. The eleventh character, column 30, must still be the
  // cleared background, as its attribute below confirms.
  EXPECT_EQ(RowText(console.screen, 10).substr(19, 11), "Qellfire  " + std::string(" "));
  for (int col = 20; col < 30; ++col) EXPECT_EQ(ReadCell(console.screen, 10, col).attr, Attr(1, 15)) << col;
  EXPECT_EQ(ReadCell(console.screen, 10, 30).attr, Attr(15, 1));
  EXPECT_EQ(CurrentAttr(console.screen), Attr(1, 15));
  EXPECT_TRUE(console.screen.cursorVisible);
  EXPECT_EQ(console.screen.row, 10);
  EXPECT_EQ(console.screen.col, 21);
  // One note before Q and one before Enter: the first at the field's start, while the cursor ends
  // one column on, at 21.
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
  // Two keys were read, Insert and Enter. The first note precedes Insert and shows the old shape;
  // the second shows the shape Insert has set.
  ASSERT_EQ(terminal.seen.size(), 2u);
  EXPECT_EQ(terminal.seen[0].firstScan, 6) << "starts in overwrite: underline";
  EXPECT_EQ(terminal.seen[0].lastScan, 7);
  EXPECT_EQ(terminal.seen[1].firstScan, 1) << "insert: tall block";
  EXPECT_EQ(terminal.seen[1].lastScan, 7);

  // The next call starts where the last one ended: block cursor, inserting.
  Edit second = EditWith(console, terminal, "abc", Typed("X"));
  EXPECT_EQ(second.text, "Xab");
  // Notes pile up over both edits, so index 2 is the first one of the second edit, taken before
  // its X was read.
  EXPECT_EQ(terminal.seen[2].firstScan, 1);
  EXPECT_TRUE(terminal.seen[2].visible);
  EXPECT_TRUE(console.insertMode);

  // Esc switches insert mode off again, and the note before Enter already has the underline.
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
    bool insert = false;
    std::vector<KeyCode> before = {};
    std::string bytes;
    std::string expected;
    int offset = 0;
    int bells = 0;
  };
  // In the longer paste, offset 2 leaves six free cells: 0 to 5 go in and the four digits left
  // over share one tone. The two bytes of a line end also share one. The two typed symbols before
  // x have the code page 437 codes 13 and 27, the control codes of Enter and Esc; each tones and
  // neither ends nor resets the edit.
  const PasteCase cases[] = {
      {.name = "overwrites", .text = "abcdefgh", .bytes = Pasted("XYZ"), .expected = "XYZdefgh", .offset = 3},
      {.name = "inserts", .text = "abcdefgh", .insert = true, .before = {kRight}, .bytes = Pasted("XY"),
          .expected = "aXYbcdef", .offset = 3},
      {.name = "longer than the field", .text = "abcdefgh", .before = {kRight, kRight}, .bytes = Pasted("0123456789"),
          .expected = "ab012345", .offset = 8, .bells = 1},
      {.name = "from the end of the field", .text = "abcdefgh", .before = {kCtrlEnd}, .bytes = Pasted("XY"),
          .expected = "abcdefgX", .offset = 8, .bells = 1},
      {.name = "a line end is not Enter", .text = "        ", .bytes = Pasted("ab\r\ncd"), .expected = "abcd    ",
          .offset = 4, .bells = 1},
      {.name = "code page 437 characters", .text = "        ", .bytes = Pasted("\xc3\xa9\xe2\x95\x90"),
          .expected = "\x82\xcd      ", .offset = 2},
      {.name = "typed characters with control codes", .text = "abcdefgh", .bytes = "\xe2\x99\xaa\xe2\x86\x90x",
          .expected = "xbcdefgh", .offset = 1, .bells = 2},
      {.name = "Alt+X sent as Esc and x", .text = "abcdefgh", .before = {kRight, 'Z'}, .bytes = "\x1bx",
          .expected = "aZcdefgh", .offset = 2, .bells = 1},
  };
  for (const PasteCase& c : cases) {
    RecordingTerminal terminal;
    Console console(terminal);
    console.insertMode = c.insert;
    for (KeyCode k : c.before) terminal.Push(InputEvent{InputKind::Key, k, 0, 0});
    // Raw bytes go in between queued events, so the keys in before have already placed the cursor
    // when the decoded bytes arrive.
    terminal.Bytes(c.bytes);
    terminal.Push(InputEvent{InputKind::Key, kEnter, 0, 0});
    MoveCursor(console.screen, kRow, kCol);
    std::string text = c.text;
    const LineFieldExit exit = EditLineField(console, text);
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_EQ(terminal.seen.back().col - kCol, c.offset) << c.name;
    EXPECT_EQ(terminal.bells, c.bells) << c.name;
    EXPECT_EQ(exit, LineFieldExit::kEnter) << c.name;
    // With nothing left over, the Enter that ended the edit was the one queued last and not
    // something decoded from the bytes.
    EXPECT_TRUE(terminal.events.empty()) << c.name << ": the edit ended before its Enter";
  }
}

}  // namespace
}  // namespace koredit
