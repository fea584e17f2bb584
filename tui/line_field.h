// The line-field editor: edits a fixed-width text in place at the cursor.
#pragma once

#include <string>

#include "tui/console.h"

namespace koredit {

// The key that ended an edit.
enum class LineFieldExit { kEnter, kUp, kDown };

// Edits text (its length is the field width) at the output position in the
// current colours, until Enter, Up or Down, which it returns. Pasted text is
// typed character by character up to the field's end; the rest of it, and
// anything in it that cannot be typed, sounds the tone once. A change of the
// screen's size shows the field again, as typed so far, where the parts
// under it leave the output position.
LineFieldExit EditLineField(Console& console, std::string& text);

}  // namespace koredit
