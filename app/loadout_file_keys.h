// W and L, at the main menu and in the editor: the whole loadout as it
// stands (unsaved changes too, and a [Names] section of the renames not
// saved yet) written to a loadout file with the safety of --export, never
// over one of the game folder's own files, and over a file that is not a
// loadout file only when the player says so; and a loadout file read into
// the slot table, its changes handed back to be made as one undoable step,
// and the names of its [Names] section put into the weapons' table (never
// to disk: Q S writes them, and Esc Q the names). Each asks for the file's
// name in a line field, beside the game file by default (for L, the newest
// file of kept edits not loaded yet, where there is one, by its own name,
// which L finds in the state folder too); a name starting with "~/" is in
// the home folder; Esc gives up. In the browser L takes the file from the
// page's file picker instead, and the file W writes is offered as a
// download too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/startup.h"
#include "editor/editor_state.h"
#include "game/loadout_files.h"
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

// Where the systems differ (loadout_file_keys_folder.cpp on Linux and
// Windows, loadout_file_keys_page.cpp in the browser).
// The file L loads, as named and read; an empty name when none was given;
// nullopt when the player gave up.
struct LoadoutFileChoice {
  std::string name;
  FileReadReport read;
};
std::optional<LoadoutFileChoice> ChooseLoadoutFile(Console& console, const ProgramTables& tables, int row);
// What else becomes of the text W has written to name.
void OfferWrittenLoadoutFile(const std::string& name, std::string_view text);

// The name typed in the field after the question on row, start offered;
// nullopt after Esc.
std::optional<std::string> AskLoadoutFileName(Console& console, int row, std::string_view question, std::string start);

}  // namespace koredit
