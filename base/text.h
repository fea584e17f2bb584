// Short-text helpers for fixed screen columns and for the database file, and
// the one way a name from outside (a file name, a path, a weapon name) is
// made safe to print.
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

// The text as it may go to a terminal: valid UTF-8 passes, but a control
// character (C0, DEL, and the C1 controls U+0080 to U+009F) and every byte
// that is not part of valid UTF-8 are written as an escape that shows them
// ("\e", "\t", "\n", "\r", else "\x9b"), so that a name cannot move the
// cursor, set a window title or change colours.
std::string PrintableName(std::string_view text);

}  // namespace koredit
