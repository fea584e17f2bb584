#include "tui/line_field.h"

#include "tui/keyboard.h"
#include "tui/keys.h"

namespace koredit {
namespace {

struct Field {
  std::string& text;
  int length;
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

}  // namespace

void EditLineField(Console& console, std::string& text, std::int16_t& exitDirection) {
  Screen& screen = console.screen;
  const int originRow = screen.row;
  const int originCol = screen.col;
  const std::string saved = text;
  Field f{text, static_cast<int>(text.size())};

  for (;;) {
    MoveCursor(screen, originRow, originCol);
    ShowCursor(screen, false);
    WriteText(screen, text);
    MoveCursor(screen, originRow, originCol + f.c);
    if (console.insertMode) {
      SetCursorShape(screen, 1, 7);
    } else {
      SetCursorShape(screen, 6, 7);
    }
    ShowCursor(screen, true);

    const InputEvent event = WaitKeyOrPaste(console);
    if (event.kind == InputKind::Paste) {
      TypePasted(console, f, event);
      continue;
    }
    const KeyCode k = event.key;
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
      case key::kUp:
        exitDirection = 1;
        return;
      case key::kDown:
        exitDirection = -1;
        return;
      case key::kEnter:
        exitDirection = 0;
        return;
      case key::kLeft:
        if (f.c > 0) --f.c;
        break;
      case key::kRight:
        if (f.c < f.length - 1) ++f.c;
        break;
      case key::kHome:
        f.c = 0;
        break;
      case key::kEnd:
        f.c = EndOffset(f);
        break;
      case key::kCtrlEnd:
        if (f.length > 0) f.c = f.length - 1;
        break;
      case key::kCtrlRight:
        WordRight(f);
        break;
      case key::kCtrlLeft:
        WordLeft(f);
        break;
      case key::kCtrlY:
        text.assign(static_cast<std::size_t>(f.length), ' ');
        f.c = 0;
        break;
      case key::kCtrlQ:
        break;
      case key::kEsc:
        text = saved;
        f.c = 0;
        console.insertMode = false;
        break;
      case key::kCtrlPgDn:
        if (f.c >= 1) text.replace(static_cast<std::size_t>(f.c - 1), std::string::npos, static_cast<std::size_t>(f.length - f.c + 1), ' ');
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
}

}  // namespace koredit
