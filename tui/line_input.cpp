/*
 * Reads one line of typed or pasted characters, echoing them from the output position. Both public
 * functions run the same loop in ReadLine, and the EscKey value decides whether Esc and Ctrl+Y
 * act. The loop and the redraw callback share the text, row, start column and room by reference,
 * so after a redraw elsewhere on the screen typing goes on at the new place.
 */
#include "tui/line_input.h"

#include <algorithm>

#include "tui/keyboard.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

enum class EscKey { kIgnored, kGivesUp };

std::optional<std::string> ReadLine(Console& console, std::string text, EscKey esc) {
  Screen& screen = console.screen;
  int row = 0;
  int startCol = 0;
  std::size_t room = 0;
  // The line starts where the next character would go; column 80 stays
  // free for the cursor, so the echo never wraps or scrolls.
  const auto start = [&](Screen& s) {
    // A pending wrap means column 80 was just filled, so the line has to begin on the next row.
    if (s.pendingWrap) WriteLine(s);
    row = s.row;
    startCol = s.col;
    // Starting in column 75 leaves room for 5 characters, columns 75 to 79.
    room = startCol < kScreenCols ? static_cast<std::size_t>(kScreenCols - startCol) : 0;
  };
  start(screen);
  if (text.size() > room) text.resize(room);
  WriteText(screen, text);
  const ShownPart shown(console, [&](Screen& s) {
    start(s);
    WriteText(s, text);
    SetCursorShape(s, 6, 7);
    ShowCursor(s, true);
  });
  SetCursorShape(screen, 6, 7);
  ShowCursor(screen, true);
  for (;;) {
    MoveCursor(screen, row, startCol + static_cast<int>(text.size()));
    const InputEvent event = WaitKeyOrPaste(console);
    if (event.kind == InputKind::Paste) {
      // Pasted text is typed, as far as the row has room: the rest sounds
      // the tone once.
      const std::size_t fits = std::min(event.text.size(), room - std::min(room, text.size()));
      text += event.text.substr(0, fits);
      WriteText(screen, std::string_view(event.text).substr(0, fits));
      if (fits < event.text.size() || event.pasteCut) Tone(console);
      continue;
    }
    const KeyCode k = event.key;
    if (k == key::kEnter) break;
    if (esc == EscKey::kGivesUp && k == key::kEsc) {
      ShowCursor(screen, false);
      return std::nullopt;
    }
    if (esc == EscKey::kGivesUp && k == key::kCtrlY) {
      MoveCursor(screen, row, startCol);
      WriteText(screen, std::string(text.size(), ' '));
      text.clear();
      continue;
    }
    if (k == key::kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
      MoveCursor(screen, row, startCol + static_cast<int>(text.size()));
      // The blank moves the output position on; the MoveCursor at the top of the loop brings it
      // back.
      WriteText(screen, " ");
    } else if (k >= 32 && k <= 255) {
      if (text.size() >= room) {
        Tone(console);
        continue;
      }
      const char c = static_cast<char>(k);
      text.push_back(c);
      WriteText(screen, std::string_view(&c, 1));
    }
  }
  ShowCursor(screen, false);
  return text;
}

}  // namespace

// The dereference holds because kIgnored never takes the path that returns nullopt.
std::string ReadTypedLine(Console& console) { return *ReadLine(console, {}, EscKey::kIgnored); }

std::optional<std::string> EditTypedLine(Console& console, std::string text) {
  return ReadLine(console, std::move(text), EscKey::kGivesUp);
}

}  // namespace koredit
