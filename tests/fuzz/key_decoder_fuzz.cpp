// Fuzzes the key decoder with terminal bytes. An input is
//   byte 0      the terminal: bit 0 set for Latin-1 input (else UTF-8), bits
//               1-2 the terminfo keys (none, xterm, rxvt, the Linux console)
//   bytes 1, 2  how the bytes arrive: 0 0 all in one read; otherwise the
//               seed of the read sizes (1 to 8 bytes) and of the moments the
//               Esc timeout runs out between two reads
//   the rest    the bytes the terminal sends.
// Checked, besides the sanitizers' checks:
// - how the bytes are cut into reads changes nothing: the events are those
//   of each stretch between two timeouts read in one piece;
// - no event comes without a byte, and after the timeout no byte is left
//   waiting;
// - every key is a character code 1 to 255, an extended key the PC keyboard
//   has, or the stand-in for a character without a code page 437 code;
//   mouse events name a cell, breaks and mouse events carry no key;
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
#include <string>
#include <string_view>
#include <vector>

#include "tui/key_decoder.h"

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
  switch (e.kind) {
    case InputKind::Key: {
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
    case InputKind::MousePress:
    case InputKind::MouseRelease:
      Check(e.key == 0, "a mouse event carries a key");
      Check(e.row >= 1 && e.col >= 1 && e.row <= 10000 && e.col <= 10000, "a mouse event outside any screen");
      break;
    default: Check(false, "an event of an unknown kind");
  }
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.key == b.key && a.row == b.row && a.col == b.col;
}

std::vector<InputEvent> Drain(KeyDecoder& d) {
  std::vector<InputEvent> out;
  InputEvent e;
  while (TakeEvent(d, e)) out.push_back(e);
  return out;
}

std::vector<InputEvent> InOnePiece(int terminal, bool utf8, std::string_view bytes) {
  KeyDecoder d = DecoderFor(terminal, utf8);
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

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  if (size < 3) return 0;
  const bool utf8 = (data[0] & 1) == 0;
  const int terminal = (data[0] >> 1) & 3;
  std::uint32_t plan = static_cast<std::uint32_t>(data[1] | data[2] << 8);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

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
    for (const std::string_view s : stretches) {
      for (const InputEvent& e : InOnePiece(terminal, utf8, s)) expected.push_back(e);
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

  FeedBytes(d, "q");
  const std::vector<InputEvent> after = Drain(d);
  Check(!AwaitsMoreBytes(d) && after.size() == 1 && SameEvent(after[0], InputEvent{InputKind::Key, 'q', 0, 0}),
        "a letter typed after the input did not arrive as itself");
  return 0;
}
