// Reading one typed line at the output position: the characters echo there
// with the text cursor visible after them, Backspace takes back the last one,
// Enter ends the line. Used by the editor's number prompts, and with a text
// to start from and Esc to give up, for a file's name.
#pragma once

#include <optional>
#include <string>

#include "tui/console.h"

namespace koredit {

// Reads until Enter and returns the characters typed (code page 437 codes 32
// to 255; other keys are ignored) or pasted. The line stays on its row: a
// character that would go beyond column 79 sounds the tone instead, once for
// a paste. A change of the screen's size shows the line again, as typed so
// far, where the parts under it leave the output position. Returns with the
// output position after the text and the cursor hidden; no line break.
std::string ReadTypedLine(Console& console);

// The same, starting from text (shown, the cursor after it); Ctrl+Y blanks
// the line, and Esc gives up: nullopt.
std::optional<std::string> EditTypedLine(Console& console, std::string text);

}  // namespace koredit
