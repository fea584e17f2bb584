#include "tui/keyboard.h"

#include <string>

#include "tui/failure.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

// The work not saved is kept before the break screen is drawn, so that
// the screen says where it went, or that it could not be kept.
[[noreturn]] void EndOnBreak(Console& console) {
  console.terminal.FlushInput();
  BreakKeeper* keeper = console.terminal.breakKeeper();
  const std::string kept = keeper != nullptr ? keeper->KeepForBreak() : std::string();
  EndWithFailure(console, "*Break*", kept);
}

}  // namespace

namespace key {
KeyCode AltKey(char c) {
  static constexpr char kTopRow[] = "qwertyuiop";
  static constexpr char kMiddleRow[] = "asdfghjkl";
  static constexpr char kBottomRow[] = "zxcvbnm";
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int i = 0; kTopRow[i] != 0; ++i)
    if (kTopRow[i] == c) return ScanKey(0x10 + i);
  for (int i = 0; kMiddleRow[i] != 0; ++i)
    if (kMiddleRow[i] == c) return ScanKey(0x1E + i);
  for (int i = 0; kBottomRow[i] != 0; ++i)
    if (kBottomRow[i] == c) return ScanKey(0x2C + i);
  if (c >= '1' && c <= '9') return ScanKey(0x78 + (c - '1'));
  if (c == '0') return ScanKey(0x81);
  return 0;
}
}  // namespace key

namespace {

// The next event as the screen reading it sees it: an Alt key typed as Esc
// and a key comes apart into the two where the screen reads them so.
// A change of the terminal's size draws the screen again in the new layout
// and is not seen by the screen waiting.
InputEvent NextEvent(Console& console, EscBurst escBurst) {
  InputEvent event;
  do {
    if (console.terminal.TakeBreak()) EndOnBreak(console);
    console.terminal.Present(console.screen);
    if (console.keyAfterEsc) {
      event = *console.keyAfterEsc;
      console.keyAfterEsc.reset();
    } else {
      event = console.terminal.NextInput();
    }
    if (event.kind == InputKind::Break) EndOnBreak(console);
    if (event.kind == InputKind::Resize) ChangeScreenSize(console, ScreenSize{event.col, event.row});
  } while (event.kind == InputKind::Resize);
  if (event.kind == InputKind::Key && event.afterEsc != 0 && escBurst == EscBurst::kTwoKeys) {
    InputEvent second = event;
    second.key = event.afterEsc;
    second.afterEsc = 0;
    console.keyAfterEsc = second;
    event.key = key::kEsc;
    event.afterEsc = 0;
  }
  return event;
}

bool IsNoKey(const InputEvent& e) { return e.kind == InputKind::Key && e.key == kUnmappedCharKey; }

KeyCode NextKey(Console& console, EscBurst escBurst) {
  for (;;) {
    const InputEvent event = WaitInput(console, escBurst);
    if (event.kind == InputKind::Key) return event.key;
  }
}

}  // namespace

InputEvent WaitInput(Console& console, EscBurst escBurst) {
  for (;;) {
    const InputEvent event = NextEvent(console, escBurst);
    if (event.kind != InputKind::Paste && !IsNoKey(event)) return event;
    Tone(console);
  }
}

KeyCode WaitKey(Console& console) { return NextKey(console, EscBurst::kAltKey); }

InputEvent WaitKeyOrPaste(Console& console) {
  for (;;) {
    const InputEvent event = NextEvent(console, EscBurst::kAltKey);
    if (IsNoKey(event)) {
      Tone(console);
    } else if (event.kind == InputKind::Key || event.kind == InputKind::Paste) {
      return event;
    }
  }
}

std::uint8_t ReadMenuChar(Console& console) {
  const KeyCode k = NextKey(console, EscBurst::kTwoKeys);
  if ((k & 0xFF) == 0) return 0;
  return static_cast<std::uint8_t>(k & 0xFF);
}

void Tone(Console& console) { console.terminal.Bell(); }

void CheckBreak(Console& console) {
  if (console.terminal.TakeBreak()) EndOnBreak(console);
}

}  // namespace koredit
