// Key codes: one keystroke as a signed 16-bit value, the character code for
// an ordinary key and the PC scan code * 256 for an extended key. The named
// values are the ones the program's screens compare with.
#pragma once

#include <cstdint>

namespace koredit {

using KeyCode = std::int16_t;

constexpr KeyCode ScanKey(int scan) { return static_cast<KeyCode>(static_cast<std::uint16_t>(scan << 8)); }

// A typed character that is no key: one without a code page 437 code, or
// one whose code is a control code (♪ is 13, Enter's code; ← is 27, Esc's).
// Its low byte is 0 and it lies outside 32..255, so no screen takes it for
// a character or a command.
constexpr KeyCode kUnmappedCharKey = ScanKey(0xFF);

namespace key {
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kTab = 9;
constexpr KeyCode kCtrlEnter = 10;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kCtrlQ = 17;
constexpr KeyCode kCtrlY = 25;
constexpr KeyCode kCtrlZ = 26;
constexpr KeyCode kEsc = 27;
constexpr KeyCode kHash = '#';
constexpr KeyCode kPlus = '+';
constexpr KeyCode kMinus = '-';
constexpr KeyCode kUnderscore = '_';
constexpr KeyCode kGrave = '`';
constexpr KeyCode kTilde = '~';

constexpr KeyCode kAltG = ScanKey(0x22);
constexpr KeyCode kAltN = ScanKey(0x31);
constexpr KeyCode kF1 = ScanKey(0x3B);
constexpr KeyCode kF2 = ScanKey(0x3C);
constexpr KeyCode kF3 = ScanKey(0x3D);
constexpr KeyCode kF4 = ScanKey(0x3E);
constexpr KeyCode kF5 = ScanKey(0x3F);
constexpr KeyCode kF6 = ScanKey(0x40);
constexpr KeyCode kF7 = ScanKey(0x41);
constexpr KeyCode kF8 = ScanKey(0x42);
constexpr KeyCode kF9 = ScanKey(0x43);
constexpr KeyCode kF10 = ScanKey(0x44);
constexpr KeyCode kF11 = ScanKey(0x85);
constexpr KeyCode kF12 = ScanKey(0x86);
constexpr KeyCode kHome = ScanKey(0x47);
constexpr KeyCode kUp = ScanKey(0x48);
constexpr KeyCode kPgUp = ScanKey(0x49);
constexpr KeyCode kLeft = ScanKey(0x4B);
constexpr KeyCode kRight = ScanKey(0x4D);
constexpr KeyCode kEnd = ScanKey(0x4F);
constexpr KeyCode kDown = ScanKey(0x50);
constexpr KeyCode kPgDn = ScanKey(0x51);
constexpr KeyCode kInsert = ScanKey(0x52);
constexpr KeyCode kDelete = ScanKey(0x53);
constexpr KeyCode kCtrlLeft = ScanKey(0x73);
constexpr KeyCode kCtrlRight = ScanKey(0x74);
constexpr KeyCode kCtrlEnd = ScanKey(0x75);
constexpr KeyCode kCtrlPgDn = ScanKey(0x76);
constexpr KeyCode kCtrlHome = ScanKey(0x77);
constexpr KeyCode kCtrlPgUp = ScanKey(0x84);
constexpr KeyCode kCtrlUp = ScanKey(0x8D);
constexpr KeyCode kCtrlDown = ScanKey(0x91);
constexpr KeyCode kCtrlInsert = ScanKey(0x92);
constexpr KeyCode kCtrlDelete = ScanKey(0x93);

// Alt with a letter or digit: the PC keyboard's scan codes.
KeyCode AltKey(char letterOrDigit);  // 0 when there is none
}  // namespace key

}  // namespace koredit
