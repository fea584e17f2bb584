// A backend for tests: input comes from a script of events (keys, mouse
// events, or the bytes a terminal sends, decoded), the screen shown at each
// wait is counted, the tone is counted. When the script runs out the
// run stops with ScriptExhausted, so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"
#include "tui/terminal.h"

namespace koredit {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal() = default;
  ScriptedTerminal(std::initializer_list<KeyCode> keys) { Keys(keys); }

  void Keys(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) events.push_back(InputEvent{InputKind::Key, k, 0, 0});
  }
  // Each character of text as a key.
  void Type(const char* text) {
    for (; *text != 0; ++text) events.push_back(InputEvent{InputKind::Key, static_cast<KeyCode>(static_cast<unsigned char>(*text)), 0, 0});
  }
  void Push(InputEvent event) { events.push_back(event); }
  // The terminal changed to show a screen of rows rows.
  void Resize(int rows) { events.push_back(InputEvent{InputKind::Resize, 0, rows, kScreenCols}); }
  // A mouse event at row, col, read at timeMs.
  void Mouse(InputKind kind, int row, int col, std::int64_t timeMs = 0) {
    InputEvent e{kind, 0, row, col};
    e.timeMs = timeMs;
    events.push_back(e);
  }
  // The events the bytes decode to, as a terminal would send them.
  void Bytes(std::string_view bytes) {
    KeyDecoder decoder = MakeKeyDecoder({}, true);
    FeedBytes(decoder, bytes);
    ExpireTimeout(decoder);
    InputEvent e;
    while (TakeEvent(decoder, e)) events.push_back(e);
  }

  void Present(const Screen& screen) override {
    ++presents;
    lastShown = screen;
    if (resized) afterResize.push_back(screen);
    resized = false;
  }
  InputEvent NextInput() override {
    if (events.empty()) throw ScriptExhausted();
    InputEvent e = events.front();
    events.pop_front();
    resized = e.kind == InputKind::Resize;
    return e;
  }
  bool TakeBreak() override {
    const bool was = breakPending;
    breakPending = false;
    return was;
  }
  void Bell() override { ++bells; }
  void SetMouseReporting(bool on) override { mouseOn = on; }
  void FlushInput() override { ++flushes; }

  std::deque<InputEvent> events;
  bool breakPending = false;
  int presents = 0;
  int bells = 0;
  int flushes = 0;
  bool mouseOn = false;
  Screen lastShown;
  // The screen shown first after each Resize.
  std::vector<Screen> afterResize;
  bool resized = false;
};

// The same cells, output position, colours and cursor.
inline bool SameScreen(const Screen& a, const Screen& b) {
  return a.size == b.size && a.cells == b.cells && a.row == b.row && a.col == b.col && a.fg == b.fg && a.bg == b.bg &&
         a.cursorVisible == b.cursorVisible && (!a.cursorVisible || (a.cursorFirstScan == b.cursorFirstScan &&
                                                                     a.cursorLastScan == b.cursorLastScan));
}

}  // namespace koredit
