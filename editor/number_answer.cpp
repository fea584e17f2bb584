#include "editor/number_answer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace koredit {
namespace {

bool IsSkippedInNumber(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string WithoutBlanks(std::string_view item) {
  std::string out;
  for (char c : item)
    if (!IsSkippedInNumber(c)) out.push_back(c);
  return out;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Hexadecimal or octal digits from pos on; no digits read as 0. As in BASIC,
// a value that fits in 16 bits is a signed 16-bit number (&HFFFF is -1,
// &H8000 is -32768); a longer one keeps its value, which grows past every
// field's range and is refused there.
double ReadBasedDigits(const std::string& t, std::size_t pos, int base) {
  double value = 0;
  for (; pos < t.size() && DigitValue(t[pos]) < base; ++pos) value = value * base + DigitValue(t[pos]);
  return value >= 32768 && value <= 65535 ? value - 65536 : value;
}

// The integer nearest to digits x 10^scale, ties to even, decided on the
// digits themselves: a binary fraction would turn 2.50000000000000000001
// into a tie. Numbers too large for any field come back as infinity.
double RoundDecimal(std::string digits, long scale) {
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0;
  digits.erase(0, firstNonZero);
  const long size = static_cast<long>(digits.size());
  const long integerDigits = size + scale;  // digits before the decimal point
  if (integerDigits > 15) return HUGE_VAL;
  double integer = 0;
  for (long i = 0; i < integerDigits; ++i)
    integer = integer * 10 + (i < size ? digits[static_cast<std::size_t>(i)] - '0' : 0);
  if (integerDigits < 0 || integerDigits >= size) return integer;  // below 0.1, or no fraction
  const std::string fraction = digits.substr(static_cast<std::size_t>(integerDigits));
  if (fraction[0] != '5') return fraction[0] > '5' ? integer + 1 : integer;
  const bool exactlyHalf = fraction.find_first_not_of('0', 1) == std::string::npos;
  return exactlyHalf && std::fmod(integer, 2.0) == 0 ? integer : integer + 1;
}

// Digits, an optional decimal point with more digits, an optional exponent
// with E or D; the value comes back rounded to an integer.
double ReadDecimal(const std::string& t, std::size_t pos) {
  std::string digits;
  long scale = 0;
  for (; pos < t.size() && IsDecimalDigit(t[pos]); ++pos) digits.push_back(t[pos]);
  if (pos < t.size() && t[pos] == '.') {
    for (++pos; pos < t.size() && IsDecimalDigit(t[pos]); ++pos, --scale) digits.push_back(t[pos]);
  }
  if (digits.empty()) return 0;
  if (pos < t.size() && (t[pos] == 'E' || t[pos] == 'e' || t[pos] == 'D' || t[pos] == 'd')) {
    std::size_t p = pos + 1;
    bool negativeExponent = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) negativeExponent = t[p++] == '-';
    long exponent = 0;
    // Past a million the exponent only says "far too large" or "far too small".
    for (; p < t.size() && IsDecimalDigit(t[p]); ++p) exponent = std::min(exponent * 10 + (t[p] - '0'), 1000000L);
    scale += negativeExponent ? -exponent : exponent;
  }
  return RoundDecimal(std::move(digits), scale);
}

// The item's number, already rounded to an integer.
double ReadNumber(std::string_view item) {
  const std::string t = WithoutBlanks(item);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) negative = t[pos++] == '-';
  double value = 0;
  if (pos < t.size() && t[pos] == '&') {
    ++pos;
    if (pos < t.size() && (t[pos] == 'H' || t[pos] == 'h')) {
      value = ReadBasedDigits(t, pos + 1, 16);
    } else if (pos < t.size() && (t[pos] == 'O' || t[pos] == 'o')) {
      value = ReadBasedDigits(t, pos + 1, 8);
    } else if (pos < t.size() && IsDecimalDigit(t[pos])) {
      value = ReadBasedDigits(t, pos, 8);
    }
  } else {
    value = ReadDecimal(t, pos);
  }
  return negative ? -value : value;
}

}  // namespace

NumberAnswer ParseNumberAnswer(std::string_view line, int lowest, int highest) {
  const NumberAnswer refused{AnswerKind::kRefused, 0};
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) start = line.size();

  std::string_view item;
  std::size_t rest = line.size();  // where the text after the item begins
  if (start < line.size() && line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) {
      item = line.substr(start + 1);
    } else {
      item = line.substr(start + 1, close - start - 1);
      rest = line.find_first_not_of(' ', close + 1);
      if (rest == std::string_view::npos) rest = line.size();
    }
  } else {
    const std::size_t comma = line.find(',', start);
    if (comma != std::string_view::npos) rest = comma;
    item = line.substr(start, rest - start);
    const std::size_t last = item.find_last_not_of(' ');
    item = last == std::string_view::npos ? std::string_view{} : item.substr(0, last + 1);
  }
  if (rest < line.size()) return refused;
  if (item.empty()) return NumberAnswer{AnswerKind::kEmpty, 0};

  const double rounded = ReadNumber(item);
  if (!(rounded >= lowest && rounded <= highest)) return refused;
  return NumberAnswer{AnswerKind::kValue, static_cast<int>(rounded)};
}

}  // namespace koredit
