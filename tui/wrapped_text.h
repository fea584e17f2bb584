// Messages broken into the rows a screen gives them: at blanks, a word
// longer than a row where the row ends, and, where the text needs more rows
// than it is given, the last of them ending in kCutMark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/screen.h"

namespace koredit {

// Where a message is cut short (code page 437 has no ellipsis).
inline constexpr std::string_view kCutMark = "...";

// The text in rows of at most width columns, at most rows of them.
std::vector<std::string> WrapText(std::string_view text, int width, int rows);
// Each line from the start of a row of its own, all of them in at most rows
// rows of at most width columns.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, int width, int rows);
// The lines wrapped so into the rows first to last of the screen, each row
// written from column 1.
void WriteWrappedRows(Screen& screen, int first, int last, const std::vector<std::string>& lines);

}  // namespace koredit
