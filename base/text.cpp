#include "base/text.h"

#include <algorithm>
#include <cstdint>

namespace koredit {

std::string TrimBoth(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string PadField3(std::string_view text) {
  std::string t = TrimBoth(text);
  if (t.size() == 1) return " " + t + " ";
  if (t.size() == 2) return " " + t;
  return t;
}

std::string FitField(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::uint8_t AsciiUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(static_cast<std::uint8_t>(x)) == AsciiUpper(static_cast<std::uint8_t>(y));
         });
}

namespace {

void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (byte) {
    case 0x1B: out += "\\e"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default:
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
  }
}

// The length of the valid UTF-8 sequence at the start of text, or 0; the
// character it stands for in value.
std::size_t Utf8SequenceLength(std::string_view text, char32_t& value) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t least;
  value = lead;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  // The C1 controls are as dangerous as the C0 ones: U+009B is a CSI.
  if (value >= 0x80 && value <= 0x9F) return 0;
  return length;
}

// The characters that draw nothing but change how the text around them
// reads: zero-width spaces and joiners, the marks and overrides of writing
// direction and their isolates. "kor.exe\u{202E}txt.orig" would show as
// something else than it is.
bool IsInvisibleFormat(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendCodePoint(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u{";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
  out += '}';
}

}  // namespace

std::string PrintableName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    char32_t value = 0;
    const std::size_t length = byte < 0x20 || byte == 0x7F ? 0 : Utf8SequenceLength(text, value);
    if (length == 0) {
      // A C1 control written in UTF-8 shows as its code: "\x9b".
      const std::size_t c1 = byte == 0xC2 && text.size() >= 2 && static_cast<unsigned char>(text[1]) >= 0x80 &&
                                     static_cast<unsigned char>(text[1]) <= 0x9F
                                 ? 2
                                 : 1;
      AppendEscape(out, c1 == 2 ? static_cast<unsigned char>(text[1]) : byte);
      text.remove_prefix(c1);
      continue;
    }
    if (IsInvisibleFormat(value)) {
      AppendCodePoint(out, value);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace koredit
