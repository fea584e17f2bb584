#include "tui/failure.h"

#include "ending/system_words.h"
#include "tui/keyboard.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

void WriteMessageAndPrompt(KeptText& shown, const std::string& message, const std::string& prompt) {
  shown.WriteLine(message);
  shown.Write(prompt);
}

}  // namespace

void EndWithFailure(Console& console, const std::string& message, const std::string& detail) {
  KeptText shown(console);
  if (!detail.empty()) {
    shown.WriteLine(message);
    WriteMessageAndPrompt(shown, detail, kReturnToSystem);
  } else {
    WriteMessageAndPrompt(shown, message, kReturnToSystem);
  }
  // A second break while the message waits ends the program just the same,
  // even where the backend ends it at once (a terminal too small to show it).
  try {
    for (;;) {
      console.terminal.Present(console.screen);
      const InputEvent event = console.terminal.NextInput();
      if (event.kind == InputKind::Resize) ChangeScreenSize(console, ScreenSize{event.col, event.row});
      if (event.kind == InputKind::Key || event.kind == InputKind::Break) break;
    }
  } catch (const ProgramExit& end) {
    if (end.signal != 0) throw;
  }
  throw ProgramExit{kExitFailure, message};
}

AfterFailedSave AskAfterFailedSave(Console& console, const std::string& message) {
  KeptText shown(console);
  shown.WriteLine(message);
  shown.WriteLine("Q=quit without saving, Anything else goes to main menu.");
  const std::uint8_t choice = ReadMenuChar(console);
  return choice == 'Q' || choice == 'q' ? AfterFailedSave::kQuit : AfterFailedSave::kBackToMenu;
}

void ReportFailure(Console& console, const std::string& message, const std::string& backTo) {
  KeptText shown(console);
  WriteMessageAndPrompt(shown, message, "Hit any key to return to " + backTo);
  WaitKey(console);
}

}  // namespace koredit
