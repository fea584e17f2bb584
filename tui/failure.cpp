#include "tui/failure.h"

#include "tui/keyboard.h"

namespace koredit {
namespace {

void WriteMessageAndPrompt(Console& console, const std::string& message, const char* prompt) {
  Screen& s = console.screen;
  WriteLine(s, message);
  WriteText(s, prompt);
}

}  // namespace

void EndWithFailure(Console& console, const std::string& message, const std::string& detail) {
  if (!detail.empty()) {
    WriteLine(console.screen, message);
    WriteMessageAndPrompt(console, detail, "Hit any key to return to system");
  } else {
    WriteMessageAndPrompt(console, message, "Hit any key to return to system");
  }
  // A second break while the message waits ends the program just the same,
  // even where the backend ends it at once (a terminal too small to show it).
  try {
    for (;;) {
      console.terminal.Present(console.screen);
      const InputEvent event = console.terminal.NextInput();
      if (event.kind == InputKind::Key || event.kind == InputKind::Break) break;
    }
  } catch (const ProgramExit& end) {
    if (end.signal != 0) throw;
  }
  throw ProgramExit{kExitFailure, message};
}

AfterFailedSave AskAfterFailedSave(Console& console, const std::string& message) {
  WriteLine(console.screen, message);
  WriteLine(console.screen, "Q=quit without saving, Anything else goes to main menu.");
  const std::uint8_t choice = ReadMenuChar(console);
  return choice == 'Q' || choice == 'q' ? AfterFailedSave::kQuit : AfterFailedSave::kBackToMenu;
}

void ReportFailure(Console& console, const std::string& message, const std::string& backTo) {
  WriteMessageAndPrompt(console, message, ("Hit any key to return to " + backTo).c_str());
  WaitKey(console);
}

}  // namespace koredit
