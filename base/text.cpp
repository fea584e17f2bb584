#include "base/text.h"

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

}  // namespace koredit
