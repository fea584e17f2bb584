#include "tui/failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/scripted_terminal.h"
#include "tests/tui/break_screen.h"
#include "tui/colours.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

std::string Padded(const std::string& text) { return text + std::string(kScreenCols - text.size(), ' '); }

// A screen full of text that a failure must not leave showing.
void FillScreen(Screen& s) {
  colour::Use(s, colour::kHighlight);
  for (int row = 1; row <= s.size.rows; ++row) WriteTextAt(s, row, 1, std::string(kScreenCols, 'o'));
}

const char* const kChoice = "Q=quit without saving, Anything else goes to main menu.";
const char* const kLongChoice =
    "Q=quit, your edits are kept in /home/player/.local/state/koredit/KOR-6f1c2a9d3b4e5f60.kor.exe.unsaved.txt";
const char* const kWriteFirst = "W=write them to a loadout file first, Anything else goes to main menu.";

// A failed save's message and choice at the menu: the message broken at
// blanks from the start of the output row (a row of its own), the choice's
// lines under it, all of it above the loadout files' keys on row 19; a
// message too long for the rows ends in the cut mark, and the choice is
// always whole, however many rows it takes.
TEST(Failure, AMessageAndItsChoiceWrapIntoTheRowsGiven) {
  const std::string words = "Path/File access error: /home/player/a rather long folder/of games/KOR/kor.exe "
                            "(Read-only file system)";
  std::string huge;
  for (int i = 0; i < 60; ++i) huge += "word" + std::to_string(i) + " ";
  struct Case {
    const char* name;
    std::string message;
    std::vector<std::string> choice;
    int fromRow;
    int fromCol;
    std::vector<std::string> rows;  // from the row the text starts on
  };
  const Case cases[] = {
      {"a short one", "Path/File access error: kor.exe (Read-only file system)", {kChoice}, 13, 1,
       {"Path/File access error: kor.exe (Read-only file system)", kChoice}},
      {"a long one", words, {kChoice}, 13, 1,
       {"Path/File access error: /home/player/a rather long folder/of games/KOR/kor.exe", "(Read-only file system)",
        kChoice}},
      {"one longer than the rows", huge, {kChoice}, 15, 1,
       {"word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12",
        "word13 word14 word15 word16 word17 word18 word19 word20 word21 word22 word23",
        "word24 word25 word26 word27 word28 word29 word30 word31 word32 word33 word34...", kChoice}},
      {"after text on the output row", "Disk full: kor.exe", {kChoice}, 12, 20, {"Disk full: kor.exe", kChoice}},
      {"a choice of two lines, the first wrapped", words, {kLongChoice, kWriteFirst}, 15, 1,
       {"Path/File access error: /home/player/a rather long folder/of...", "Q=quit, your edits are kept in", "/home/player/.local/state/koredit/KOR-6f1c2a9d3b4e5f60.kor.exe.unsaved.txt",
        kWriteFirst}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal terminal;
    Console console(terminal);
    colour::Use(console.screen, colour::kNormal);
    ClearScreen(console.screen);
    WriteTextAt(console.screen, 19, 1, "[W]     = Write Loadout File");
    MoveCursor(console.screen, c.fromRow, c.fromCol);
    const int start = c.fromCol == 1 ? c.fromRow : c.fromRow + 1;
    {
      KeptText shown(console, StartOfRow);
      WriteMessageAndPrompt(shown, console.screen, {c.message}, c.choice, 18);
      // The output position after the choice, on its last row.
      EXPECT_EQ(console.screen.row, start + static_cast<int>(c.rows.size()) - 1);
      EXPECT_EQ(console.screen.col, static_cast<int>(c.rows.back().size()) + 1);
    }
    for (int row = start; row <= 25; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - start);
      std::string text = i < c.rows.size() ? c.rows[i] : "";
      if (row == 19) text = "[W]     = Write Loadout File";
      EXPECT_EQ(RowText(console.screen, row), Padded(text)) << "row " << row;
    }
  }
}

// A failure that ends the run stands on a screen of its own: the screen
// open under it cleared in the normal colours, the cursor hidden; at start,
// with no screen open yet, in the colours in force. A long detail wraps.
TEST(Failure, TheEndsTextStandsOnAClearedScreen) {
  for (const bool screenOpen : {true, false}) {
    SCOPED_TRACE(screenOpen ? "over a screen" : "at start");
    ScriptedTerminal terminal;
    terminal.Keys({'x'});
    Console console(terminal);
    std::optional<ShownPart> screen;
    if (screenOpen) {
      screen.emplace(console, FillScreen);
      FillScreen(console.screen);
      MoveCursor(console.screen, 20, 50);
      ShowCursor(console.screen, true);
    }
    const std::optional<ProgramExit> end = RunToTheEnd([&] {
      EndWithFailure(console, "*Break*",
                     "Your 12 slot changes could not be kept: kor.exe.unsaved.txt is there and is not a file "
                     "koredit kept.");
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, kExitFailure);
    EXPECT_EQ(end->message, "*Break*");
    const std::vector<std::string> rows = {
        "*Break*", "Your 12 slot changes could not be kept: kor.exe.unsaved.txt is there and is not",
        "a file koredit kept.", "Hit any key to return to system"};
    if (screenOpen) {
      ExpectBreakScreen(terminal.lastShown, rows);
      continue;
    }
    for (int row = 1; row <= 25; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 1);
      EXPECT_EQ(RowText(terminal.lastShown, row), Padded(i < rows.size() ? rows[i] : "")) << "row " << row;
    }
    EXPECT_EQ(ReadCell(terminal.lastShown, 1, 1).attr, Attr(7, 0));
  }
}

// A change of size while the end's text waits draws it again, on the
// cleared screen, in the new size.
TEST(Failure, TheEndsTextIsDrawnAgainAfterAChangeOfSize) {
  ScriptedTerminal terminal;
  terminal.Resize(24);
  terminal.Keys({'x'});
  Console console(terminal);
  const ShownPart screen(console, FillScreen);
  FillScreen(console.screen);
  ASSERT_TRUE(RunToTheEnd([&] { EndWithFailure(console, "File not found: README.DOC"); }));
  EXPECT_EQ(terminal.lastShown.size.rows, 24);
  ExpectBreakScreen(terminal.lastShown, {"File not found: README.DOC", "Hit any key to return to system"});
}

}  // namespace
}  // namespace koredit
