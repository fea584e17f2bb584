#include "editor/number_answer.h"

#include <cmath>
#include <cstdlib>
#include <string>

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

// Hexadecimal or octal digits from pos on; no digits read as 0. A long run
// of digits grows past every field's range and is refused there.
double ReadBasedDigits(const std::string& t, std::size_t pos, int base) {
  double value = 0;
  for (; pos < t.size() && DigitValue(t[pos]) < base; ++pos) value = value * base + DigitValue(t[pos]);
  return value;
}

// Digits, an optional decimal point with more digits, an optional exponent
// with E or D. The text is handed to strtod only in a form it reads whole, so
// that the value is the correctly rounded one.
double ReadDecimal(const std::string& t, std::size_t pos) {
  std::string number;
  bool anyDigit = false;
  for (; pos < t.size() && IsDecimalDigit(t[pos]); ++pos, anyDigit = true) number.push_back(t[pos]);
  if (pos < t.size() && t[pos] == '.') {
    number.push_back('.');
    for (++pos; pos < t.size() && IsDecimalDigit(t[pos]); ++pos, anyDigit = true) number.push_back(t[pos]);
  }
  if (!anyDigit) return 0;
  if (pos < t.size() && (t[pos] == 'E' || t[pos] == 'e' || t[pos] == 'D' || t[pos] == 'd')) {
    std::size_t p = pos + 1;
    std::string exponent = "e";
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) exponent.push_back(t[p++]);
    const std::size_t digitsStart = p;
    for (; p < t.size() && IsDecimalDigit(t[p]); ++p) exponent.push_back(t[p]);
    if (p > digitsStart) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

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

double RoundHalfToEven(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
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

  const double rounded = RoundHalfToEven(ReadNumber(item));
  if (!(rounded >= lowest && rounded <= highest)) return refused;
  return NumberAnswer{AnswerKind::kValue, static_cast<int>(rounded)};
}

}  // namespace koredit
