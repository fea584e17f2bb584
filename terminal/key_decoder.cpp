#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "terminal/pc_keys.h"

namespace koredit {
namespace {

constexpr char kEsc = '\x1b';

// Longest run of parameter bytes a sequence may have before it counts as
// garbage; real key and mouse reports are far shorter.
constexpr std::size_t kMaxSequence = 48;
constexpr std::size_t kMaxPending = 4 * kMaxSequence;
constexpr std::size_t kKeptOfLongSequence = 2 * kMaxSequence;

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
PcModifiers ModifiersOf(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return PcModifiers{(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

InputEvent KeyEvent(KeyCode key) { return InputEvent{InputKind::Key, key, 0, 0}; }

// One byte typed on its own.
InputEvent ByteEvent(std::uint8_t b) {
  if (b == 3) return InputEvent{InputKind::Break, 0, 0, 0};
  if (b == 127) return KeyEvent(key::kBackspace);
  if (b == 0) return KeyEvent(ScanKey(0x03));  // Ctrl+@ (Ctrl+2) on the PC
  return KeyEvent(static_cast<KeyCode>(b));
}

InputEvent CharacterEvent(char32_t ch) { return KeyEvent(TypedCharacterKey(ch)); }

std::optional<InputEvent> AltEvent(char32_t c) {
  const std::optional<KeyCode> key = AltCharacterKey(c);
  if (!key) return std::nullopt;
  return KeyEvent(*key);
}

// Esc, then the byte c: Alt with the key c, which stays beside it, when
// that Alt key exists; else nothing, and the two are read as two keys.
std::optional<InputEvent> EscapedAltEvent(char32_t c) {
  std::optional<InputEvent> alt = AltEvent(c);
  if (alt) alt->afterEsc = ByteEvent(static_cast<std::uint8_t>(c)).key;
  return alt;
}

// A key reported with its character code and modifiers (modifyOtherKeys and
// CSI u): what the PC keyboard gives for that combination.
std::optional<InputEvent> OtherKeyEvent(long code, int modifierParameter) {
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  // Private-use code points name keys of their own protocol (keypad, media).
  if (code >= 0xE000 && code <= 0xF8FF) return std::nullopt;
  const PcModifiers m = ModifiersOf(modifierParameter);
  const auto c = static_cast<char32_t>(code);
  if (c >= 128) return CharacterEvent(c);
  if (m.alt) return AltEvent(c);
  if (m.ctrl) {
    if (c >= 'a' && c <= 'z') return ByteEvent(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c >= '@' && c <= '_') return ByteEvent(static_cast<std::uint8_t>(c - '@'));
    switch (c) {
      case 13: return KeyEvent(key::kCtrlEnter);
      case 9: return KeyEvent(ScanKey(0x94));
      case 8:
      case 127: return KeyEvent(127);
      case '2': return KeyEvent(ScanKey(0x03));
      case '6': return KeyEvent(30);
      case '-': return KeyEvent(31);
      default: break;
    }
    return ByteEvent(static_cast<std::uint8_t>(c));
  }
  if (m.shift) {
    if (c == 9) return KeyEvent(ScanKey(0x0F));
    if (c >= 'a' && c <= 'z') return KeyEvent(static_cast<KeyCode>(c - 'a' + 'A'));
  }
  if (c == 8) return KeyEvent(key::kBackspace);
  return ByteEvent(static_cast<std::uint8_t>(c));
}

// The parameters of a CSI or SS3 sequence; a missing one is 0. Only the
// first part of a colon-separated parameter counts.
struct Sequence {
  char prefix = 0;  // "<", "=", ">" or "?" right after CSI
  std::vector<long> params;
  bool intermediates = false;
  char final = 0;
};

long Param(const Sequence& s, std::size_t i, long missing) {
  if (i >= s.params.size() || s.params[i] == 0) return missing;
  return s.params[i];
}

std::vector<long> ParseParams(std::string_view text) {
  std::vector<long> out;
  long value = 0;
  bool inSub = false;
  for (char c : text) {
    if (c == ';') {
      out.push_back(value);
      value = 0;
      inSub = false;
    } else if (c == ':') {
      inSub = true;
    } else if (c >= '0' && c <= '9' && !inSub) {
      if (value < 1000000) value = value * 10 + (c - '0');
    }
  }
  out.push_back(value);
  return out;
}

std::optional<PcKey> TildeKey(long n, int& fIndex) {
  fIndex = 0;
  switch (n) {
    case 1:
    case 7: return PcKey::Home;
    case 2: return PcKey::Insert;
    case 3: return PcKey::Delete;
    case 4:
    case 8: return PcKey::End;
    case 5: return PcKey::PgUp;
    case 6: return PcKey::PgDn;
    default: break;
  }
  static constexpr std::array<long, 12> kFunctionNumbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (std::size_t i = 0; i < kFunctionNumbers.size(); ++i) {
    if (kFunctionNumbers[i] == n) {
      fIndex = static_cast<int>(i);
      return PcKey::Function;
    }
  }
  return std::nullopt;
}

// A cursor or function key named by the final byte of CSI or SS3.
std::optional<PcKey> LetterKey(char final, int& fIndex) {
  fIndex = 0;
  switch (final) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'H': return PcKey::Home;
    case 'F': return PcKey::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      fIndex = final - 'P';
      return PcKey::Function;
    default: return std::nullopt;
  }
}

// The button number of a mouse report: its low two bits with 64 for the
// wheel (64 up, 65 down, 66 and 67 sideways) and 128 for buttons 8 to 11;
// 32 marks motion; 4, 8 and 16 are Shift, Alt and Ctrl, which change nothing
// here. A release in the SGR form names its button; in the X10 form it is
// button 3 whichever was let go (only the left one is looked at anyway).
std::optional<InputKind> MouseKind(long button, bool released) {
  if ((button & (32 | 128)) != 0) return std::nullopt;
  if ((button & 64) != 0) {
    if (released) return std::nullopt;
    if ((button & 3) == 0) return InputKind::WheelUp;
    if ((button & 3) == 1) return InputKind::WheelDown;
    return std::nullopt;
  }
  if ((button & 3) != 0) return std::nullopt;
  return released ? InputKind::MouseRelease : InputKind::MousePress;
}

std::optional<InputEvent> MouseEvent(long button, bool released, long row, long col) {
  if (row < 1 || col < 1 || row > 10000 || col > 10000) return std::nullopt;
  const std::optional<InputKind> kind = MouseKind(button, released);
  if (!kind) return std::nullopt;
  return InputEvent{*kind, 0, static_cast<int>(row), static_cast<int>(col)};
}

// The SGR form: CSI < button ; col ; row, then M for a press, m for a release.
std::optional<InputEvent> SgrMouseEvent(const Sequence& s) {
  if (s.params.size() < 3) return std::nullopt;
  return MouseEvent(s.params[0], s.final == 'm', s.params[2], s.params[1]);
}

std::optional<InputEvent> CsiEvent(const Sequence& s) {
  if (s.prefix == '<') {
    if (s.final == 'M' || s.final == 'm') return SgrMouseEvent(s);
    return std::nullopt;
  }
  if (s.prefix != 0 || s.intermediates) return std::nullopt;
  int fIndex = 0;
  switch (s.final) {
    case '~':
    case '^':  // rxvt: with Ctrl
    case '$':  // rxvt: with Shift
    case '@': {  // rxvt: with Ctrl and Shift
      const long n = Param(s, 0, 0);
      if (n == 27 && s.final == '~') return OtherKeyEvent(Param(s, 2, 0), static_cast<int>(Param(s, 1, 1)));
      const std::optional<PcKey> base = TildeKey(n, fIndex);
      if (!base) return std::nullopt;
      PcModifiers m = ModifiersOf(static_cast<int>(Param(s, 1, 1)));
      if (s.final == '^' || s.final == '@') m.ctrl = true;
      if (s.final == '$' || s.final == '@') m.shift = true;
      return KeyEvent(ModifiedPcKey(*base, fIndex, m));
    }
    case 'u': return OtherKeyEvent(Param(s, 0, 0), static_cast<int>(Param(s, 1, 1)));
    case 'Z': return KeyEvent(ScanKey(0x0F));  // Shift+Tab
    case 'a':  // rxvt: Shift with the cursor keys
    case 'b':
    case 'c':
    case 'd': {
      const std::optional<PcKey> base = LetterKey(static_cast<char>(s.final - 'a' + 'A'), fIndex);
      return KeyEvent(ModifiedPcKey(*base, 0, PcModifiers{}));
    }
    default: break;
  }
  const std::optional<PcKey> base = LetterKey(s.final, fIndex);
  if (!base) return std::nullopt;
  // CSI 1;mod letter, or the older form CSI mod letter (xterm with
  // modifyCursorKeys 0: "CSI 5 D" is Ctrl+Left).
  const long modifier = s.params.size() >= 2 ? Param(s, 1, 1) : Param(s, 0, 1);
  return KeyEvent(ModifiedPcKey(*base, fIndex, ModifiersOf(static_cast<int>(modifier))));
}

std::optional<InputEvent> Ss3Event(const Sequence& s) {
  int fIndex = 0;
  if (const std::optional<PcKey> base = LetterKey(s.final, fIndex)) {
    const int modifier = s.params.empty() ? 1 : static_cast<int>(s.params.back());
    return KeyEvent(ModifiedPcKey(*base, fIndex, ModifiersOf(modifier)));
  }
  // rxvt: Ctrl with the cursor keys.
  if (s.final >= 'a' && s.final <= 'd') {
    const std::optional<PcKey> base = LetterKey(static_cast<char>(s.final - 'a' + 'A'), fIndex);
    return KeyEvent(ModifiedPcKey(*base, 0, PcModifiers{false, false, true}));
  }
  // The keypad in application mode.
  if (s.final == 'M') return KeyEvent(key::kEnter);
  if (s.final == 'X') return KeyEvent('=');
  if (s.final >= 'j' && s.final <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return KeyEvent(static_cast<KeyCode>(kKeypad[s.final - 'j']));
  }
  return std::nullopt;
}

// The outcome of looking at the bytes at the front: how many bytes make up
// the next item (0: not decided yet, wait for more), and its event if any.
struct Step {
  std::size_t length = 0;
  std::optional<InputEvent> event;
  bool pasteBegins = false;
};

// Not constexpr: an event may hold text, and libc++ 14 has no constexpr
// std::string.
const Step kWait{};

bool IsParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F && b != '$'; }
// rxvt ends its Shift sequences with "$", otherwise an intermediate byte.
bool IsFinalByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

// Scans parameters, intermediates and the final byte from position start.
// Returns the length up to and including the final byte, 0 when the bytes
// end first, or a negative length when a byte that cannot belong to the
// sequence ends it early (its position, negated) or when the sequence is
// longer than any real one (its whole length, negated: it goes final byte
// and all). The outcome never depends on where the bytes were cut into
// reads.
long ScanSequence(std::string_view bytes, std::size_t start, Sequence& s) {
  std::size_t i = start;
  std::size_t paramStart = start;
  if (i < bytes.size() && bytes[i] >= '<' && bytes[i] <= '?') {
    s.prefix = bytes[i];
    paramStart = ++i;
  }
  while (i < bytes.size() && IsParameterByte(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::size_t paramEnd = i;
  while (i < bytes.size() && IsIntermediateByte(static_cast<unsigned char>(bytes[i]))) {
    s.intermediates = true;
    ++i;
  }
  if (i >= bytes.size()) return 0;
  const bool isFinal = IsFinalByte(static_cast<unsigned char>(bytes[i]));
  if (isFinal && i > kMaxSequence) return -static_cast<long>(i + 1);
  if (!isFinal) return -static_cast<long>(i);
  if (paramEnd > paramStart) s.params = ParseParams(bytes.substr(paramStart, paramEnd - paramStart));
  s.final = bytes[i];
  return static_cast<long>(i + 1);
}

// The old X10 mouse report: CSI M and three bytes, each 32 + value (so
// columns and rows up to 223), taken whole as raw bytes.
Step LegacyMouse(std::string_view bytes, bool force) {
  if (bytes.size() < 6) return force ? Step{bytes.size(), std::nullopt} : kWait;
  const int b = static_cast<unsigned char>(bytes[3]) - 32;
  const int col = static_cast<unsigned char>(bytes[4]) - 32;
  const int row = static_cast<unsigned char>(bytes[5]) - 32;
  if (b < 0) return Step{6, std::nullopt};
  const bool released = (b & (32 | 64 | 128)) == 0 && (b & 3) == 3;
  return Step{6, MouseEvent(released ? 0 : b, released, row, col)};
}

Step Csi(std::string_view bytes, bool force) {
  if (bytes.size() >= 3 && bytes[2] == 'M') return LegacyMouse(bytes, force);
  Sequence s;
  const long end = ScanSequence(bytes, 2, s);
  if (end == 0) return force ? Step{bytes.size(), std::nullopt} : kWait;
  // A broken sequence is dropped up to the byte that broke it, which is
  // then read afresh: the keys after garbage still arrive.
  if (end < 0) return Step{static_cast<std::size_t>(-end), std::nullopt};
  if (s.prefix == 0 && !s.intermediates && s.final == '~' && s.params == std::vector<long>{200})
    return Step{static_cast<std::size_t>(end), std::nullopt, true};
  return Step{static_cast<std::size_t>(end), CsiEvent(s)};
}

Step Ss3(std::string_view bytes, bool force) {
  Sequence s;
  const long end = ScanSequence(bytes, 2, s);
  if (end == 0 && !force) return kWait;
  // Esc O with nothing after it in time, or with a byte that cannot follow:
  // Alt+O.
  if (end == 0 && bytes.size() == 2) return Step{2, EscapedAltEvent('O')};
  if (end == -2) return Step{2, EscapedAltEvent('O')};
  if (end <= 0) return Step{end == 0 ? bytes.size() : static_cast<std::size_t>(-end), std::nullopt};
  if (s.prefix != 0 || s.intermediates) return Step{static_cast<std::size_t>(end), std::nullopt};
  return Step{static_cast<std::size_t>(end), Ss3Event(s)};
}

// A table entry is taken when it is the longest one that begins the bytes,
// unless the bytes so far could still grow into a longer entry.
std::optional<Step> TableStep(const KeyDecoder& d, std::string_view bytes, bool force) {
  std::size_t best = 0;
  KeyCode bestKey = 0;
  bool couldGrow = false;
  for (const KeySequence& entry : d.table) {
    const std::string_view e = entry.bytes;
    if (e.size() > bytes.size()) {
      if (e.substr(0, bytes.size()) == bytes) couldGrow = true;
    } else if (e.size() > best && bytes.substr(0, e.size()) == e) {
      best = e.size();
      bestKey = entry.key;
    }
  }
  if (couldGrow && !force) return kWait;
  if (best == 0) return std::nullopt;
  return Step{best, KeyEvent(bestKey)};
}

Step EscapeStep(const KeyDecoder& d, std::string_view bytes, bool force);

// Esc, then Esc: either Alt with the key whose sequence the second Esc
// begins (rxvt's form of Alt with the cursor and function keys), that key
// kept beside it, or the Esc key, with the second Esc read afresh. A key
// without an Alt form is the Esc key and then that key.
Step EscapeBeforeEscape(const KeyDecoder& d, std::string_view bytes, bool force) {
  const Step escKey{1, KeyEvent(key::kEsc)};
  if (bytes.size() == 2) return force ? escKey : kWait;
  if (bytes[2] != '[' && bytes[2] != 'O') return escKey;
  const Step inner = EscapeStep(d, bytes.substr(1), force);
  if (inner.length == 0) return kWait;
  if (inner.length < 3 || !inner.event || inner.event->kind != InputKind::Key) return escKey;
  const KeyCode key = inner.event->key;
  std::optional<InputEvent> alt =
      (key & 0xFF) == 0 ? KeyEvent(WithAltScan(key)) : AltEvent(static_cast<char32_t>(key & 0xFF));
  if (!alt || alt->key == key) return escKey;
  alt->afterEsc = key;
  return Step{1 + inner.length, alt};
}

Step EscapeStep(const KeyDecoder& d, std::string_view bytes, bool force) {
  if (const std::optional<Step> fromTable = TableStep(d, bytes, force)) return *fromTable;
  if (bytes.size() == 1) return force ? Step{1, KeyEvent(key::kEsc)} : kWait;
  const auto next = static_cast<unsigned char>(bytes[1]);
  if (next == static_cast<unsigned char>(kEsc)) return EscapeBeforeEscape(d, bytes, force);
  if (next == '[') return Csi(bytes, force);
  if (next == 'O') return Ss3(bytes, force);
  // Esc as a prefix: Alt with the key (the terminal's "meta sends escape").
  // Esc before a key without an Alt form (a control byte, punctuation, a
  // non-ASCII character) is the Esc key, and that key is read afresh.
  if ((next >= 0x20 && next <= 0x7F) || next == 13 || next == 8) {
    if (std::optional<InputEvent> alt = EscapedAltEvent(next)) return Step{2, alt};
  }
  return Step{1, KeyEvent(key::kEsc)};
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of the second byte (it excludes overlong forms,
// surrogates and code points past U+10FFFF).
bool SecondByteFits(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return second >= 0x80 && second <= 0xBF;
}

Step HighByteStep(const KeyDecoder& d, std::string_view bytes, bool force) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (!d.utf8) return Step{1, CharacterEvent(lead)};
  const std::size_t length = Utf8Length(lead);
  if (length == 0) return Step{1, std::nullopt};
  char32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return force ? Step{bytes.size(), std::nullopt} : kWait;
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool fits = i == 1 ? SecondByteFits(lead, b) : (b >= 0x80 && b <= 0xBF);
    // A broken character: drop its lead byte and read on from there.
    if (!fits) return Step{1, std::nullopt};
    cp = (cp << 6) | (b & 0x3F);
  }
  return Step{length, CharacterEvent(cp)};
}

Step NextStep(const KeyDecoder& d, std::string_view bytes, bool force) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == static_cast<unsigned char>(kEsc)) return EscapeStep(d, bytes, force);
  if (b >= 0x80) return HighByteStep(d, bytes, force);
  if (b < 0x20 || b == 0x7F) {
    for (const KeySequence& entry : d.table)
      if (entry.bytes.size() == 1 && static_cast<unsigned char>(entry.bytes[0]) == b) return Step{1, KeyEvent(entry.key)};
  }
  return Step{1, ByteEvent(b)};
}

void Push(KeyDecoder& d, const InputEvent& e) { d.events.Push(e); }

constexpr std::string_view kPasteEnd = "\x1b[201~";

// A character of the paste under way: kept while there is room, if it can
// be typed at all.
void KeepPasted(KeyDecoder& d, KeyCode code) {
  InputEvent& p = d.paste;
  if (code >= 32 && code <= 255 && p.text.size() < kPasteKept) {
    p.text.push_back(static_cast<char>(static_cast<unsigned char>(code)));
  } else {
    p.pasteCut = true;
  }
}

// The next character of a paste, or its end mark: how many bytes it took
// (0: wait for more; a paste is never decided by the Esc timeout).
std::size_t PasteStep(KeyDecoder& d, std::string_view bytes) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == static_cast<unsigned char>(kEsc)) {
    if (bytes.substr(0, kPasteEnd.size()) == kPasteEnd) {
      Push(d, d.paste);
      d.inPaste = false;
      d.paste = InputEvent{};
      return kPasteEnd.size();
    }
    if (bytes.size() < kPasteEnd.size() && kPasteEnd.substr(0, bytes.size()) == bytes) return 0;
  }
  if (b >= 0x80) {
    const Step step = HighByteStep(d, bytes, false);
    if (step.length == 0) return 0;
    KeepPasted(d, step.event ? step.event->key : KeyCode{0});
    return step.length;
  }
  KeepPasted(d, b == 0x7F ? KeyCode{0} : static_cast<KeyCode>(b));
  return 1;
}

void Decode(KeyDecoder& d, bool force) {
  std::size_t pos = 0;
  while (pos < d.pending.size()) {
    const std::string_view rest = std::string_view(d.pending).substr(pos);
    if (d.inPaste) {
      const std::size_t taken = PasteStep(d, rest);
      if (taken == 0) break;
      pos += taken;
      continue;
    }
    const Step step = NextStep(d, rest, force);
    if (step.length == 0) break;
    if (step.event) Push(d, *step.event);
    if (step.pasteBegins) {
      d.inPaste = true;
      d.paste = InputEvent{InputKind::Paste, 0, 0, 0};
    }
    pos += step.length;
  }
  d.pending.erase(0, pos);
  // Only a sequence still open waits this long, and it is garbage already:
  // its start and its last byte (an intermediate one or not) say all that
  // decides what comes next, so a flood of parameter bytes does not grow
  // the buffer.
  if (d.pending.size() > kMaxPending) d.pending.erase(kKeptOfLongSequence, d.pending.size() - kKeptOfLongSequence - 1);
}

// What the common terminal families send where their terminfo entry may not
// say so (or where TERM names another terminal than the one in use).
const std::vector<KeySequence>& FamilyKeys() {
  static const std::vector<KeySequence> kKeys = {
      // xterm and VT: normal and application cursor keys, Home and End.
      {"\x1b[A", key::kUp}, {"\x1b[B", key::kDown}, {"\x1b[C", key::kRight}, {"\x1b[D", key::kLeft},
      {"\x1bOA", key::kUp}, {"\x1bOB", key::kDown}, {"\x1bOC", key::kRight}, {"\x1bOD", key::kLeft},
      {"\x1b[H", key::kHome}, {"\x1b[F", key::kEnd}, {"\x1bOH", key::kHome}, {"\x1bOF", key::kEnd},
      // VT220 editing keys (screen, tmux, the Linux console, rxvt).
      {"\x1b[1~", key::kHome}, {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDelete}, {"\x1b[4~", key::kEnd},
      {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn}, {"\x1b[7~", key::kHome}, {"\x1b[8~", key::kEnd},
      // xterm's Ctrl+cursor keys.
      {"\x1b[1;5A", key::kCtrlUp}, {"\x1b[1;5B", key::kCtrlDown}, {"\x1b[1;5C", key::kCtrlRight},
      {"\x1b[1;5D", key::kCtrlLeft}, {"\x1b[1;5H", key::kCtrlHome}, {"\x1b[1;5F", key::kCtrlEnd},
      {"\x1b[2;5~", key::kCtrlInsert}, {"\x1b[3;5~", key::kCtrlDelete}, {"\x1b[5;5~", key::kCtrlPgUp},
      {"\x1b[6;5~", key::kCtrlPgDn},
      // rxvt's Ctrl+cursor keys.
      {"\x1bOa", key::kCtrlUp}, {"\x1bOb", key::kCtrlDown}, {"\x1bOc", key::kCtrlRight}, {"\x1bOd", key::kCtrlLeft},
      {"\x1b[7^", key::kCtrlHome}, {"\x1b[8^", key::kCtrlEnd}, {"\x1b[5^", key::kCtrlPgUp},
      {"\x1b[6^", key::kCtrlPgDn}, {"\x1b[2^", key::kCtrlInsert}, {"\x1b[3^", key::kCtrlDelete},
      // Function keys: xterm's F1-F4, the Linux console's F1-F5, VT220's.
      {"\x1bOP", key::kF1}, {"\x1bOQ", key::kF2}, {"\x1bOR", key::kF3}, {"\x1bOS", key::kF4},
      {"\x1b[[A", key::kF1}, {"\x1b[[B", key::kF2}, {"\x1b[[C", key::kF3}, {"\x1b[[D", key::kF4},
      {"\x1b[[E", key::kF5},
      {"\x1b[11~", key::kF1}, {"\x1b[12~", key::kF2}, {"\x1b[13~", key::kF3}, {"\x1b[14~", key::kF4},
      {"\x1b[15~", key::kF5}, {"\x1b[17~", key::kF6}, {"\x1b[18~", key::kF7}, {"\x1b[19~", key::kF8},
      {"\x1b[20~", key::kF9}, {"\x1b[21~", key::kF10}, {"\x1b[23~", key::kF11}, {"\x1b[24~", key::kF12},
      // The keypad's Enter in application mode; the Linux console's Shift+Tab.
      {"\x1bOM", key::kEnter}, {"\x1b\t", ScanKey(0x0F)},
  };
  return kKeys;
}

}  // namespace

