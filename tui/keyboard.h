// Reading the keyboard: WaitKey for the screens that take commands, the main
// menu's one-character read, the tone, and the Ctrl+Break check. A break seen
// here ends the program through the failure path.
//
// Terminals send Alt with a key as Esc and then the key, in one burst. The
// screens that read extended keys (the editor, the weapon list, the fields,
// the prompts and every "Hit any key") take that burst as the Alt key, which
// each treats as it treats the extended keys it does not name. The main
// menu and its questions read characters, and the viewer leaves with Esc:
// there the burst is the two keys, Esc and then the other (so that Esc and
// Q typed fast quit at the menu). A paste is text only for the fields that
// take it (WaitKeyOrPaste); everywhere else it is dropped whole, with the
// tone, as is a typed character that is no key. A change of the terminal's
// size is never seen by the screen waiting: the screen is made that size and
// every open part of it drawn again (tui/shown_parts), then the wait goes on.
#pragma once

#include "tui/console.h"
#include "tui/keys.h"

namespace koredit {

// What Esc and another key in one burst of input are to the screen reading.
enum class EscBurst {
  kAltKey,   // the other key with Alt, an extended key
  kTwoKeys,  // Esc, and then the other key
};

// Shows the screen, then waits for the next keystroke, Esc and a key in
// one burst read as the Alt key. Mouse events are passed over; a break ends
// the program.
KeyCode WaitKey(Console& console);
// Shows the screen, then waits for the next input event (keys and mouse).
InputEvent WaitInput(Console& console, EscBurst escBurst);
// As WaitKey, but a paste comes as one Paste event.
InputEvent WaitKeyOrPaste(Console& console);
// One character without echo: an extended key reads as one zero character,
// and Esc and a key in one burst as the two.
std::uint8_t ReadMenuChar(Console& console);
// The 999 Hz tone of one timer tick: the terminal's bell.
void Tone(Console& console);
// Between two steps of longer work: ends the program when a break is waiting.
void CheckBreak(Console& console);

}  // namespace koredit
