// Short-text helpers for fixed screen columns and for the database file, and
// the one ASCII case fold (the menus' keys, the game folder's names, the
// loadout file's words).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koredit {

// The text without leading and trailing blanks (character 32 only).
std::string TrimBoth(std::string_view text);
// A short number text fitted to a 3-character column.
std::string PadField3(std::string_view text);
// The text left-aligned in a field of width characters: cut or blank-padded.
std::string FitField(std::string_view text, std::size_t width);

// The byte with a to z made A to Z; every other byte, 128 to 255 among them,
// as it is.
std::uint8_t AsciiUpper(std::uint8_t c);
// Whether a and b are the same bytes once a to z are taken as A to Z.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace koredit
