#include "editor/prompts.h"

#include "tests/editor/editor_tables.h"

#include <gtest/gtest.h>

#include <optional>

#include "editor/editor_screen.h"
#include "tests/scripted_terminal.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

std::string Padded(std::string text) {
  text.resize(kScreenCols, ' ');
  return text;
}

// The three prompts as one kind, their answers widened to int.
using Prompt = std::optional<int> (*)(Console&);
template <auto prompt>
std::optional<int> Widened(Console& console) {
  const auto answer = prompt(console);
  if (!answer) return std::nullopt;
  return static_cast<int>(*answer);
}
constexpr Prompt kCode = Widened<PromptWeaponCode>;
constexpr Prompt kRounds = Widened<PromptRounds>;
constexpr Prompt kShots = Widened<PromptShots>;

class Prompts : public ::testing::Test {
 protected:
  Prompts() {
    LoadDefaults(tables_.names, tables_.defaults);
    ApplySlotChanges(tables_.slots, RestoreDefaults(tables_.slots, tables_.defaults, 1, kSlotCount));
  }

  // The editor screen of the helicopter with the cursor on row.
  void ShowEditor(int helicopter, int row) {
    tables_.state.helicopter = static_cast<std::int16_t>(helicopter);
    tables_.state.cursorRow = static_cast<std::int16_t>(row);
    tables_.state.previousCursorRow = static_cast<std::int16_t>(row);
    DrawEditorScreen(console_.screen, tables_.view);
    DrawCursorMarker(console_.screen, tables_.state);
  }

  // The prompt's answer to the typed keys, which it must take all.
  std::optional<int> Answer(Prompt prompt, const char* typed) {
    terminal_.Type(typed);
    const std::optional<int> answer = prompt(console_);
    EXPECT_TRUE(terminal_.events.empty());
    return answer;
  }

  std::string Shown(int row) const { return RowText(terminal_.lastShown, row); }

  TestEditorTables tables_;
  ScriptedTerminal terminal_;
  Console console_{terminal_};
};

TEST_F(Prompts, WeaponCodeAsksOnRow24AndBlanksNothing) {
  ShowEditor(2, 3);
  const Screen before = console_.screen;
  EXPECT_EQ(Answer(kCode, "5192\r"), 5192);
  EXPECT_EQ(Shown(24), Padded("Enter Number:? 5192"));
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(Shown(row), RowText(before, row)) << row;
  EXPECT_TRUE(terminal_.lastShown.cursorVisible);
  // Enter leaves the output on the row.
  EXPECT_EQ(console_.screen.row, 24);
  EXPECT_EQ(console_.screen.col, 20);
  EXPECT_FALSE(console_.screen.cursorVisible);
}

TEST_F(Prompts, RoundsOnTheBlackHawkBlanksRows20To25) {
  ShowEditor(2, 1);
  const Screen before = console_.screen;
  EXPECT_EQ(Answer(kRounds, "-5\r"), -5);
  for (int row = 1; row <= 19; ++row) EXPECT_EQ(Shown(row), RowText(before, row)) << row;
  for (int row : {20, 21, 22, 24, 25}) EXPECT_EQ(Shown(row), std::string(80, ' ')) << row;
  EXPECT_EQ(Shown(23), Padded("Enter Number of rounds (0 - 32767?):? -5"));
  EXPECT_EQ(ReadCell(terminal_.lastShown, 20, 1).attr, Attr(15, 1));
  // Enter moves the output to the next row.
  EXPECT_EQ(console_.screen.row, 24);
  EXPECT_EQ(console_.screen.col, 1);
}

TEST_F(Prompts, ShotsRoundHalvesToEven) {
  ShowEditor(1, 1);
  EXPECT_EQ(Answer(kShots, "2.5\r"), 2);
  EXPECT_EQ(Shown(23), Padded("Enter Rounds to shoot each time (0-255):? 2.5"));
  EXPECT_EQ(Answer(kShots, "3.5\r"), 4);
}

TEST_F(Prompts, AnswersAreTheTypedNumberOrNothing) {
  struct Case {
    Prompt prompt;
    const char* typed;
    std::optional<int> answer;
  };
  const Case cases[] = {
      {kCode, "\r", std::nullopt},  {kCode, "   \r", std::nullopt}, {kCode, "abc\r", 0},
      {kCode, "-30000\r", -30000}, {kRounds, "\r", std::nullopt},   {kRounds, "&H10\r", 16},
      {kRounds, "1 2abc\r", 12},   {kShots, "abc\r", 0},            {kShots, "255\r", 255},
      {kShots, "12\b3\r", 13},  // Backspace takes the 2 back
      {kShots, "\b\b7\r", 7},   // and does nothing on an empty line
  };
  for (const Case& c : cases) {
    ShowEditor(1, 3);
    EXPECT_EQ(Answer(c.prompt, c.typed), c.answer) << c.typed;
  }
}

