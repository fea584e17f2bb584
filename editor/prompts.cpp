#include "editor/prompts.h"

#include <string>

#include "editor/number_answer.h"
#include "tui/line_input.h"

namespace koredit {
namespace {

constexpr int kInt16Lowest = -32768;
constexpr int kInt16Highest = 32767;

// Rows 20 to 25 blanked, the question on row 23, the answer after it.
std::optional<int> AskOnRow23(Console& console, std::string_view question, int lowest, int highest) {
  ClearBottomLines(console.screen, 5);
  MoveCursor(console.screen, 23, 1);
  WriteText(console.screen, question);
  return ReadNumberAnswer(console, "", lowest, highest, AfterAnswer::kNextRow);
}

}  // namespace

void ClearBottomLines(Screen& screen, int n) {
  for (int row = kScreenRows; row >= kScreenRows - n && row >= 1; --row) {
    MoveCursor(screen, row, 1);
    WriteText(screen, std::string(kScreenCols, ' '));
  }
}

std::optional<int> ReadNumberAnswer(Console& console, std::string_view prompt, int lowest, int highest,
                                    AfterAnswer after) {
  Screen& screen = console.screen;
  for (;;) {
    WriteText(screen, prompt);
    WriteText(screen, "? ");
    const std::string line = ReadTypedLine(console);
    if (after == AfterAnswer::kNextRow) WriteLine(screen);
    const NumberAnswer answer = ParseNumberAnswer(line, lowest, highest);
    if (answer.kind == AnswerKind::kEmpty) return std::nullopt;
    if (answer.kind == AnswerKind::kValue) return answer.value;
    if (screen.col != 1 || screen.pendingWrap) WriteLine(screen);
    WriteLine(screen, "Redo from start");
  }
}

std::optional<std::int16_t> PromptWeaponCode(Console& console) {
  MoveCursor(console.screen, 24, 1);
  const std::optional<int> code =
      ReadNumberAnswer(console, "Enter Number:", kInt16Lowest, kInt16Highest, AfterAnswer::kStayOnRow);
  if (!code) return std::nullopt;
  return static_cast<std::int16_t>(*code);
}

std::optional<std::int16_t> PromptRounds(Console& console) {
  const std::optional<int> rounds =
      AskOnRow23(console, "Enter Number of rounds (0 - 32767?):", kInt16Lowest, kInt16Highest);
  if (!rounds) return std::nullopt;
  return static_cast<std::int16_t>(*rounds);
}

std::optional<std::uint8_t> PromptShots(Console& console) {
  const std::optional<int> shots = AskOnRow23(console, "Enter Rounds to shoot each time (0-255):", 0, 255);
  if (!shots) return std::nullopt;
  return static_cast<std::uint8_t>(*shots);
}

}  // namespace koredit
