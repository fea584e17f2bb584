// The Windows console's input records as input events, without the console:
// a key record (virtual key, scan code, the character it typed, the Ctrl,
// Alt and Shift keys held) as the PC keyboard's key code, a break for
// Ctrl+C, and a character of any keyboard layout as its code page 437 code;
// a mouse record as a press or release of the left button or a turn of the
// wheel at a cell of the window. The records are mirrored here field for
// field, their flag values as the console API defines them, so that the
// mapping is the same code on every system.
#pragma once

#include <cstdint>
#include <vector>

#include "tui/terminal.h"

namespace koredit {

namespace console {
// The control-key state of a key or mouse record.
constexpr std::uint32_t kRightAltPressed = 0x0001;
constexpr std::uint32_t kLeftAltPressed = 0x0002;
constexpr std::uint32_t kRightCtrlPressed = 0x0004;
constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
constexpr std::uint32_t kShiftPressed = 0x0010;
constexpr std::uint32_t kEnhancedKey = 0x0100;
// A mouse record's buttons (the high word: the wheel's turn) and flags.
constexpr std::uint32_t kLeftButton = 0x0001;
constexpr std::uint32_t kMouseMoved = 0x0001;
constexpr std::uint32_t kDoubleClick = 0x0002;
constexpr std::uint32_t kMouseWheeled = 0x0004;
constexpr std::uint32_t kMouseHWheeled = 0x0008;

// Virtual-key codes; letters and digits are their ASCII capitals.
namespace vk {
constexpr std::uint16_t kCancel = 0x03;
constexpr std::uint16_t kBack = 0x08;
constexpr std::uint16_t kTab = 0x09;
constexpr std::uint16_t kClear = 0x0C;
constexpr std::uint16_t kReturn = 0x0D;
constexpr std::uint16_t kShift = 0x10;
constexpr std::uint16_t kControl = 0x11;
constexpr std::uint16_t kMenu = 0x12;  // Alt
constexpr std::uint16_t kPause = 0x13;
constexpr std::uint16_t kCapital = 0x14;
constexpr std::uint16_t kEscape = 0x1B;
constexpr std::uint16_t kPrior = 0x21;
constexpr std::uint16_t kNext = 0x22;
constexpr std::uint16_t kEnd = 0x23;
constexpr std::uint16_t kHome = 0x24;
constexpr std::uint16_t kLeft = 0x25;
constexpr std::uint16_t kUp = 0x26;
constexpr std::uint16_t kRight = 0x27;
constexpr std::uint16_t kDown = 0x28;
constexpr std::uint16_t kInsert = 0x2D;
constexpr std::uint16_t kDelete = 0x2E;
constexpr std::uint16_t kLWin = 0x5B;
constexpr std::uint16_t kRWin = 0x5C;
constexpr std::uint16_t kApps = 0x5D;
constexpr std::uint16_t kNumpad0 = 0x60;
constexpr std::uint16_t kNumpad9 = 0x69;
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF12 = 0x7B;
constexpr std::uint16_t kNumLock = 0x90;
constexpr std::uint16_t kScroll = 0x91;
constexpr std::uint16_t kLShift = 0xA0;
constexpr std::uint16_t kRMenu = 0xA5;
constexpr std::uint16_t kOemPlus = 0xBB;   // the "=" and "+" key
constexpr std::uint16_t kOemMinus = 0xBD;  // the "-" and "_" key
}  // namespace vk
}  // namespace console

struct ConsoleKeyRecord {
  bool keyDown = false;
  int repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t unicodeChar = 0;  // a UTF-16 unit: a character beyond it comes in two records
  std::uint32_t controlKeys = 0;
};

struct ConsoleMouseRecord {
  int x = 0;  // the cell of the window, from 0
  int y = 0;
  std::uint32_t buttons = 0;
  std::uint32_t controlKeys = 0;
  std::uint32_t flags = 0;
};

// What the records before tell the next one.
struct ConsoleInputState {
  char16_t highSurrogate = 0;  // the first half of a character beyond U+FFFF
  bool leftDown = false;       // the left button is held
  std::int64_t lastPressMs = -1;  // when the left button was last pressed
};

// The events of a key record: none (a key released, a modifier or a key
// without a code), or the key's code or a break once for each of its
// repeats. Alt with a letter is an Alt key, AltGr (Ctrl with Alt) with a
// character the character; the character typed by Alt and the keypad's
// digits arrives as Alt is released.
std::vector<InputEvent> KeyRecordEvents(ConsoleInputState& state, const ConsoleKeyRecord& record);

// The event of a mouse record read at nowMs, at row and column from 1 of
// the window: a press or release of the left button, or a turn of the
// wheel; none for a move or another button. The second press of what the
// console reports as a double click (by the user's own setting of its
// speed) carries the time of the first, so that the program takes the two
// for a double click however far apart they came.
std::vector<InputEvent> MouseRecordEvents(ConsoleInputState& state, const ConsoleMouseRecord& record,
                                          std::int64_t nowMs);

}  // namespace koredit
