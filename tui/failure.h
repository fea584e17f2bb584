// Reporting a failure on the screen: the message naming the failure and the
// file, and the key that acknowledges it (the end of the run through
// ProgramExit, or back to the screen named), or the choice a failure
// offers, each bounded to the rows it is given.
#pragma once

#include <string>
#include <vector>

#include "ending/program_exit.h"
#include "tui/console.h"
#include "tui/shown_parts.h"

namespace koredit {

// Writes the message at the output position, then on a new line the detail
// when there is one (it is shown only, not carried by the end), then "Hit
// any key to return to system"; after one key ends the program with a
// failure status.
[[noreturn]] void EndWithFailure(Console& console, const std::string& message, const std::string& detail = {});
// Writes the message, then "Hit any key to return to " and backTo ("the
// editor"), and returns after one key.
void ReportFailure(Console& console, const std::string& message, const std::string& backTo);

// The lines, then the prompt's lines with the output position after the
// last, from the start of the output row down to lastRow at most, each
// broken at blanks into rows of the screen: the prompt keeps every row it
// needs, whole, and lines that do not fit in the rest end in the cut mark.
void WriteMessageAndPrompt(KeptText& shown, const Screen& screen, const std::vector<std::string>& lines,
                           const std::vector<std::string>& prompt, int lastRow);
// A start for KeptText that puts its text on a row of its own: from column 1
// of the output row, or of the next one where the output row has text.
void StartOfRow(Screen& screen);

}  // namespace koredit