TEST_F(Prompts, TwoItemsAreRefusedAndAskedAgainBelow) {
  ShowEditor(1, 1);
  terminal_.Type("12,5\r12");
  terminal_.Keys({key::kEnter});
  EXPECT_EQ(PromptRounds(console_), 12);
  EXPECT_EQ(Shown(23), Padded("Enter Number of rounds (0 - 32767?):? 12,5"));
  EXPECT_EQ(Shown(24), Padded("Redo from start"));
  EXPECT_EQ(Shown(25), Padded("? 12"));
  // The last Enter scrolled the screen up one row.
  EXPECT_EQ(RowText(console_.screen, 24), Padded("? 12"));
  EXPECT_EQ(RowText(console_.screen, 25), std::string(80, ' '));
}

TEST_F(Prompts, WeaponCodeAsksAgainWithItsWholeQuestion) {
  ShowEditor(1, 1);
  terminal_.Type("1,2\r7\r");
  EXPECT_EQ(PromptWeaponCode(console_), 7);
  // The refusal went on row 25 and scrolled; the question came again below it.
  EXPECT_EQ(Shown(23), Padded("Enter Number:? 1,2"));
  EXPECT_EQ(Shown(24), Padded("Redo from start"));
  EXPECT_EQ(Shown(25), Padded("Enter Number:? 7"));
  EXPECT_EQ(console_.screen.row, 25);
}

