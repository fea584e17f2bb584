#include "editor/prompts.h"

#include <string>
#include <string_view>

#include "editor/number_answer.h"
#include "tui/line_input.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

constexpr int kInt16Lowest = -32768;
constexpr int kInt16Highest = 32767;

// Where the output goes when Enter ends the reading.
enum class AfterAnswer { kStayOnRow, kNextRow };

// Prints prompt and "? " at the output position and reads a line until it is
// empty (nullopt) or one number within lowest..highest. Any other line is
// answered with "Redo from start" on a row of its own and asked again on the
// row below, the prompt's rows moving up from the last row of the screen.
// What it writes stays in asked, which a change of size writes again.
std::optional<int> ReadNumberAnswer(Console& console, KeptText& asked, std::string_view prompt, int lowest,
                                    int highest, AfterAnswer after) {
  Screen& screen = console.screen;
  for (;;) {
    asked.Write(prompt);
    asked.Write("? ");
    const std::string line = ReadTypedLine(console);
    asked.Keep(line);
    if (after == AfterAnswer::kNextRow) asked.WriteLine();
    const NumberAnswer answer = ParseNumberAnswer(line, lowest, highest);
    if (answer.kind == AnswerKind::kEmpty) return std::nullopt;
    if (answer.kind == AnswerKind::kValue) return answer.value;
    if (screen.col != 1 || screen.pendingWrap) asked.WriteLine();
    asked.WriteLine("Redo from start");
  }
}

// While a prompt asks, a line that runs on past the screen's last row moves
// up only the prompt's rows; once it is answered the whole screen scrolls
// again.
class PromptRows {
 public:
  explicit PromptRows(Screen& screen) : screen_(screen) {}
  ~PromptRows() { screen_.scrollTop = 1; }
  PromptRows(const PromptRows&) = delete;
  PromptRows& operator=(const PromptRows&) = delete;

 private:
  Screen& screen_;
};

// R's and S's question: the bottom rows blanked, the question on its row,
// the answer after it.
std::optional<int> AskOnClearedRows(Console& console, std::string_view question, int lowest, int highest) {
  const PromptRows rows(console.screen);
  KeptText asked(console, [](Screen& s) {
    const EditorLayout& at = LayoutOf(s).editor;
    ClearRowsFrom(s, at.clearFromRow);
    s.scrollTop = at.clearFromRow;
    MoveCursor(s, at.numberPromptRow, 1);
  });
  asked.Write(question);
  return ReadNumberAnswer(console, asked, "", lowest, highest, AfterAnswer::kNextRow);
}

}  // namespace

void ClearRowsFrom(Screen& screen, int firstRow) {
  for (int row = LayoutOf(screen).size.rows; row >= firstRow && row >= 1; --row) {
    MoveCursor(screen, row, 1);
    WriteText(screen, std::string(kScreenCols, ' '));
  }
}

std::optional<std::int16_t> PromptWeaponCode(Console& console) {
  const PromptRows rows(console.screen);
  KeptText asked(console, [](Screen& s) {
    const EditorLayout& at = LayoutOf(s).editor;
    s.scrollTop = at.codePromptFirstRow;
    MoveCursor(s, at.codePromptRow, 1);
  });
  const std::optional<int> code =
      ReadNumberAnswer(console, asked, "Enter Number:", kInt16Lowest, kInt16Highest, AfterAnswer::kStayOnRow);
  if (!code) return std::nullopt;
  return static_cast<std::int16_t>(*code);
}

std::optional<std::int16_t> PromptRounds(Console& console) {
  const std::optional<int> rounds =
      AskOnClearedRows(console, "Enter Number of rounds (0 - 32767?):", kInt16Lowest, kInt16Highest);
  if (!rounds) return std::nullopt;
  return static_cast<std::int16_t>(*rounds);
}

std::optional<std::uint8_t> PromptShots(Console& console) {
  const std::optional<int> shots = AskOnClearedRows(console, "Enter Rounds to shoot each time (0-255):", 0, 255);
  if (!shots) return std::nullopt;
  return static_cast<std::uint8_t>(*shots);
}

}  // namespace koredit
