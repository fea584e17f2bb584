#include "tui/failure.h"

#include <algorithm>
#include <vector>

#include "ending/system_words.h"
#include "tui/colours.h"
#include "tui/keyboard.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"
#include "tui/wrapped_text.h"

namespace koredit {

void WriteMessageAndPrompt(KeptText& shown, const Screen& screen, const std::vector<std::string>& lines,
                           const std::vector<std::string>& prompt, int lastRow) {
  const int rows = std::max(lastRow - screen.row + 1, static_cast<int>(prompt.size()) + 1);
  const std::vector<std::string> promptRows = WrapLines(prompt, kScreenCols, rows - 1);
  const int messageRows = rows - static_cast<int>(promptRows.size());
  for (const std::string& row : WrapLines(lines, kScreenCols, messageRows)) shown.WriteLine(row);
  for (std::size_t i = 0; i + 1 < promptRows.size(); ++i) shown.WriteLine(promptRows[i]);
  shown.Write(promptRows.back());
}

void StartOfRow(Screen& screen) {
  if (screen.col != 1 || screen.pendingWrap) WriteLine(screen);
}

void EndWithFailure(Console& console, const std::string& message, const std::string& detail) {
  // On a screen of its own: whatever was open goes, cleared in the normal
  // colours; at start, before any screen, the colours stay as they are.
  const bool overAScreen = !console.parts.empty();
  KeptText shown(console, [overAScreen](Screen& s) {
    if (overAScreen) colour::Use(s, colour::kNormal);
    s.scrollTop = 1;
    ClearScreen(s);
    ShowCursor(s, false);
  });
  std::vector<std::string> lines{message};
  if (!detail.empty()) lines.push_back(detail);
  WriteMessageAndPrompt(shown, console.screen, lines, {kReturnToSystem}, console.screen.size.rows);
  // A second break while the message waits ends the program just the same,
  // even where the backend ends it at once (a terminal too small to show it);
  // an ending signal ends it its own way, and so does the terminal closing
  // (whichever of the two a closed window brings first): each still says
  // why the run failed.
  try {
    for (;;) {
      console.terminal.Present(console.screen);
      const InputEvent event = console.terminal.NextInput();
      if (event.kind == InputKind::Resize) ChangeScreenSize(console, ScreenSize{event.col, event.row});
      if (event.kind == InputKind::Key || event.kind == InputKind::Break) break;
    }
  } catch (const ProgramExit& end) {
    if (end.signal != 0 || end.terminalClosed) {
      ProgramExit ended = end;
      ended.message = message;
      throw ended;
    }
  }
  throw ProgramExit{kExitFailure, message};
}

void ReportFailure(Console& console, const std::string& message, const std::string& backTo) {
  KeptText shown(console, StartOfRow);
  WriteMessageAndPrompt(shown, console.screen, {message}, {"Hit any key to return to " + backTo},
                        console.screen.size.rows);
  WaitKey(console);
}

}  // namespace koredit