// At 80 x 24 the prompts ask on the same rows; a refusal and the question
// asked again move up only the prompt's rows (R's from the rows it blanked,
// F10's from the first row under the help block), so the header and the
// rows above them stay as they were, and the question is asked again on
// row 24 each time.
TEST_F(Prompts, AtEightyByTwentyFourTheRefusalStaysOnThePromptsRows) {
  struct Case {
    Prompt prompt;
    const char* typed;
    std::vector<std::optional<std::string>> shown;  // rows 20 to 24; nullopt: as before
  };
  const std::optional<std::string> asBefore;
  const Case cases[] = {
      {kCode, "1,2\r7\r", {asBefore, asBefore, asBefore, "Redo from start", "Enter Number:? 7"}},
      {kRounds, "1,2\r7\r", {"", "", "Enter Number of rounds (0 - 32767?):? 1,2", "Redo from start", "? 7"}},
      {kRounds, "1,2\r3,4\r7\r",
       {"Enter Number of rounds (0 - 32767?):? 1,2", "Redo from start", "? 3,4", "Redo from start", "? 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetScreenRows(console_.screen, 24);
    ShowEditor(2, 1);
    const Screen before = console_.screen;
    EXPECT_EQ(Answer(c.prompt, c.typed), 7);
    EXPECT_EQ(Shown(1).substr(0, 25), "Helicopter:[2] Black Hawk");
    for (int row = 1; row < 20; ++row) EXPECT_EQ(Shown(row), RowText(before, row)) << "row " << row;
    for (int row = 20; row <= 24; ++row) {
      const std::optional<std::string>& text = c.shown[static_cast<std::size_t>(row - 20)];
      EXPECT_EQ(Shown(row), text ? Padded(*text) : RowText(before, row)) << "row " << row;
    }
    EXPECT_EQ(Shown(25), std::string(80, ' ')) << "off the screen";
    EXPECT_EQ(console_.screen.row, 24);
    EXPECT_EQ(console_.screen.scrollTop, 1) << "the whole screen scrolls again once answered";
  }
}

// A change of size while a prompt reads shows what a prompt asked at the new
// size from the start would show at that point (the typed text, a refusal
// and the question again included), and the answer is the same.
TEST_F(Prompts, AChangeOfSizeWhileAskingShowsTheSamePromptInTheOtherSize) {
  struct Case {
    Prompt prompt;
    const char* typedBefore;
    const char* typedAfter;
    int answer;
  };
  const Case cases[] = {
      {kCode, "51", "92\r", 5192},
      {kCode, "1,2\r7", "7\r", 77},
      {kRounds, "12", "3\r", 123},
      {kRounds, "1,2\r8", "\r", 8},
      {kShots, "x,y\r", "9\r", 9},
  };
  // The editor under the prompt, as its command loop shows it.
  const ShownPart editor(console_, [this](Screen& s) {
    DrawEditorScreen(s, tables_.view);
    DrawCursorMarker(s, tables_.state);
  });
  for (const Case& c : cases) {
    for (const auto& [from, to] : {std::pair{25, 24}, std::pair{24, 25}}) {
      SCOPED_TRACE(std::string(c.typedBefore) + " from " + std::to_string(from));
      // Asked at the size it changes to, up to the change.
      SetScreenRows(console_.screen, to);
      ShowEditor(2, 1);
      terminal_.Type(c.typedBefore);
      EXPECT_THROW(c.prompt(console_), ScriptExhausted);
      const Screen reference = terminal_.lastShown;

      terminal_.afterResize.clear();
      SetScreenRows(console_.screen, from);
      ShowEditor(2, 1);
      terminal_.Type(c.typedBefore);
      terminal_.Resize(to);
      terminal_.Type(c.typedAfter);
      EXPECT_EQ(c.prompt(console_), c.answer);
      ASSERT_EQ(terminal_.afterResize.size(), 1u);
      EXPECT_TRUE(SameScreen(terminal_.afterResize[0], reference));
      for (int row = 1; row <= to; ++row) EXPECT_EQ(RowText(terminal_.afterResize[0], row), RowText(reference, row)) << row;
    }
  }
}

TEST_F(Prompts, NumbersOutsideTheFieldAreRefused) {
  const std::tuple<Prompt, const char*, int> cases[] = {
      {kShots, "256\r255\r", 255},          {kShots, "-1\r0\r", 0},
      {kRounds, "32768\r32767\r", 32767},   {kRounds, "-32768.6\r-32768\r", -32768},
      {kCode, "40000\r4576\r", 4576},
  };
  for (const auto& [prompt, typed, expected] : cases) {
    ShowEditor(1, 1);
    EXPECT_EQ(Answer(prompt, typed), expected) << typed;
    EXPECT_NE(Shown(24).find("Redo from start"), std::string::npos) << typed;
  }
}

TEST_F(Prompts, TheTypedLineStaysOnItsRow) {
  ShowEditor(1, 1);
  // Extended and control keys are not typed; the row ends at column 79.
  terminal_.Keys({key::kLeft, key::kF1, 1, key::kTab});
  terminal_.Type("2");
  for (int i = 0; i < 70; ++i) terminal_.Type(" ");
  terminal_.Type("x\r");
  EXPECT_EQ(PromptRounds(console_), 2);
  EXPECT_EQ(terminal_.bells, 31);  // 41 characters fit after the question
  EXPECT_EQ(ReadCell(terminal_.lastShown, 23, 79).ch, ' ');
  EXPECT_EQ(ReadCell(terminal_.lastShown, 23, 39).ch, '2');
  EXPECT_EQ(ReadCell(terminal_.lastShown, 24, 1).ch, ' ');
}

TEST(ClearRowsFrom, BlanksThatRowAndEveryRowBelowInTheCurrentColours) {
  Screen s;
  SetColours(s, 15, 1);
  ClearScreen(s);
  for (int row = 1; row <= kMostScreenRows; ++row) {
    MoveCursor(s, row, 1);
    WriteText(s, std::string(80, 'x'));
  }
  SetColours(s, 0, 3);
  ClearRowsFrom(s, 20);
  EXPECT_EQ(RowText(s, 19), std::string(80, 'x'));
  for (int row = 20; row <= 25; ++row) {
    EXPECT_EQ(RowText(s, row), std::string(80, ' ')) << row;
    EXPECT_EQ(ReadCell(s, row, 80).attr, Attr(0, 3)) << row;
  }
}

// Mouse reports while a prompt reads its line are dropped whole: the answer
// is the digits typed around them.
TEST_F(Prompts, MouseReportsLeaveNoCharacterInTheAnswer) {
  ShowEditor(1, 1);
  terminal_.Type("1");
  terminal_.Bytes("\x1b[<0;5;23M\x1b[<0;5;23m\x1b[<64;5;23M\x1b[<65;5;23M\x1b[<2;5;23M\x1b[<32;6;23M");
  terminal_.Bytes("\x1b[M 2:\x1b[M#2:\x1b[Ma2:\x1b[M!2:");
  terminal_.Type("2\r");
  const std::optional<int> answer = kRounds(console_);
  EXPECT_TRUE(terminal_.events.empty());
  EXPECT_EQ(answer, 12);
  EXPECT_EQ(Shown(23).substr(0, 38), "Enter Number of rounds (0 - 32767?):? ");
  EXPECT_EQ(Shown(23).substr(38, 3), "12 ");
}

// A paste is typed into the answer as far as the row has room; a line end
// in it does not end the line, and what is left out sounds the tone once.
TEST_F(Prompts, APasteIsTypedIntoTheAnswer) {
  struct Case {
    std::string bytes;
    int answer;
    int bells;
    std::string echo;
  };
  const Case cases[] = {
      {"\x1b[200~1200\x1b[201~\r", 1200, 0, "1200 "},
      {"\x1b[200~12\n\x1b[201~3\r", 123, 1, "123 "},
      {"1\x1b[200~" + std::string(100, '0') + "\x1b[201~\r", 32767, 1, "1" + std::string(40, '0')},
  };
  for (const Case& c : cases) {
    ShowEditor(1, 1);
    const int bellsBefore = terminal_.bells;
    terminal_.Bytes(c.bytes);
    terminal_.Bytes("32767\r");  // the answer after a refusal
    const std::optional<int> answer = kRounds(console_);
    EXPECT_EQ(answer, c.answer) << testing::PrintToString(c.bytes);
    EXPECT_EQ(terminal_.bells - bellsBefore, c.bells) << testing::PrintToString(c.bytes);
    EXPECT_EQ(Shown(23).substr(38, c.echo.size()), c.echo) << testing::PrintToString(c.bytes);
    terminal_.events.clear();
  }
}

}  // namespace
}  // namespace koredit
