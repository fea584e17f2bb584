// Short-text helpers for fixed screen columns and for the database file.
#pragma once

#include <string>
#include <string_view>

namespace koredit {

// The text without leading and trailing blanks (character 32 only).
std::string TrimBoth(std::string_view text);
// A short number text fitted to a 3-character column.
std::string PadField3(std::string_view text);
// The text left-aligned in a field of width characters: cut or blank-padded.
std::string FitField(std::string_view text, std::size_t width);

}  // namespace koredit
