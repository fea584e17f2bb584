// W and L, at the main menu and in the editor: the whole loadout as it
// stands (unsaved changes too, and a [Names] section of the renames not
// saved yet) written to a loadout file with the safety of --export, never
// over one of the game folder's own files; and a loadout file read into the
// slot table, its changes handed back to be made as one undoable step, and
// the names of its [Names] section put into the weapons' table (never to
// disk: Q S writes them, and Esc Q the names). Each asks for the file's name
// in a line field, beside the game file by default (for L, the newest file
// of kept edits not loaded yet, where there is one, by its own name, which
// L finds in the state folder too); a name starting with "~/" is in the
// home folder; Esc gives up.
#pragma once

#include <string>

#include "app/startup.h"
#include "editor/editor_state.h"
#include "tui/console.h"

namespace koredit {

// The name the field starts with: the game file's, as found, with
// ".loadout.txt" added.
std::string DefaultLoadoutFileName(const std::string& imageName);

// Both ask on row, from column 1, and give back what to say on the rows
// from there: nothing after Esc, else one line for a done job or a failure,
// or for a file that does not read the count and then its first errors.
LoadoutFileResult WriteLoadoutFileAsked(Console& console, const ProgramTables& tables, int row);
LoadoutFileResult LoadLoadoutFileAsked(Console& console, ProgramTables& tables, int row);

}  // namespace koredit
