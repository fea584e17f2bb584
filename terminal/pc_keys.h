// The PC keyboard's codes for keys with modifiers, whatever reported them:
// a cursor, editing or function key with Shift, Ctrl or Alt as its scan
// code, Alt with a character key, and a typed character as its code page
// 437 code. The byte decoder of a terminal and the console's key events
// both give their keys through here.
#pragma once

#include <optional>

#include "tui/keys.h"

namespace koredit {

// The keys whose codes change with Shift, Ctrl and Alt.
enum class PcKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Insert, Delete, Function };

struct PcModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The code of key (for Function, of F1 + fIndex, fIndex 0 to 11) with the
// modifiers held; Ctrl goes before Alt, Alt before Shift.
KeyCode ModifiedPcKey(PcKey key, int fIndex, PcModifiers modifiers);

// The Alt form of a plain cursor, editing or function key; any other key
// (one with Ctrl, say, which goes before Alt) stays as it is.
KeyCode WithAltScan(KeyCode key);

// Alt with a key: the PC gives scan codes for letters, digits, "-", "=",
// Enter (13), Backspace (8 or 127) and Tab (9); Alt with any other key
// gives nothing.
std::optional<KeyCode> AltCharacterKey(char32_t c);

// A character typed as such: its code page 437 code, unless it has none or
// its code is a control code, which would act as a key (♪ as Enter): then
// kUnmappedCharKey.
KeyCode TypedCharacterKey(char32_t ch);

}  // namespace koredit
