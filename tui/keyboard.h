// Reading the keyboard: WaitKey for the screens that take commands, the main
// menu's one-character read, the tone, and the Ctrl+Break check. A break seen
// here ends the program through the failure path.
//
// An Alt key that came as Esc and another key is that Alt key only for a
// screen that acts on it (it names it in altKeys); for every other screen it
// is the two keys, Esc and then the other, so that an Esc typed just ahead
// of a key is never lost with it. A paste is text only for the fields that
// take it (WaitKeyOrPaste); everywhere else it is dropped whole, with the
// tone, as is a typed character that is no key. A change of the terminal's
// size is never seen by the screen waiting: the screen is made that size and
// every open part of it drawn again (tui/shown_parts), then the wait goes on.
#pragma once

#include <span>

#include "tui/console.h"
#include "tui/keys.h"

namespace koredit {

// Shows the screen, then waits for the next keystroke. Mouse events are
// passed over; a break ends the program.
KeyCode WaitKey(Console& console);
// Shows the screen, then waits for the next input event (keys and mouse).
InputEvent WaitInput(Console& console, std::span<const KeyCode> altKeys = {});
// As WaitKey, but a paste comes as one Paste event.
InputEvent WaitKeyOrPaste(Console& console);
// One character without echo: an extended key reads as one zero character.
std::uint8_t ReadMenuChar(Console& console);
// The 999 Hz tone of one timer tick: the terminal's bell.
void Tone(Console& console);
// Between two steps of longer work: ends the program when a break is waiting.
void CheckBreak(Console& console);

}  // namespace koredit
