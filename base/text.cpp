/*
 * Pads short texts for fixed columns, folds ASCII case, words counts and lists, and reads and
 * writes UTF-8, all without shared state. PrintableName rests on DecodeUtf8: it walks a text from
 * the front, copies each whole valid character and puts an escape in place of controls, stray
 * bytes and invisible format characters. The decoder's strictness thus decides what reaches the
 * terminal unchanged.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdint>

namespace koredit {

std::string TrimBoth(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Covers empty text and text of blanks only; substr would throw on a start of npos.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// "7" becomes " 7 " and "42" becomes " 42". Longer texts come back trimmed but not cut, and an
// empty one stays empty, so the result is not always 3 wide.
std::string PadField3(std::string_view text) {
  std::string t = TrimBoth(text);
  if (t.size() == 1) return " " + t + " ";
  if (t.size() == 2) return " " + t;
  return t;
}

std::string FitField(std::string_view text, std::size_t width) {
  // substr takes at most what is there, so resize only ever adds blanks: at width 3, "ABCDE" gives
  // "ABC" and "AB" gives "AB ".
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Compares plain ranges, so the locale has no say in the result.
std::uint8_t AsciiUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first: std::equal takes its length from a alone and would read past
  // the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(static_cast<std::uint8_t>(x)) == AsciiUpper(static_cast<std::uint8_t>(y));
         });
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string ListedInWords(const std::vector<std::string>& items) {
  std::string words;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) words += i + 1 == items.size() ? " and " : ", ";
    words += items[i];
  }
  return words;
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
      // Two digits even for small values, so byte 0x07 is written "\x07".
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
  }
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
  // Writes exactly four digits, from the highest down: 0x202E gives 2, 0, 2, E. That is enough for
  // what IsInvisibleFormat accepts; a value above 0xFFFF would lose its upper digits.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
  out += '}';
}

}  // namespace

Utf8Character DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  // The smallest value that needs a sequence of this length; anything below it is an overlong
  // form.
  char32_t least;
  char32_t value;
  if (lead < 0x80) return {1, lead};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, value = lead & 0x07;
  } else {
    return {};
  }
  // Checked before the loop, which would otherwise read past the end of a sequence cut short.
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {};
    // Each further byte adds six bits: E2 80 AE starts with 2, then gives 0x80, then 0x202E.
    value = (value << 6) | (next & 0x3F);
  }
  // Can be judged only on the finished value: C0 80 decodes to 0, below its least of 0x80, and is
  // refused.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {length, value};
}

std::size_t Utf8SequenceLength(std::string_view text) { return DecodeUtf8(text).length; }

void AppendUtf8(std::string& out, char32_t ch) {
  const auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte takes the bits above the low six: U+00E9 gives C3 (0xC0 with 3) and A9 (0x80
    // with 0x29).
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string PrintableName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    // A C1 control (U+0080 to U+009F) is as dangerous as a C0 one: U+009B
    // is a CSI. Written in UTF-8, it shows as its code: "\x9b".
    if (byte == 0xC2 && text.size() >= 2 && static_cast<unsigned char>(text[1]) >= 0x80 &&
        static_cast<unsigned char>(text[1]) <= 0x9F) {
      // Both bytes become one escape, so C2 9B shows as "\x9b", just as a lone byte 9B does.
      AppendEscape(out, static_cast<unsigned char>(text[1]));
      text.remove_prefix(2);
      continue;
    }
    // C0 controls and DEL are valid one-byte UTF-8, so they are given length 0 here to send them
    // to the escape below.
    const Utf8Character c = byte < 0x20 || byte == 0x7F ? Utf8Character{} : DecodeUtf8(text);
    const std::size_t length = c.length;
    if (length == 0) {
      AppendEscape(out, byte);
      // Drops just the bad byte, so a good character right after it is still found: E2 followed by
      // "A" gives "\xe2A".
      text.remove_prefix(1);
      continue;
    }
    if (IsInvisibleFormat(c.value)) {
      AppendCodePoint(out, c.value);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace koredit
