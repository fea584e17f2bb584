// Reading the keyboard: WaitKey for the screens that take commands, the main
// menu's one-character read, the tone, and the Ctrl+Break check. A break seen
// here ends the program through the failure path.
#pragma once

#include "tui/console.h"
#include "tui/keys.h"

namespace koredit {

// Shows the screen, then waits for the next keystroke. Mouse events are
// passed over; a break ends the program.
KeyCode WaitKey(Console& console);
// Shows the screen, then waits for the next input event (keys and mouse).
InputEvent WaitInput(Console& console);
// One character without echo: an extended key reads as one zero character.
std::uint8_t ReadMenuChar(Console& console);
// The 999 Hz tone of one timer tick: the terminal's bell.
void Tone(Console& console);
// Between two steps of longer work: ends the program when a break is waiting.
void CheckBreak(Console& console);

}  // namespace koredit
