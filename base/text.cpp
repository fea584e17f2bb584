#include "base/text.h"

#include <algorithm>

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

}  // namespace koredit
