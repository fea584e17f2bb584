// Fuzzes the key decoder with terminal bytes. An input is
//   byte 0      the terminal: bit 0 set for Latin-1 input (else UTF-8), bits
//               1-2 the terminfo keys (none, xterm, rxvt, the Linux console);
//               bit 3 set for a run of mouse reports (below)
//   bytes 1, 2  how the bytes arrive: 0 0 all in one read; otherwise the
//               seed of the read sizes (1 to 8 bytes) and of the moments the
//               Esc timeout runs out between two reads
//   the rest    the bytes the terminal sends.
// A run of mouse reports takes the rest four bytes a report: the form (bit
// 0: X10, else SGR), a release (bit 1, SGR only), a letter typed after it
// (bit 2), large numbers (bit 3, SGR only); the button; the column; the row.
// The reports are sent one after another, cut into reads of 1 to 8 bytes
// with no timeout between them, and must give exactly the events the
// reports stand for (wheel, left press and release; nothing for the others)
// and the letters, whatever the cuts.
// Checked, besides the sanitizers' checks:
// - how the bytes are cut into reads changes nothing: the events are those
//   of each stretch between two timeouts read in one piece (a paste under
//   way goes on across a timeout);
// - no event comes without a byte, and after the timeout no byte is left
//   waiting;
// - every key is a character code 1 to 255, an extended key the PC keyboard
//   has, or the stand-in for a character that is no key; an Alt key made of
//   Esc and a key carries that key, itself a valid key; mouse events name a
//   cell, breaks, mouse events and pastes carry no key; a paste holds at
//   most kPasteKept characters that can be typed;
// - without Esc, every byte is one event: an ASCII byte is its own key
//   (Ctrl+C the break, DEL Backspace, NUL Ctrl+2), a Latin-1 byte a character;
// - after any input, a typed letter arrives as itself.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace koredit {
namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "key_decoder_fuzz: %s\n", what);
  std::abort();
}

using Terminfo = std::map<std::string, std::string>;

