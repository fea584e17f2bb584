// The title and main menu, its one-key dispatch, and the two ways out: a
// normal end carries the line that says what was written; after a failed
// save the user chooses between leaving without writing more and the menu.
#pragma once

#include <vector>

#include "app/startup.h"
#include "tui/console.h"
#include "tui/keys.h"

namespace koredit {

// Clears the screen and draws the menu's lines; leaves the output position
// on the row where its notes and confirmations go.
void DrawMainMenu(Screen& screen);
// The menu loop; it ends only by throwing ProgramExit (an exit or a failure).
[[noreturn]] void RunMainMenu(Console& console, ProgramTables& tables);
// Both return only when a save failed and the user chose the menu (Q there
// ends the program: status 1, the reason for standard error), or
// (QuitAndSave) when the user chose not to write into a game file that
// cannot be the game's program.
void QuitAndAbort(Console& console, ProgramTables& tables);
void QuitAndSave(Console& console, ProgramTables& tables);

// A key the menu acts on, and the key its confirmation asks for (0 for
// none): Esc then Q, Q then S.
struct MenuKey {
  KeyCode key;
  KeyCode confirm;
};
// Every key the menu acts on, read from the table it dispatches by, for what
// documents them.
std::vector<MenuKey> MainMenuKeys();

}  // namespace koredit
