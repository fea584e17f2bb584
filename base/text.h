// Short-text helpers for fixed screen columns and for the database file, and
// the one ASCII case fold (the menus' keys, the game folder's names, the
// loadout file's words), UTF-8 read and written a character at a time, and
// the one way a name from outside (a file name, a path, a weapon name) is
// made safe to print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// "1 slot", "3 slots": n with the word for one or for many.
std::string Counted(std::size_t n, std::string_view one, std::string_view many);
// The items in words: "a", "a and b", "a, b and c".
std::string ListedInWords(const std::vector<std::string>& items);

// The character of the valid UTF-8 sequence at the start of text, and the
// sequence's length (1 to 4); a length of 0 for a byte that starts none, a
// sequence cut short, an overlong form, a surrogate (U+D800 to U+DFFF) and
// anything past U+10FFFF.
struct Utf8Character {
  std::size_t length = 0;
  char32_t value = 0;
};
Utf8Character DecodeUtf8(std::string_view text);
// DecodeUtf8(text).length.
std::size_t Utf8SequenceLength(std::string_view text);
// Appends ch, below U+110000, in the form UTF-8 gives it; a surrogate gets
// the same three-byte form, which no UTF-8 reader takes.
void AppendUtf8(std::string& out, char32_t ch);

// The text as it may go to a terminal: valid UTF-8 passes, but a control
// character (C0, DEL, and the C1 controls U+0080 to U+009F) and every byte
// that is not part of valid UTF-8 are written as an escape that shows them
// ("\e", "\t", "\n", "\r", else "\x9b"), so that a name cannot move the
// cursor, set a window title or change colours; and the invisible
// characters of format and writing direction (U+200B to U+200F, U+202A to
// U+202E, U+2066 to U+2069) are written by their code ("\u{202E}"), so
// that a name cannot make the text around it read as something else.
std::string PrintableName(std::string_view text);

}  // namespace koredit
