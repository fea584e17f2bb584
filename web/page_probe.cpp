// The page's test vehicle, not the editor: a small program on the browser's
// backend (terminal/browser_terminal) that shows what the editor cannot
// show one by one: the program's code of every key the page sends, the cell
// of every click and turn of the wheel, the text of a paste, and every glyph
// of code page 437 in the 16 PC colours. Built with the tests only.
#include <cstdio>
#include <string>

#include "ending/program_exit.h"
#include "terminal/system_terminal.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {
namespace {

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
  return text;
}

struct Probe {
  std::string lastKey = "none";
  std::string lastMouse = "none";
  std::string lastPaste = "none";
};

void Draw(Screen& s, const Probe& p) {
  ClearScreen(s);
  SetColours(s, 15, 1);
  WriteTextAt(s, 1, 1, std::string(kScreenCols, ' '));
  WriteTextAt(s, 1, 2, "koredit page probe: a test program of the web build, not the editor");
  SetColours(s, 7, 0);
  WriteTextAt(s, 3, 2, "Colours:");
  for (int c = 0; c < 16; ++c) {
    SetColours(s, c == 0 ? 7 : 0, c);
    WriteTextAt(s, 3, 12 + 3 * c, " " + std::string(1, "0123456789ABCDEF"[c]) + " ");
  }
  SetColours(s, 7, 0);
  std::string glyphs;
  for (int b = 1; b < 32; ++b) glyphs += static_cast<char>(b);
  glyphs += '\x7f';
  WriteTextAt(s, 4, 2, "Glyphs:");
  WriteTextAt(s, 4, 12, glyphs);
  std::string box;
  for (int b = 176; b <= 223; ++b) box += static_cast<char>(b);
  WriteTextAt(s, 5, 12, box);
  std::string high;
  for (int b = 128; b < 176; ++b) high += static_cast<char>(b);
  WriteTextAt(s, 6, 12, high);
  std::string rest;
  for (int b = 224; b < 256; ++b) rest += static_cast<char>(b);
  WriteTextAt(s, 7, 12, rest);
  WriteTextAt(s, 19, 2, "Last key: " + p.lastKey);
  WriteTextAt(s, 20, 2, "Last mouse: " + p.lastMouse);
  WriteTextAt(s, 21, 2, "Last paste: " + p.lastPaste);
  SetColours(s, 0, 7);
  WriteTextAt(s, s.size.rows, 1, std::string(kScreenCols, ' '));
  WriteTextAt(s, s.size.rows, 2, "Esc ends");
  ShowCursor(s, false);
}

const char* MouseWords(InputKind kind) {
  switch (kind) {
    case InputKind::MousePress: return "press";
    case InputKind::MouseRelease: return "release";
    case InputKind::WheelUp: return "wheel up";
    default: return "wheel down";
  }
}

void Run(Terminal& terminal) {
  Probe p;
  Screen screen;
  terminal.SetMouseReporting(true);
  for (;;) {
    Draw(screen, p);
    terminal.Present(screen);
    const InputEvent e = terminal.NextInput();
    switch (e.kind) {
      case InputKind::Resize: SetScreenRows(screen, e.row); break;
      case InputKind::Break: throw ProgramExit{kExitFailure, "ended with Ctrl+C"};
      case InputKind::Key:
        if (e.key == key::kEsc) throw ProgramExit{0, "ended with Esc"};
        p.lastKey = Hex(e.key);
        break;
      case InputKind::Paste: p.lastPaste = "\"" + e.text + "\"" + (e.pasteCut ? " cut" : ""); break;
      default:
        p.lastMouse = std::string(MouseWords(e.kind)) + " at row " + std::to_string(e.row) + ", column " +
                      std::to_string(e.col);
        break;
    }
  }
}

}  // namespace
}  // namespace koredit

int main() {
  const koredit::SystemRun run;
  koredit::ProgramExit end;
  try {
    auto terminal = koredit::StartTerminal();
    koredit::Run(*terminal);
  } catch (const koredit::ProgramExit& e) {
    end = e;
  }
  koredit::RestoreTerminal();
  std::fprintf(stderr, "koredit: %s\n", end.message.c_str());
  koredit::EndRun(end.signal);
  return end.status;
}
