// The line-field editor: edits a fixed-width text in place at the cursor.
#pragma once

#include <cstdint>
#include <string>

#include "tui/console.h"

namespace koredit {

// Edits text (its length is the field width) at the output position in the
// current colours. Ends with Enter (exitDirection 0), Up (1) or Down (-1).
// Pasted text is typed character by character up to the field's end; the
// rest of it, and anything in it that cannot be typed, sounds the tone once.
void EditLineField(Console& console, std::string& text, std::int16_t& exitDirection);

}  // namespace koredit