const std::vector<TerminfoKeyName>& TerminfoKeyNames() {
  static const std::vector<TerminfoKeyName> kNames = {
      {"kcuu1", key::kUp},       {"kcud1", key::kDown},        {"kcub1", key::kLeft},     {"kcuf1", key::kRight},
      {"khome", key::kHome},     {"kend", key::kEnd},          {"kpp", key::kPgUp},       {"knp", key::kPgDn},
      {"kich1", key::kInsert},   {"kdch1", key::kDelete},      {"kbs", key::kBackspace},  {"kent", key::kEnter},
      {"kcbt", ScanKey(0x0F)},   {"kf1", key::kF1},            {"kf2", key::kF2},         {"kf3", key::kF3},
      {"kf4", key::kF4},         {"kf5", key::kF5},            {"kf6", key::kF6},         {"kf7", key::kF7},
      {"kf8", key::kF8},         {"kf9", key::kF9},            {"kf10", key::kF10},       {"kf11", key::kF11},
      {"kf12", key::kF12},       {"kLFT5", key::kCtrlLeft},    {"kRIT5", key::kCtrlRight}, {"kEND5", key::kCtrlEnd},
      {"kNXT5", key::kCtrlPgDn}, {"kHOM5", key::kCtrlHome},    {"kPRV5", key::kCtrlPgUp}, {"kUP5", key::kCtrlUp},
      {"kDN5", key::kCtrlDown},  {"kIC5", key::kCtrlInsert},   {"kDC5", key::kCtrlDelete},
  };
  return kNames;
}

