// The screen a break leaves, as the tests of each screen expect it: a keeper
// of the work not saved that says what a test gives it, a screen run to its
// break, and the whole screen compared with the break's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ending/program_exit.h"
#include "tests/scripted_terminal.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {

class KeeperForTest final : public BreakKeeper {
 public:
  explicit KeeperForTest(std::string kept, std::string outlook = {})
      : kept_(std::move(kept)), outlook_(std::move(outlook)) {}
  std::string Outlook() const override { return outlook_; }
  std::string KeepForBreak() override {
    ++keeps;
    return kept_;
  }
  int keeps = 0;

 private:
  std::string kept_;
  std::string outlook_;
};

// "*Break*" and the lines after it from row 1 of a cleared screen, every
// other row blank, every cell in the normal colours, the cursor hidden.
inline void ExpectBreakScreen(const Screen& s, const std::vector<std::string>& rows) {
  for (int row = 1; row <= s.size.rows; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    const std::string text = i < rows.size() ? rows[i] : "";
    EXPECT_EQ(RowText(s, row), text + std::string(kScreenCols - text.size(), ' ')) << "row " << row;
    for (int col = 1; col <= kScreenCols; ++col)
      ASSERT_EQ(ReadCell(s, row, col).attr, Attr(15, 1)) << "row " << row << ", column " << col;
  }
  EXPECT_FALSE(s.cursorVisible);
}

// Runs what must end in the break, and gives back how it ended.
inline std::optional<ProgramExit> RunToTheEnd(const std::function<void()>& run) {
  try {
    run();
  } catch (const ProgramExit& end) {
    return end;
  }
  return std::nullopt;
}

// Where a break comes: after these keys, on a screen of rows rows.
struct KeysBeforeABreak {
  const char* name;
  int rows;
  std::vector<KeyCode> keys;
};

// A screen at a size of rows rows, given the keys, then a break and a key:
// run, which opens the screen, ends in the break (before the key is taken
// by anything else) and leaves its screen with these rows.
inline void ExpectBreakScreenAfter(ScriptedTerminal& terminal, int rows, const std::vector<KeyCode>& keys,
                                   const std::function<void()>& run, const std::vector<std::string>& screen) {
  terminal.Resize(rows);
  for (KeyCode k : keys) terminal.Push(InputEvent{InputKind::Key, k, 0, 0});
  terminal.Push(InputEvent{InputKind::Break});
  terminal.Keys({'x'});
  const std::optional<ProgramExit> end = RunToTheEnd(run);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->message, "*Break*");
  EXPECT_TRUE(terminal.events.empty()) << "ended before the key";
  EXPECT_EQ(terminal.lastShown.size.rows, rows);
  ExpectBreakScreen(terminal.lastShown, screen);
}

}  // namespace koredit
