// The loadout editor's command loop: one key at a time over the shown
// helicopter's slots, entered from the main menu's Enter.
#pragma once

#include <vector>

#include "editor/editor_state.h"
#include "tui/console.h"
#include "tui/keys.h"

namespace koredit {

// Starts on helicopter 1, row 1, and runs until Esc; changes stay in the
// tables, each key's recorded in the history as one step, which Ctrl+Z and
// Ctrl+Y undo and redo. Asks for the mouse while it runs: a click on a slot
// row moves the marker there, a double click is Enter there, the wheel is
// Up and Down. ? opens the README viewer through tables.showReadme and
// redraws the editor after it; W and L write and load a loadout file through
// tables.writeLoadoutFile and tables.loadLoadoutFile, a load one step that
// shows its first changed slot, what they say under the help block until
// the next redraw. Returns in the normal colours.
void RunLoadoutEditor(Console& console, EditorTables& tables);

// Every key the editor acts on, read from the table it dispatches by (a
// letter in each case it takes), for what documents them.
std::vector<KeyCode> EditorKeys();

}  // namespace koredit
