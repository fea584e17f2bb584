/*
 * Feeds typed lines to ParseNumberAnswer together with the lowest and highest value allowed, and
 * compares the kind and number it returns. The tests follow a line through the stages of reading:
 * splitting off one item, reading its number, giving 16-bit hexadecimal and octal values a sign,
 * rounding, and last the range check. Text without digits still counts as an answer of 0, so only
 * blank lines are empty.
 */
#include "editor/number_answer.h"

#include <gtest/gtest.h>

namespace koredit {

// Lets a failed comparison print the answer in words. It has to stand in the namespace of
// NumberAnswer, outside the unnamed one, for the test library to find it by its argument type. The
// number follows every kind, so an empty answer prints as "empty0".
void PrintTo(const NumberAnswer& a, std::ostream* os) {
  *os << (a.kind == AnswerKind::kEmpty ? "empty" : a.kind == AnswerKind::kRefused ? "refused" : "value ") << a.value;
}

namespace {

// Differs from Value(0) in its kind alone, which is how a caller tells no answer from a typed
// zero.
constexpr NumberAnswer kEmpty{AnswerKind::kEmpty, 0};
constexpr NumberAnswer kRefused{AnswerKind::kRefused, 0};
constexpr NumberAnswer Value(int v) { return NumberAnswer{AnswerKind::kValue, v}; }

struct Case {
  const char* line;
  NumberAnswer expected;
};

TEST(NumberAnswer, ItemRules) {
  // A comma outside quotes makes a second item, even with nothing after it, and the whole line is
  // refused. Inside quotes it only ends the number.
  const Case cases[] = {
      {"", kEmpty},
      {"   ", kEmpty},
      {"\"\"", kEmpty},
      {"  5192", Value(5192)},
      {"5192   ", Value(5192)},
      {"12,5", kRefused},
      {"12,", kRefused},
      {",", kRefused},
      {" , 3", kRefused},
      {"\"12\"", Value(12)},
      {"\"1,2\"", Value(1)},    // the comma is inside the quoted item
      {"\"12\"  ", Value(12)},  // blanks after the closing quote are no second item
      {"\"12\"3", kRefused},
      {"\"12\",3", kRefused},
      {"\"12", Value(12)},   // an unclosed quote runs to the end of the line
      {"\"  \"", Value(0)},  // a quoted item of blanks is not empty: it reads as 0
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumberAnswer(c.line, -32768, 32767), c.expected) << '[' << c.line << ']';
}

TEST(NumberAnswer, NumberRules) {
  // Blanks and tabs inside a number are skipped, so "- 1 2 . 6" is -12.6 and rounds to -13.
  // Reading stops at the first character that does not fit: "&18" is octal, stops at the 8 and
  // gives 1. An exponent without digits counts as 0.
  const Case cases[] = {
      {"-5", Value(-5)},      {"+7", Value(7)},      {"1 2", Value(12)},    {"- 1 2 . 6", Value(-13)},
      {"1\t2", Value(12)},    {"abc", Value(0)},     {"12abc", Value(12)},  {"1.2.3", Value(1)},
      {".5", Value(0)},       {".51", Value(1)},     {".", Value(0)},       {"-", Value(0)},
      {"E5", Value(0)},       {"1E3", Value(1000)},  {"1e3", Value(1000)},  {"1D3", Value(1000)},
      {"25E-1", Value(2)},    {"1.5E+1", Value(15)}, {"1E", Value(1)},      {"1E+", Value(1)},
      {"1E-99999", Value(0)}, {"&H10", Value(16)},   {"&h1f", Value(31)},   {"& H 1 0", Value(16)},
      {"&HG", Value(0)},      {"&O17", Value(15)},   {"&17", Value(15)},    {"&18", Value(1)},
      {"&9", Value(0)},       {"&", Value(0)},       {"-&H10", Value(-16)}, {"&H7FFF", Value(32767)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumberAnswer(c.line, -32768, 32767), c.expected) << '[' << c.line << ']';
}

// Hexadecimal and octal values that fit in 16 bits are signed 16-bit
// numbers, as a hex editor shows a code.
TEST(NumberAnswer, HexadecimalAndOctalOfSixteenBitsAreSigned) {
  // &HEF9C is 61340, and 61340 - 65536 = -4196. Leading zeros do not make a value longer than 16
  // bits. A minus in front is applied after the sign is found, so -&HFFFF is -(-1) = 1.
  const Case cases[] = {
      {"&HFFFF", Value(-1)},      {"&H8000", Value(-32768)},  {"&H7FFF", Value(32767)},
      {"&hffff", Value(-1)},      {"&H0000FFFF", Value(-1)},  {"&HEF9C", Value(-4196)},
      {"&O177777", Value(-1)},    {"&177777", Value(-1)},     {"&O100000", Value(-32768)},
      {"&O77777", Value(32767)},  {"-&HFFFF", Value(1)},      {"&HFFFFG", Value(-1)},
      {"& H F F F F", Value(-1)}, {"&HFFFF.5", Value(-1)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumberAnswer(c.line, -32768, 32767), c.expected) << '[' << c.line << ']';
}

TEST(NumberAnswer, RoundsToNearestWithTiesToEven) {
  // A tie needs exactly one half: 2.5 goes down to 2 and 3.5 up to 4, but any digit beyond the
  // half decides it. The exponent is applied before rounding, so 0.25D1 is 2.5 and gives 2.
  const Case cases[] = {
      {"2.5", Value(2)},         {"3.5", Value(4)},
      {"-0.5", Value(0)},        {"-1.5", Value(-2)},
      {"-2.5", Value(-2)},       {"2.4999", Value(2)},
      {"2.5001", Value(3)},      {"0.49999999999999999999", Value(0)},
      {"32767.4", Value(32767)}, {"-32768.5", Value(-32768)},
      // Decided on the digits as typed, not on their nearest binary fraction.
      {"3.4999999999999999999", Value(3)},
      {"2.50000000000000000001", Value(3)},
      {"-4.50000000000000000001", Value(-5)},
      {"25000000000000000000001E-22", Value(3)},
      {"0.25D1", Value(2)},
      {"0.0000000000000000000000035E24", Value(4)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumberAnswer(c.line, -32768, 32767), c.expected) << '[' << c.line << ']';
}

TEST(NumberAnswer, ValuesOutsideTheFieldAreRefused) {
  struct RangeCase {
    const char* line;
    int lowest, highest;
    NumberAnswer expected;
  };
  // The range is checked on the rounded number: 255.5 becomes 256 and is refused, while -0.5
  // becomes 0 and passes. A number outside is refused, never moved to the nearest limit.
  const RangeCase cases[] = {
      {"32767", -32768, 32767, Value(32767)},
      {"32767.5", -32768, 32767, kRefused},  // rounds to 32768
      {"32768", -32768, 32767, kRefused},
      {"-32768", -32768, 32767, Value(-32768)},
      {"-32769", -32768, 32767, kRefused},
      {"&H10000", -32768, 32767, kRefused},  // longer than 16 bits: its value, 65536
      {"&O200000", -32768, 32767, kRefused},
      {"-&H8000", -32768, 32767, kRefused},  // -(-32768)
      {"&HFF", 0, 255, Value(255)},
      {"&HFFFF", 0, 255, kRefused},  // -1
      {"1E99999", -32768, 32767, kRefused},
      {"99999999999999999999999999", -32768, 32767, kRefused},
      {"255", 0, 255, Value(255)},
      {"255.5", 0, 255, kRefused},
      {"256", 0, 255, kRefused},
      {"-1", 0, 255, kRefused},
      {"-0.5", 0, 255, Value(0)},
      {"abc", 0, 255, Value(0)},
      {"", 0, 255, kEmpty},
  };
  // The brackets in the message make leading and trailing blanks of the typed line visible.
  for (const RangeCase& c : cases)
    EXPECT_EQ(ParseNumberAnswer(c.line, c.lowest, c.highest), c.expected) << '[' << c.line << ']';
}

}  // namespace
}  // namespace koredit