std::vector<KeySequence> KeyTableFromTerminfo(const std::function<const char*(const char*)>& lookup) {
  std::vector<KeySequence> table;
  for (const TerminfoKeyName& name : TerminfoKeyNames()) {
    const char* text = lookup(name.capability);
    if (text == nullptr || text[0] == 0) continue;
    const std::string bytes = text;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const bool control = bytes.size() == 1 && (first < 0x20 || first == 0x7F);
    if (first != static_cast<unsigned char>(kEsc) && !control) continue;
    // A lone Esc must stay the Esc key.
    if (bytes == "\x1b") continue;
    table.push_back(KeySequence{bytes, name.key});
  }
  return table;
}

KeyDecoder MakeKeyDecoder(std::vector<KeySequence> terminalKeys, bool utf8Input) {
  KeyDecoder d;
  d.table = std::move(terminalKeys);
  for (const KeySequence& k : FamilyKeys()) {
    const bool known = std::any_of(d.table.begin(), d.table.end(), [&](const KeySequence& t) { return t.bytes == k.bytes; });
    if (!known) d.table.push_back(k);
  }
  d.utf8 = utf8Input;
  return d;
}

void FeedBytes(KeyDecoder& d, std::string_view bytes) {
  d.pending.append(bytes);
  Decode(d, false);
}

bool AwaitsMoreBytes(const KeyDecoder& d) { return !d.pending.empty() && !d.inPaste; }

void ExpireTimeout(KeyDecoder& d) { Decode(d, true); }

void EndStalledPaste(KeyDecoder& d) {
  if (!d.inPaste) return;
  d.paste.pasteCut = true;
  Push(d, d.paste);
  d.inPaste = false;
  d.paste = InputEvent{};
  // What waits is at most the start of an end mark: nothing to keep.
  d.pending.clear();
}

bool TakeEvent(KeyDecoder& d, InputEvent& event) { return d.events.Take(event); }

bool TakeBreakEvent(KeyDecoder& d) { return d.events.TakeBreak(); }

void DropAllButBreaks(KeyDecoder& d) { d.events.DropAllButBreaks(); }

void ClearInput(KeyDecoder& d) {
  d.pending.clear();
  d.events.Clear();
  if (d.inPaste) d.paste = InputEvent{InputKind::Paste, 0, 0, 0};
}

}  // namespace koredit
