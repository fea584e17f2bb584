/*
 * Redraws the open parts of the screen after a change of size. Each ShownPart registers itself in
 * the console's list on construction and leaves it on destruction; ChangeScreenSize clears the
 * screen and draws the list in order. KeptText records what it writes as pieces, which its own
 * ShownPart replays.
 */
#include "tui/shown_parts.h"

#include <algorithm>

namespace koredit {

ShownPart::ShownPart(Console& console, std::function<void(Screen&)> draw)
    : console_(console), draw_(std::move(draw)), fg_(console.screen.fg), bg_(console.screen.bg) {
  console_.parts.push_back(this);
}

ShownPart::~ShownPart() {
  const auto it = std::find(console_.parts.begin(), console_.parts.end(), this);
  if (it != console_.parts.end()) console_.parts.erase(it);
}

void ShownPart::Draw(Screen& screen) const {
  SetColours(screen, fg_, bg_);
  draw_(screen);
}

// The part takes the current colours before start can change them.
KeptText::KeptText(Console& console, std::function<void(Screen&)> start)
    : console_(console), start_(std::move(start)), part_(console, [this](Screen& s) { Replay(s); }) {
  if (start_) start_(console_.screen);
}

void KeptText::Write(std::string_view text) {
  Keep(text);
  WriteText(console_.screen, text);
}

void KeptText::WriteLine(std::string_view text) {
  Write(text);
  // The break keeps its colours too, because a scroll fills the new row with them.
  pieces_.push_back(Piece{console_.screen.fg, console_.screen.bg, {}, true});
  koredit::WriteLine(console_.screen);
}

void KeptText::Keep(std::string_view text) {
  pieces_.push_back(Piece{console_.screen.fg, console_.screen.bg, std::string(text), false});
}

void KeptText::Replay(Screen& screen) const {
  if (start_) start_(screen);
  for (const Piece& piece : pieces_) {
    SetColours(screen, piece.fg, piece.bg);
    if (piece.lineBreak) {
      koredit::WriteLine(screen);
    } else {
      WriteText(screen, piece.text);
    }
  }
}

void ChangeScreenSize(Console& console, ScreenSize size) {
  Screen& screen = console.screen;
  const std::uint8_t fg = screen.fg;
  const std::uint8_t bg = screen.bg;
  SetScreenRows(screen, size.rows);
  // Scrolling range and cursor visibility go back to plain values first, so a part that needs
  // others has to set them while drawing.
  screen.scrollTop = 1;
  ShowCursor(screen, false);
  for (const ShownPart* part : console.parts) part->Draw(screen);
  SetColours(screen, fg, bg);
}

}  // namespace koredit