const std::array<Terminfo, 4>& Terminals() {
  static const std::array<Terminfo, 4> kTerminals = {{
      {},
      {{"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"}, {"khome", "\x1bOH"},
       {"kend", "\x1bOF"}, {"kpp", "\x1b[5~"}, {"knp", "\x1b[6~"}, {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
       {"kf1", "\x1bOP"}, {"kf2", "\x1bOQ"}, {"kf10", "\x1b[21~"}, {"kf12", "\x1b[24~"}, {"kbs", "\x7f"},
       {"kent", "\x1bOM"}, {"kcbt", "\x1b[Z"}, {"kLFT5", "\x1b[1;5D"}, {"kEND5", "\x1b[1;5F"}},
      {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kcub1", "\x1b[D"}, {"kcuf1", "\x1b[C"}, {"khome", "\x1b[7~"},
       {"kend", "\x1b[8~"}, {"kpp", "\x1b[5~"}, {"knp", "\x1b[6~"}, {"kf1", "\x1b[11~"}, {"kf10", "\x1b[21~"},
       {"kbs", "\x08"}, {"kLFT5", "\x1bOd"}, {"kEND5", "\x1b[8^"}, {"kNXT5", "\x1b[6^"}},
      {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"}, {"kf1", "\x1b[[A"},
       {"kf5", "\x1b[[E"}, {"kf10", "\x1b[21~"}, {"kbs", "\x7f"}, {"kdch1", "\x1b[3~"}},
  }};
  return kTerminals;
}

KeyDecoder MakeDecoder(int terminal, bool utf8) {
  const Terminfo& caps = Terminals()[static_cast<std::size_t>(terminal)];
  return MakeKeyDecoder(KeyTableFromTerminfo([&](const char* name) -> const char* {
                          const auto it = caps.find(name);
                          return it == caps.end() ? nullptr : it->second.c_str();
                        }),
                        utf8);
}

// A fresh decoder, copied from one made once per terminal and input mode.
KeyDecoder DecoderFor(int terminal, bool utf8) {
  static const std::array<KeyDecoder, 8> kMade = [] {
    std::array<KeyDecoder, 8> made;
    for (int i = 0; i < 8; ++i) made[static_cast<std::size_t>(i)] = MakeDecoder(i / 2, i % 2 == 0);
    return made;
  }();
  return kMade[static_cast<std::size_t>(terminal * 2 + (utf8 ? 0 : 1))];
}

// The extended keys of the PC keyboard (scan codes with a zero character),
// plain and with Shift, Ctrl and Alt.
bool IsPcScanCode(int scan) {
  static const std::array<std::pair<int, int>, 13> kRanges = {{
      {0x01, 0x01},  // Alt+Esc
      {0x03, 0x03},  // Ctrl+2
      {0x0E, 0x1C},  // Alt+Backspace, Shift+Tab, Alt+Q to Alt+], Alt+Enter
      {0x1E, 0x29},  // Alt+A to Alt+`
      {0x2B, 0x35},  // Alt+\, Alt+Z to Alt+/
      {0x37, 0x37},  // Alt+keypad *
      {0x3B, 0x44},  // F1 to F10
      {0x47, 0x53},  // the cursor and editing keys, keypad - 5 +
      {0x54, 0x71},  // Shift, Ctrl and Alt with F1 to F10
      {0x72, 0x96},  // Ctrl with the cursor keys, Alt+1 to Alt+=, F11, F12 and their forms
      {0x97, 0x99},  // Alt+Home, Alt+Up, Alt+PgUp
      {0x9B, 0x9B},  // Alt+Left
      {0x9D, 0x9D},  // Alt+Right
  }};
  static const std::array<int, 8> kSingles = {0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  for (const auto& [low, high] : kRanges) {
    if (scan >= low && scan <= high) return true;
  }
  for (const int s : kSingles) {
    if (scan == s) return true;
  }
  return false;
}

void CheckEvent(const InputEvent& e) {
  if (e.kind != InputKind::Key) Check(e.afterEsc == 0, "an event other than a key carries a key after Esc");
  if (e.kind != InputKind::Paste) Check(e.text.empty() && !e.pasteCut, "an event other than a paste carries text");
  switch (e.kind) {
    case InputKind::Key: {
      if (e.afterEsc != 0) {
        Check((e.key & 0xFF) == 0 && e.key != kUnmappedCharKey, "a key after Esc beside a key that is not an Alt key");
        CheckEvent(InputEvent{InputKind::Key, e.afterEsc, 0, 0});
      }
      const auto bits = static_cast<std::uint16_t>(e.key);
      const int low = bits & 0xFF;
      const int scan = bits >> 8;
      Check(e.row == 0 && e.col == 0, "a key event names a cell");
      if (scan == 0) {
        Check(low != 0, "a key event with key code 0");
      } else {
        Check(low == 0, "a key code with both a character and a scan code");
        Check(IsPcScanCode(scan) || e.key == kUnmappedCharKey, "a scan code the PC keyboard does not have");
      }
      break;
    }
    case InputKind::Break: Check(e.key == 0, "a break carries a key"); break;
    case InputKind::Paste:
      Check(e.key == 0 && e.row == 0 && e.col == 0, "a paste carries a key or a cell");
      Check(e.text.size() <= kPasteKept, "a paste keeps more than it may");
      for (const char c : e.text) Check(static_cast<unsigned char>(c) >= 32, "a paste keeps a control code");
      break;
    case InputKind::MousePress:
    case InputKind::MouseRelease:
    case InputKind::WheelUp:
    case InputKind::WheelDown:
      Check(e.key == 0, "a mouse event carries a key");
      Check(e.row >= 1 && e.col >= 1 && e.row <= 10000 && e.col <= 10000, "a mouse event outside any screen");
      break;
    default: Check(false, "an event of an unknown kind");
  }
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.key == b.key && a.row == b.row && a.col == b.col && a.afterEsc == b.afterEsc &&
         a.text == b.text && a.pasteCut == b.pasteCut;
}

std::vector<InputEvent> Drain(KeyDecoder& d) {
  std::vector<InputEvent> out;
  InputEvent e;
  while (TakeEvent(d, e)) out.push_back(e);
  return out;
}

// The stretch in one read, then the timeout.
std::vector<InputEvent> InOnePiece(KeyDecoder& d, std::string_view bytes) {
  FeedBytes(d, bytes);
  ExpireTimeout(d);
  Check(!AwaitsMoreBytes(d), "bytes still wait after the timeout");
  return Drain(d);
}

std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// What an ASCII byte typed on its own gives (a terminfo Backspace of DEL or
// Ctrl+H gives 8 either way).
InputEvent ByteAlone(unsigned char b) {
  if (b == 3) return InputEvent{InputKind::Break, 0, 0, 0};
  if (b == 0) return InputEvent{InputKind::Key, ScanKey(0x03), 0, 0};
  if (b == 127) return InputEvent{InputKind::Key, key::kBackspace, 0, 0};
  return InputEvent{InputKind::Key, static_cast<KeyCode>(b), 0, 0};
}

// What one mouse report stands for, from the protocol's button numbers.
std::optional<InputEvent> ReportedEvent(long button, bool released, long row, long col) {
  if (row < 1 || col < 1 || row > 10000 || col > 10000) return std::nullopt;
  const bool motion = (button & 32) != 0;
  const bool wheel = (button & 64) != 0;
  const bool highButton = (button & 128) != 0;
  const long low = button & 3;
  if (motion || highButton) return std::nullopt;
  InputKind kind = InputKind::Key;
  if (wheel && !released && low <= 1) kind = low == 0 ? InputKind::WheelUp : InputKind::WheelDown;
  if (!wheel && low == 0) kind = released ? InputKind::MouseRelease : InputKind::MousePress;
  if (kind == InputKind::Key) return std::nullopt;
  return InputEvent{kind, 0, static_cast<int>(row), static_cast<int>(col)};
}

void FuzzMouseReports(int terminal, bool utf8, std::uint32_t plan, const std::uint8_t* data, std::size_t size) {
  std::string bytes;
  std::vector<InputEvent> expected;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const std::uint8_t how = data[i];
    if ((how & 1) != 0) {
      // X10: each byte 32 + value; a release is button 3.
      const int button = data[i + 1] % 224;
      const int col = data[i + 2] % 224;
      const int row = data[i + 3] % 224;
      bytes += "\x1b[M";
      for (int v : {button, col, row}) bytes.push_back(static_cast<char>(32 + v));
      const bool released = (button & (32 | 64 | 128)) == 0 && (button & 3) == 3;
      if (const auto e = ReportedEvent(released ? 0 : button, released, row, col)) expected.push_back(*e);
    } else {
      const bool released = (how & 2) != 0;
      const long scale = (how & 8) != 0 ? 97 : 1;
      const long button = data[i + 1];
      const long col = data[i + 2] * scale;
      const long row = data[i + 3] * scale;
      bytes += "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
               (released ? "m" : "M");
      if (const auto e = ReportedEvent(button, released, row, col)) expected.push_back(*e);
    }
    if ((how & 4) != 0) {
      bytes += "x";
      expected.push_back(InputEvent{InputKind::Key, 'x', 0, 0});
    }
  }

  KeyDecoder d = DecoderFor(terminal, utf8);
  std::vector<InputEvent> events;
  plan = plan * 2654435761u | 1u;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(1 + NextRandom(plan) % 8, bytes.size() - pos);
    FeedBytes(d, std::string_view(bytes).substr(pos, n));
    pos += n;
    for (const InputEvent& e : Drain(d)) events.push_back(e);
  }
  Check(!AwaitsMoreBytes(d), "bytes of whole mouse reports still wait");
  Check(events.size() == expected.size(), "mouse reports gave other events than they stand for");
  for (std::size_t i = 0; i < events.size(); ++i) {
    CheckEvent(events[i]);
    Check(SameEvent(events[i], expected[i]), "a mouse report gave another event than it stands for");
  }
}

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  if (size < 3) return 0;
  const bool utf8 = (data[0] & 1) == 0;
  const int terminal = (data[0] >> 1) & 3;
  std::uint32_t plan = static_cast<std::uint32_t>(data[1] | data[2] << 8);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  if ((data[0] & 8) != 0) {
    FuzzMouseReports(terminal, utf8, plan, data + 3, size - 3);
    return 0;
  }

  // The bytes as the terminal delivers them, and the stretches between two
  // timeouts.
  KeyDecoder d = DecoderFor(terminal, utf8);
  std::vector<InputEvent> events;
  std::vector<std::string_view> stretches;
  if (plan == 0) {
    FeedBytes(d, bytes);
    stretches.push_back(bytes);
  } else {
    plan = plan * 2654435761u | 1u;
    std::size_t stretchStart = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::uint32_t r = NextRandom(plan);
      const std::size_t n = std::min<std::size_t>(1 + r % 8, bytes.size() - pos);
      FeedBytes(d, bytes.substr(pos, n));
      pos += n;
      for (const InputEvent& e : Drain(d)) events.push_back(e);
      if ((r >> 8) % 4 == 0) {
        ExpireTimeout(d);
        Check(!AwaitsMoreBytes(d), "bytes still wait after the timeout");
        stretches.push_back(bytes.substr(stretchStart, pos - stretchStart));
        stretchStart = pos;
      }
    }
    stretches.push_back(bytes.substr(stretchStart));
  }
  ExpireTimeout(d);
  Check(!AwaitsMoreBytes(d), "bytes still wait after the timeout");
  for (const InputEvent& e : Drain(d)) events.push_back(e);

  Check(events.size() <= bytes.size(), "more events than bytes");
  for (const InputEvent& e : events) CheckEvent(e);

  if (plan != 0) {
    std::vector<InputEvent> expected;
    KeyDecoder whole = DecoderFor(terminal, utf8);
    for (const std::string_view s : stretches) {
      for (const InputEvent& e : InOnePiece(whole, s)) expected.push_back(e);
    }
    Check(events.size() == expected.size(), "cutting the bytes into reads changed the number of events");
    for (std::size_t i = 0; i < events.size(); ++i) {
      Check(SameEvent(events[i], expected[i]), "cutting the bytes into reads changed an event");
    }
  }

  if (bytes.find('\x1b') == std::string_view::npos) {
    bool ascii = true;
    for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii || !utf8) {
      Check(events.size() == bytes.size(), "without Esc, a byte did not give exactly one event");
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
          Check(SameEvent(events[i], ByteAlone(b)), "an ASCII byte typed alone is not its own key");
        } else {
          Check(events[i].kind == InputKind::Key && events[i].key != 0, "a Latin-1 byte is not a character");
        }
      }
    }
  }

  // A paste left open ends with its end mark.
  if (d.inPaste) {
    FeedBytes(d, "\x1b[201~");
    const std::vector<InputEvent> end = Drain(d);
    Check(end.size() == 1 && end[0].kind == InputKind::Paste, "the end mark did not end the paste");
  }
  FeedBytes(d, "q");
  const std::vector<InputEvent> after = Drain(d);
  Check(!AwaitsMoreBytes(d) && after.size() == 1 && SameEvent(after[0], InputEvent{InputKind::Key, 'q', 0, 0}),
        "a letter typed after the input did not arrive as itself");
  return 0;
}
