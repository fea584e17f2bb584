#include "tui/line_field.h"

#include <optional>

#include "tui/keyboard.h"
#include "tui/keys.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

struct Field {
  std::string& text;
  const std::string saved;  // what Esc puts back
  int length;
  int row;  // where the field starts
  int col;
  int c = 0;  // cursor offset, 0 to length
};

bool IsBlank(const Field& f, int offset) { return f.text[static_cast<std::size_t>(offset)] == ' '; }

// Word left looks at the cell after the field too, which counts as a word
// character.
bool IsBlankOrAfter(const Field& f, int offset) { return offset < f.length && IsBlank(f, offset); }

void RemoveAt(Field& f, int offset) {
  f.text.erase(static_cast<std::size_t>(offset), 1);
  f.text.push_back(' ');
}

void WordRight(Field& f) {
  if (f.c >= f.length - 1) return;
  while (!IsBlank(f, f.c) && f.c < f.length - 1) ++f.c;
  while (IsBlank(f, f.c) && f.c < f.length - 1) ++f.c;
}

void WordLeft(Field& f) {
  while (!IsBlankOrAfter(f, f.c) && f.c > 0) --f.c;
  while (IsBlankOrAfter(f, f.c) && f.c > 0) --f.c;
  while (!IsBlankOrAfter(f, f.c) && f.c > 0) --f.c;
  if (f.c > 0) ++f.c;
}

// Just after the last character that is neither a blank nor a zero
// character; after the field when there is none.
int EndOffset(const Field& f) {
  for (int i = f.length - 1; i >= 0; --i) {
    const char ch = f.text[static_cast<std::size_t>(i)];
    if (ch != ' ' && ch != '\0') return i + 1;
  }
  return f.length;
}

void Type(Console& console, Field& f, char ch) {
  const auto at = static_cast<std::size_t>(f.c);
  if (console.insertMode) {
    if (f.c < f.length) {
      f.text.insert(at, 1, ch);
      f.text.pop_back();
    }
  } else if (f.c < f.length) {
    f.text[at] = ch;
  }
  if (f.c < f.length) {
    ++f.c;
  } else {
    Tone(console);
  }
}

// A paste types its characters in turn while the cursor is in the field;
// what does not fit, or cannot be typed, sounds the tone once.
void TypePasted(Console& console, Field& f, const InputEvent& paste) {
  bool cut = paste.pasteCut;
  for (const char ch : paste.text) {
    if (f.c >= f.length) {
      cut = true;
      break;
    }
    Type(console, f, ch);
  }
  if (cut) Tone(console);
}

// The text, and the cursor in it shaped for the typing mode.
void Show(Screen& screen, const Field& f, bool insertMode) {
  ShowCursor(screen, false);
  WriteTextAt(screen, f.row, f.col, f.text);
  MoveCursor(screen, f.row, f.col + f.c);
  if (insertMode) {
    SetCursorShape(screen, 1, 7);
  } else {
    SetCursorShape(screen, 6, 7);
  }
  ShowCursor(screen, true);
}

std::optional<LineFieldExit> ExitOf(KeyCode k) {
  switch (k) {
    case key::kEnter: return LineFieldExit::kEnter;
    case key::kUp: return LineFieldExit::kUp;
    case key::kDown: return LineFieldExit::kDown;
    default: return std::nullopt;
  }
}

// The keys that move the cursor; false for any other key.
bool MoveCursorInField(Field& f, KeyCode k) {
  switch (k) {
    case key::kLeft:
      if (f.c > 0) --f.c;
      return true;
    case key::kRight:
      if (f.c < f.length - 1) ++f.c;
      return true;
    case key::kHome:
      f.c = 0;
      return true;
    case key::kEnd:
      f.c = EndOffset(f);
      return true;
    case key::kCtrlEnd:
      if (f.length > 0) f.c = f.length - 1;
      return true;
    case key::kCtrlRight:
      WordRight(f);
      return true;
    case key::kCtrlLeft:
      WordLeft(f);
      return true;
    default:
      return false;
  }
}

// The keys that change the text or the typing mode, and the characters
// typed; any other key sounds the tone.
void ChangeField(Console& console, Field& f, KeyCode k) {
  switch (k) {
    case key::kInsert:
      console.insertMode = !console.insertMode;
      break;
    case key::kBackspace:
      if (f.c > 0) {
        RemoveAt(f, f.c - 1);
        --f.c;
      }
      break;
    case key::kDelete:
      if (f.c < f.length) RemoveAt(f, f.c);
      break;
    case key::kCtrlY:
      f.text.assign(static_cast<std::size_t>(f.length), ' ');
      f.c = 0;
      break;
    case key::kCtrlQ:
      break;
    case key::kEsc:
      f.text = f.saved;
      f.c = 0;
      console.insertMode = false;
      break;
    case key::kCtrlPgDn:
      if (f.c >= 1) {
        const auto from = static_cast<std::size_t>(f.c - 1);
        f.text.replace(from, std::string::npos, static_cast<std::size_t>(f.length) - from, ' ');
      }
      break;
    default:
      if (k >= 32 && k <= 255) {
        Type(console, f, static_cast<char>(static_cast<unsigned char>(k)));
      } else {
        Tone(console);
      }
      break;
  }
}

}  // namespace

LineFieldExit EditLineField(Console& console, std::string& text) {
  Field f{text, text, static_cast<int>(text.size()), console.screen.row, console.screen.col};
  // Drawn again from the output position the parts under it leave.
  const ShownPart shown(console, [&](Screen& s) {
    f.row = s.row;
    f.col = s.col;
    Show(s, f, console.insertMode);
  });
  for (;;) {
    Show(console.screen, f, console.insertMode);
    const InputEvent event = WaitKeyOrPaste(console);
    if (event.kind == InputKind::Paste) {
      TypePasted(console, f, event);
      continue;
    }
    if (const std::optional<LineFieldExit> exit = ExitOf(event.key)) return *exit;
    if (!MoveCursorInField(f, event.key)) ChangeField(console, f, event.key);
  }
}

}  // namespace koredit
