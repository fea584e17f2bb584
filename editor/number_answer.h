// The typed answer of a number prompt, read without the screen: the line is
// one item (quoted or up to a comma) read as a number and rounded to an
// integer, or it is empty, or it must be typed again.
#pragma once

#include <string_view>

namespace koredit {

enum class AnswerKind {
  kEmpty,   // nothing typed but blanks: the slot stays as it is
  kValue,   // value holds the rounded number
  kRefused  // "Redo from start": more than one item, or outside the field's range
};

struct NumberAnswer {
  AnswerKind kind = AnswerKind::kEmpty;
  int value = 0;
  bool operator==(const NumberAnswer&) const = default;
};

// A number that rounds to a value outside lowest..highest is refused like a
// line of two items.
NumberAnswer ParseNumberAnswer(std::string_view line, int lowest, int highest);

}  // namespace koredit
