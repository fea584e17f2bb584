// Code page 437 both ways: the Unicode glyph of every byte (1 to 31 and 127
// as the PC shows them, not as control characters) and the byte of a typed
// Unicode character; and code page 437 text as UTF-8 for printing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koredit {

char32_t Cp437ToUnicode(std::uint8_t code);
// The code page 437 byte of a Unicode character, when it has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);
// A plain ASCII stand-in for a glyph, for terminals without UTF-8.
char Cp437AsciiFallback(std::uint8_t code);
// The glyphs of code page 437 text in UTF-8 (a zero byte as a blank).
std::string Cp437ToUtf8(std::string_view text);

}  // namespace koredit
