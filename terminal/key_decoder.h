// The key decoder: turns the bytes a terminal sends into input events, with
// KeyCodes as the PC keyboard gives them (character codes, scan code * 256
// for extended keys), the break (Ctrl+C), left mouse button presses and
// releases and the wheel, from mouse reports in the SGR and the X10 forms.
// Other mouse reports (other buttons, motion, drags) are dropped whole. It
// touches no terminal and no clock: the backend reads the bytes, feeds them
// here, and says when the Esc timeout has run out, so the decoding of every
// sequence can be tested without a terminal and without waiting, and its
// output does not depend on how the bytes were cut into reads.
//
// Sequences are found first in a table (the terminal's terminfo strings,
// then the sequences of the common terminal families: xterm, screen/tmux,
// rxvt, the Linux console), then by the general CSI/SS3 grammar, which also
// carries modifiers (Ctrl+cursor keys, also in the older form CSI mod letter),
// xterm's modifyOtherKeys form (CSI 27;mod;code ~), the CSI u form
// (CSI code;mod u) and SGR mouse reports.
//
// Esc followed by a key is decoded as that key with Alt, the key it follows
// kept beside it (InputEvent::afterEsc), since the same bytes come from an
// Esc typed just before the key: the screen reading it decides which it is.
// A bracketed paste (CSI 200~ ... CSI 201~) is one Paste event, its bytes
// never keys, and it keeps only its first kPasteKept characters.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/input_queue.h"
#include "tui/keys.h"
#include "tui/terminal.h"

namespace koredit {

// How long a lone Esc (or the start of any sequence) waits for the rest
// before it counts as typed alone.
constexpr int kEscTimeoutMs = 40;

struct KeySequence {
  std::string bytes;
  KeyCode key = 0;
};

// The terminfo key capabilities the decoder takes, with the key each names.
struct TerminfoKeyName {
  const char* capability;
  KeyCode key;
};
const std::vector<TerminfoKeyName>& TerminfoKeyNames();

// The key table of one terminal: lookup gives the string of a terminfo
// capability, or nullptr when the terminal has none. Strings that could eat
// typed text (not starting with Esc, and not a single control byte) are left
// out.
std::vector<KeySequence> KeyTableFromTerminfo(const std::function<const char*(const char* capability)>& lookup);

struct KeyDecoder {
  std::vector<KeySequence> table;  // the terminal's own sequences first
  bool utf8 = true;                // else bytes from 128 up are Latin-1
  std::string pending;             // bytes that may begin a longer sequence
  InputQueue events;               // decoded, not yet taken
  bool inPaste = false;            // between a paste's start and its end
  InputEvent paste;                // the paste so far
};

// A decoder for a terminal whose terminfo keys are terminalKeys; the
// sequences of the common terminal families are added after them.
KeyDecoder MakeKeyDecoder(std::vector<KeySequence> terminalKeys, bool utf8Input);
// Adds bytes read from the terminal and decodes all that is complete.
void FeedBytes(KeyDecoder& decoder, std::string_view bytes);
// True when bytes wait that could still become a longer sequence; the
// backend then waits up to kEscTimeoutMs for more and calls ExpireTimeout.
// Inside a paste nothing is decided by the time: only its end mark ends it.
bool AwaitsMoreBytes(const KeyDecoder& decoder);
// No more bytes came in time: decides the waiting bytes as they stand (a
// lone Esc is the Esc key; an unfinished sequence is dropped).
void ExpireTimeout(KeyDecoder& decoder);
// A paste whose end mark is lost (a terminal that died half-way, a cut
// link) would take every key typed after it, Ctrl+C included. When no byte
// of a paste under way has come for this long, the backend ends it where
// it stands with EndStalledPaste, and what follows is keys again.
constexpr int kPasteStallMs = 1000;
void EndStalledPaste(KeyDecoder& decoder);
// The next decoded event, in the order typed; false when there is none.
bool TakeEvent(KeyDecoder& decoder, InputEvent& event);
// Removes the first waiting break, if any; true when there was one. Takes
// no time when there is none, however many events wait.
bool TakeBreakEvent(KeyDecoder& decoder);
// Drops the decoded events but a break.
void DropAllButBreaks(KeyDecoder& decoder);
// Drops everything waiting. A paste under way stays one: its rest is
// dropped as it comes.
void ClearInput(KeyDecoder& decoder);

}  // namespace koredit
