// The parts of the screen open one over another (a screen, a prompt over it,
// a field in the prompt), each able to draw itself again, and the change of
// the screen's size that draws them all anew in the new layout, the
// outermost first, so that the one waiting for a key ends on top with its
// text, output position and cursor as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/console.h"

namespace koredit {

// While it lives, draw is part of what a change of size draws again. draw
// starts in the colours current when the part opened, and leaves the output
// position where the part opened over it begins; it reads the screen's
// layout anew each time.
class ShownPart {
 public:
  ShownPart(Console& console, std::function<void(Screen&)> draw);
  ~ShownPart();
  ShownPart(const ShownPart&) = delete;
  ShownPart& operator=(const ShownPart&) = delete;

  void Draw(Screen& screen) const;

 private:
  Console& console_;
  std::function<void(Screen&)> draw_;
  std::uint8_t fg_;
  std::uint8_t bg_;
};

// Text written at the output position, in the colours current then, that a
// change of size writes again after the parts under it, from where they
// leave the output position: a question, a message, "Redo from start".
// start, when given, is drawn first (where the text begins).
class KeptText {
 public:
  explicit KeptText(Console& console, std::function<void(Screen&)> start = {});

  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  // Text already on the screen at the output position (a typed line's
  // echo), written again only by a redraw.
  void Keep(std::string_view text);

 private:
  struct Piece {
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
    std::string text;
    bool lineBreak = false;
  };
  void Replay(Screen& screen) const;

  Console& console_;
  std::function<void(Screen&)> start_;
  std::vector<Piece> pieces_;
  ShownPart part_;
};

// Makes the screen that size, cleared and scrolling whole, and draws every
// open part again in its layout; ends in the colours current before.
void ChangeScreenSize(Console& console, ScreenSize size);

}  // namespace koredit
