// Fuzzes the reading of a typed number answer. The first byte of an input
// picks the field: '0' a 16-bit field (weapon code, rounds), '1' the shots
// byte (0 to 255), '2' a range taken from the next four bytes (two 16-bit
// numbers, lowest first, little-endian), anything else the whole int range.
// The rest is the typed line. Checked:
// - an answer that is not a value carries 0;
// - a value lies inside the field's range, and the field's range decides
//   only whether a value is taken: the same line read for the whole int
//   range gives the same value, or the refusal when it lies outside;
// - a line of blanks and quotes only is never a value other than 0;
// - plain decimal, hexadecimal and octal numbers read as their value,
//   rounded to nearest with ties to even; a hexadecimal or octal value
//   that fits in 16 bits as a signed 16-bit number.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "editor/number_answer.h"

namespace koredit {
namespace {

void Check(bool ok, const char* what, std::string_view line) {
  if (ok) return;
  std::fprintf(stderr, "number_answer_fuzz: %s for [%.*s]\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The value of a line that holds one plain number with blanks around it:
// [+-]digits[.digits], &H hex digits or &O octal digits, kept short enough
// to be worked out exactly in 64 bits. nullopt for every other line.
std::optional<long long> PlainValue(std::string_view line) {
  std::string_view s = TrimBlanks(line);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long long value = 0;
  if (s.size() >= 3 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int base = s[1] == 'H' || s[1] == 'h' ? 16 : 8;
    const std::string_view digits = s.substr(2);
    if (digits.size() > 8) return std::nullopt;
    for (const char c : digits) {
      const int d = HexDigit(c);
      if (d < 0 || d >= base) return std::nullopt;
      value = value * base + d;
    }
    if (value >= 0x8000 && value <= 0xFFFF) value -= 0x10000;  // 16 bits read as signed
    return negative ? -value : value;
  }
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
  if (whole.empty() || whole.size() > 12 || fraction.size() > 12) return std::nullopt;
  for (const char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  for (const char c : fraction) {
    if (!IsDigit(c)) return std::nullopt;
  }
  if (!fraction.empty()) {
    const bool aboveHalf = fraction[0] > '5' || (fraction[0] == '5' && fraction.find_first_not_of('0', 1) != std::string_view::npos);
    const bool half = fraction[0] == '5' && !aboveHalf;
    if (aboveHalf || (half && value % 2 != 0)) ++value;
  }
  return negative ? -value : value;
}

struct Field {
  int lowest;
  int highest;
};

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  if (size == 0) return 0;
  Field field{INT_MIN, INT_MAX};
  std::size_t skip = 1;
  switch (data[0]) {
    case '0': field = {-32768, 32767}; break;
    case '1': field = {0, 255}; break;
    case '2':
      if (size < 5) return 0;
      field = {static_cast<std::int16_t>(data[1] | data[2] << 8), static_cast<std::int16_t>(data[3] | data[4] << 8)};
      skip = 5;
      break;
    default: break;
  }
  const std::string_view line(reinterpret_cast<const char*>(data) + skip, size - skip);

  const NumberAnswer answer = ParseNumberAnswer(line, field.lowest, field.highest);
  const NumberAnswer wide = ParseNumberAnswer(line, INT_MIN, INT_MAX);

  Check(answer.kind == AnswerKind::kValue || answer.value == 0, "an answer without a value carries one", line);
  if (answer.kind == AnswerKind::kValue) {
    Check(answer.value >= field.lowest && answer.value <= field.highest, "a value outside the field was taken", line);
  }
  // The range decides only whether the value is taken.
  if (wide.kind == AnswerKind::kValue && wide.value >= field.lowest && wide.value <= field.highest) {
    Check(answer == wide, "the field's range changed the value read", line);
  } else if (wide.kind == AnswerKind::kValue) {
    Check(answer.kind == AnswerKind::kRefused, "a value outside the field was not refused", line);
  } else {
    Check(answer == wide, "the field's range changed an answer without a value", line);
  }

  if (line.find_first_not_of(" \"") == std::string_view::npos) {
    Check(answer.value == 0, "a line of blanks and quotes gave a value", line);
  }
  if (line.find_first_not_of(' ') == std::string_view::npos) {
    Check(answer.kind == AnswerKind::kEmpty, "a line of blanks was not the empty answer", line);
  }

  if (const std::optional<long long> expected = PlainValue(line)) {
    const bool inside = *expected >= field.lowest && *expected <= field.highest;
    const NumberAnswer want = inside ? NumberAnswer{AnswerKind::kValue, static_cast<int>(*expected)}
                                     : NumberAnswer{AnswerKind::kRefused, 0};
    Check(answer == want, "a plain number read as another value", line);
  }
  return 0;
}
