/*
 * Finds the codes of cursor, editing and function keys in one table, ScansOf, whose rows hold a
 * key's scan codes plain and with Shift, Ctrl and Alt. ModifiedPcKey picks one entry of a row,
 * while WithAltScan searches the plain entries to turn a finished code into its Alt form.
 * Character keys bypass the table: AltCharacterKey and TypedCharacterKey work from the character
 * alone.
 */
#include "terminal/pc_keys.h"

#include <cstdint>

#include "base/cp437.h"

namespace koredit {
namespace {

// Scan codes of a key plain, with Shift, with Ctrl and with Alt.
struct ModifiedScans {
  int plain, shift, ctrl, alt;
};

ModifiedScans ScansOf(PcKey key, int fIndex) {
  switch (key) {
    case PcKey::Up: return {0x48, 0x48, 0x8D, 0x98};
    case PcKey::Down: return {0x50, 0x50, 0x91, 0xA0};
    case PcKey::Left: return {0x4B, 0x4B, 0x73, 0x9B};
    case PcKey::Right: return {0x4D, 0x4D, 0x74, 0x9D};
    case PcKey::Home: return {0x47, 0x47, 0x77, 0x97};
    case PcKey::End: return {0x4F, 0x4F, 0x75, 0x9F};
    case PcKey::PgUp: return {0x49, 0x49, 0x84, 0x99};
    case PcKey::PgDn: return {0x51, 0x51, 0x76, 0xA1};
    case PcKey::Insert: return {0x52, 0x52, 0x92, 0xA2};
    case PcKey::Delete: return {0x53, 0x53, 0x93, 0xA3};
    case PcKey::Function:
      // F1 to F10 have consecutive codes, so F3 (fIndex 2) is 0x3D plain and 0x56 with Shift. F11
      // and F12 have rows of their own, and an fIndex above 11 would get F12's.
      if (fIndex < 10) return {0x3B + fIndex, 0x54 + fIndex, 0x5E + fIndex, 0x68 + fIndex};
      if (fIndex == 10) return {0x85, 0x87, 0x89, 0x8B};
      return {0x86, 0x88, 0x8A, 0x8C};
  }
  return {0, 0, 0, 0};
}

bool IsLetterOrDigit(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

KeyCode ModifiedPcKey(PcKey key, int fIndex, PcModifiers m) {
  const ModifiedScans s = ScansOf(key, fIndex);
  if (m.ctrl) return ScanKey(s.ctrl);
  if (m.alt) return ScanKey(s.alt);
  if (m.shift) return ScanKey(s.shift);
  return ScanKey(s.plain);
}

KeyCode WithAltScan(KeyCode key) {
  for (PcKey k : {PcKey::Up, PcKey::Down, PcKey::Left, PcKey::Right, PcKey::Home, PcKey::End, PcKey::PgUp,
                  PcKey::PgDn, PcKey::Insert, PcKey::Delete}) {
    const ModifiedScans s = ScansOf(k, 0);
    // Ctrl codes and shifted function keys equal no plain code, so they fall through unchanged. A
    // shifted cursor key shares its plain code and does get the Alt form.
    if (ScanKey(s.plain) == key) return ScanKey(s.alt);
  }
  for (int f = 0; f < 12; ++f) {
    const ModifiedScans s = ScansOf(PcKey::Function, f);
    if (ScanKey(s.plain) == key) return ScanKey(s.alt);
  }
  return key;
}

std::optional<KeyCode> AltCharacterKey(char32_t c) {
  // The test admits ASCII only, so the narrowing to char loses nothing.
  if (IsLetterOrDigit(c)) return key::AltKey(static_cast<char>(c));
  switch (c) {
    case '-': return ScanKey(0x82);
    case '=': return ScanKey(0x83);
    case 13: return ScanKey(0x1C);
    case 8:
    case 127: return ScanKey(0x0E);
    case 9: return ScanKey(0xA5);
    default: return std::nullopt;
  }
}

KeyCode TypedCharacterKey(char32_t ch) {
  const std::optional<std::uint8_t> code = UnicodeToCp437(ch);
  if (!code || *code < 32) return kUnmappedCharKey;
  return static_cast<KeyCode>(*code);
}

}  // namespace koredit
