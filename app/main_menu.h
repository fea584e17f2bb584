// The title and main menu, its one-key dispatch, and the two ways out.
#pragma once

#include "app/startup.h"
#include "tui/console.h"

namespace koredit {

void DrawMainMenu(Screen& screen);
// The menu loop; it ends only by throwing ProgramExit (an exit or a failure).
[[noreturn]] void RunMainMenu(Console& console, ProgramTables& tables);
// Both return only when a save failed and the user is back at the menu, or
// (QuitAndSave) when the user chose not to write into a game file that
// cannot be the game's program.
void QuitAndAbort(Console& console, ProgramTables& tables);
void QuitAndSave(Console& console, ProgramTables& tables);

}  // namespace koredit
