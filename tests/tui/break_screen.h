// The screen a break leaves, as the tests of each screen expect it: a keeper
// of the work not saved that says what a test gives it, and the whole screen
// compared with the break's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ending/program_exit.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {

class KeptForTest final : public BreakKeeper {
 public:
  explicit KeptForTest(std::string kept) : kept_(std::move(kept)) {}
  std::string Outlook() const override { return {}; }
  std::string KeepForBreak() override {
    ++keeps;
    return kept_;
  }
  int keeps = 0;

 private:
  std::string kept_;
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

}  // namespace koredit
